// What a demo launch spends making its camera: the videos of the card, the poster and the face.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "apps/vexor/demo_camera.h"

namespace {

// Each iteration makes a fresh camera in the same temporary folder.
void BM_MakeDemoCamera(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vexor-bench-camera-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string must be writable and afterwards holds the
    // real path.
    if (!mkdtemp(pattern.data())) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        vexor::app::DemoCamera camera;
        std::string error;
        if (!vexor::app::MakeDemoCamera(folder, vexor::app::kDemoCardId, "Rivet Ram", camera, error)) {
            state.SkipWithError(error.c_str());
            // Breaks instead of returning, so the folder is still removed below.
            break;
        }
        // Keeps the size from the last iteration.
        bytes = std::filesystem::file_size(camera.video);
    }
    state.counters["video_bytes"] = static_cast<double>(bytes);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_MakeDemoCamera)->Unit(benchmark::kMillisecond);

}  // namespace
