// Downloading a group of content files from a loopback HTTP server: the asset catalogue (streamed into the cache,
// hashed, checked, renamed) side by side with the curl command on the same files.
//
// The group's size in megabytes comes from VEXOR_BENCH_DOWNLOAD_MB (default 4, so a sanitizer run stays short);
// `VEXOR_BENCH_DOWNLOAD_MB=50 vexor_bench --benchmark_filter=Download` measures the full-size group.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/asset_catalogue.h"
#include "engine/assets/content_builder.h"
#include "engine/core/runtime.h"

namespace {

// The number of files the group's bytes are split between.
constexpr int kFiles = 5;

std::size_t GroupBytes() {
    const char* env = std::getenv("VEXOR_BENCH_DOWNLOAD_MB");
    // Text that is not a number parses as 0 and, like a negative value, falls back to 4. A setting
    // of 50 gives 50 * 1024 * 1024 = 52,428,800 bytes.
    const long mb = env ? std::strtol(env, nullptr, 10) : 4;
    return static_cast<std::size_t>(mb > 0 ? mb : 4) * 1024 * 1024;
}

/// Resident memory now, in bytes.
long CurrentRss() {
    // The second number in statm is the count of resident pages, so with 4096-byte pages a reading
    // of 1000 means 4,096,000 bytes. If the file can't be opened or parsed the result is 0.
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

/// A built content folder with one label, "Bench", of `kFiles` sounds of random bytes, served over loopback by a
/// server that streams each file in 64 KiB pieces (so the server's own memory stays flat too).
struct BenchContent {
    std::filesystem::path root;
    std::filesystem::path built;
    std::vector<std::string> files;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // Writes the source files and their catalogue, builds them with the content builder, then
    // starts the server on its own thread. It returns only when the server is running, so callers
    // can connect at once.
    explicit BenchContent(std::size_t totalBytes) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vexor-download-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        root = pattern;
        const auto source = root / "source";
        built = root / "built";
        std::filesystem::create_directories(source / "audio");
        // A fixed seed gives the same bytes on each run, and random data leaves nothing for
        // compression to shrink.
        std::mt19937_64 random(42);
        std::string list = R"({"labels": [{"label": "Bench", "assets": [)";
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "part" + std::to_string(i) + ".wav";
            std::ofstream out(source / "audio" / name, std::ios::binary);
            // 16 bytes that open the file as a WAV does. The four zero bytes need the counted
            // constructor, as a literal would end at the first of them.
            std::string header = "RIFF" + std::string(4, '\0') + "WAVEfmt ";
            out << header;
            std::vector<std::uint64_t> block(8192);
            // The header counts towards the size. For 4 MiB each file gets 4,194,304 / 5 = 838,860
            // bytes: the header, 12 full blocks of 65,536 and a last one of 52,412. The division
            // drops the remainder, so the group may be a few bytes short.
            for (std::size_t written = header.size(); written < totalBytes / kFiles;) {
                for (auto& word : block)
                    word = random();
                const std::size_t n = std::min(block.size() * 8, totalBytes / kFiles - written);
                out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
                written += n;
            }
            list += std::string(i ? "," : "") + R"({"name": "Part)" + std::to_string(i) +
                    R"(", "kind": "audio", "file": "audio/)" + name + "\"}";
        }
        list += "]}]}";
        // The temporary stream closes at the end of this statement, so the catalogue is on disk
        // before the build reads it.
        std::ofstream(source / "catalogue.json") << list;
        engine::ContentBuildOptions options;
        options.sourceFolder = source;
        options.outFolder = built;
        const auto report = engine::BuildContent(options);
        if (!report.ok) throw std::runtime_error("bench content does not build: " + report.errors.front());
        // The names the build gave the files, which the curl benchmark needs for its URLs.
        for (const auto& asset : report.manifest.labels.front().assets)
            files.push_back(asset.file);

        server.Get(R"(/content/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
            const auto path = built / request.matches[1].str();
            std::error_code ec;
            const auto size = std::filesystem::file_size(path, ec);
            // A name that is absent from the built folder or begins with a dot is answered with
            // 404.
            if (ec || request.matches[1].str().starts_with(".")) {
                response.status = 404;
                return;
            }
            // The provider is called after this handler has returned, so it shares ownership of
            // the open stream. A shared pointer is also needed because the provider must be
            // copyable and a file stream is not.
            auto in = std::make_shared<std::ifstream>(path, std::ios::binary);
            response.set_content_provider(size, "application/octet-stream",
                                          [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                              // Sends at most 64 KiB a call. The server calls
                                              // again with the next offset until the whole size
                                              // has gone out, so the file is never held in memory
                                              // whole.
                                              std::vector<char> buffer(std::min<std::size_t>(length, 64 * 1024));
                                              in->seekg(static_cast<std::streamoff>(offset));
                                              in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                                              // Sends what was really read, which can be less than
                                              // the buffer. Reading nothing returns false and ends
                                              // the transfer.
                                              sink.write(buffer.data(), static_cast<std::size_t>(in->gcount()));
                                              return in->gcount() > 0;
                                          });
        });
        // Binding comes before the thread starts, so the port the system picked is known to Base()
        // without any waiting.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BenchContent() {
        // Stopping makes listen_after_bind return, which lets the join finish. The folder goes
        // last, when no request can still be reading from it.
        server.stop();
        if (thread.joinable()) thread.join();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/content"; }
    // Built on first use and kept until the process exits, so the benchmarks here download the
    // same files and pay for generating them once, outside their timed loops.
    static BenchContent& Shared() {
        static BenchContent content(GroupBytes());
        return content;
    }
};

// Empties the folder but keeps it. A folder that doesn't exist yet is simply treated as empty,
// because the error goes into `ec`.
void ClearFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        std::filesystem::remove(entry.path(), ec);
}

/// `settled`: each frame waits until the downloads under way have ended (the way a replayable journey runs);
/// otherwise it waits at most a millisecond for news.
void DownloadGroup(benchmark::State& state, bool settled) {
    BenchContent& content = BenchContent::Shared();
    engine::Runtime rt;
    engine::AssetCatalogueSettings settings;
    settings.cacheFolder = content.root / "cache";
    engine::AssetCatalogue catalogue(rt, settings);
    auto init = catalogue.Initialize(content.Base());
    // The operation advances as the runtime steps. The short wait between steps avoids a busy
    // loop, and all of this comes before the timing starts.
    while (!init->IsDone()) {
        rt.Step(1.0 / 60);
        catalogue.WaitForActivity(std::chrono::milliseconds(1));
    }
    if (!init->Succeeded()) {
        state.SkipWithError(init->error().c_str());
        return;
    }
    std::uint64_t bytes = 0;
    long growth = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this the second iteration would find the files in the cache and download
        // nothing. It is kept out of the timing.
        ClearFolder(settings.cacheFolder);
        const long before = CurrentRss();
        state.ResumeTiming();
        auto op = catalogue.DownloadDependencies("Bench");
        while (!op->IsDone()) {
            rt.Step(1.0 / 60);
            if (settled)
                catalogue.Settle(std::chrono::seconds(60));
            else
                catalogue.WaitForActivity(std::chrono::milliseconds(1));
            // The largest growth seen in any frame of any iteration, each against its own starting
            // value. It begins at 0, so a fall in memory is reported as no growth.
            growth = std::max(growth, CurrentRss() - before);
            ++frames;
        }
        if (!op->Succeeded()) {
            state.SkipWithError(op->error().c_str());
            return;
        }
        bytes += op->totalBytes();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["group_MB"] = static_cast<double>(GroupBytes()) / (1024 * 1024);
    // Divided by the number of iterations: 300 frames over 10 iterations show as 30.
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["rss_growth_MB"] = static_cast<double>(growth) / (1024 * 1024);
}
void BM_DownloadGroupThroughCatalogue(benchmark::State& state) {
    DownloadGroup(state, false);
}
// Wall time, because the downloading thread spends much of it waiting, which CPU time would leave
// out.
BENCHMARK(BM_DownloadGroupThroughCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadGroupSettled(benchmark::State& state) {
    DownloadGroup(state, true);
}
BENCHMARK(BM_DownloadGroupSettled)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadGroupWithCurlCommand(benchmark::State& state) {
    BenchContent& content = BenchContent::Shared();
    const auto out = content.root / "curl";
    // Made here once, since curl doesn't create the folder for -o and ClearFolder leaves it in
    // place.
    std::filesystem::create_directories(out);
    // The same files, one curl process fetching them one after another into plain files.
    std::string command = "curl --silent --show-error --fail";
    // Each -o pairs with the URL after it, so one command fetches all the files over a single
    // process.
    for (const std::string& file : content.files)
        command += " -o '" + (out / file).string() + "' '" + content.Base() + "/" + file + "'";
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearFolder(out);
        state.ResumeTiming();
        // The time includes starting the shell and curl. With --fail an HTTP error also gives a
        // non-zero status, so an error page isn't counted as a download.
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the curl command failed");
            return;
        }
        for (const std::string& file : content.files)
            bytes += std::filesystem::file_size(out / file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["group_MB"] = static_cast<double>(GroupBytes()) / (1024 * 1024);
}
// Wall time again: curl runs in a child process, whose CPU time isn't counted as this thread's.
BENCHMARK(BM_DownloadGroupWithCurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
