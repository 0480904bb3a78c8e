// The image tracker at 1280x720 with the 55 Kivet cards and the poster loaded, on one core: steady tracking, searching
// with nothing in view, a first recognition, and the recognition table over spoiled views of every card; and face
// tracking; and what the 56 targets' database costs to make and to read.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/ar/face_tracker.h"
#include "engine/ar/image_tracker.h"
#include "engine/ar/synthetic_view.h"
#include "tools/kivet_cards/kivet_card.h"

namespace {

using namespace engine::ar;

constexpr int kW = 1280, kH = 720;
constexpr float kAspect = float(vexor::cards::kCardHeight) / vexor::cards::kCardWidth;

/// The shipped Kivet cards, printed as the card tool prints them, and the poster: 56 targets.
struct ArFixture {
    std::vector<std::string> names;
    std::vector<CameraFrame> cards;
    TargetDatabase database;
    CameraFrame background = GenerateBackground(1, kW, kH);

    ArFixture() {
        std::string error;
        std::vector<vexor::cards::CardEntry> list;
        if (!vexor::cards::ReadCardList(VEXOR_CONTENT_DIR, list, error)) std::abort();
        for (const auto& card : list) {
            names.push_back(card.id);
            cards.push_back(vexor::cards::MakeKivetCard(card.id, card.name));
            database.AddPicture(card.id, cards.back(), error);
        }
        database.AddPicture(vexor::cards::kPosterId, vexor::cards::MakePoster(), error);
    }
    int Cards() const { return int(cards.size()); }
    CameraFrame View(int card, float height, float roll, float tilt, engine::Vec2 centre, ViewEffects fx = {}) const {
        return RenderView(cards[card], ViewCorners(kW, kH, kAspect, height, roll, tilt, centre), background, fx);
    }
};

const ArFixture& Fixture() {
    static const ArFixture fixture;
    return fixture;
}

/// What a scan scene's start costs for its 56 targets: computing every card's features (what a start did before the
/// database shipped as content) against reading the shipped database.
void BM_KivetDatabaseBuild(benchmark::State& state) {
    SetVisionThreads(1);
    std::vector<vexor::cards::CardEntry> list;
    std::string error;
    if (!vexor::cards::ReadCardList(VEXOR_CONTENT_DIR, list, error)) std::abort();
    for (auto _ : state) {
        TargetDatabase database;
        vexor::cards::PrintAll(list, [&](const std::string& id, const CameraFrame& picture) {
            return database.AddPicture(id, picture, error);
        });
        benchmark::DoNotOptimize(database.Size());
    }
}
BENCHMARK(BM_KivetDatabaseBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KivetDatabaseLoad(benchmark::State& state) {
    const std::string file = std::string(VEXOR_CONTENT_DIR) + "/ar/kivet_targets.bin";
    for (auto _ : state) {
        TargetDatabase database;
        std::string error;
        if (!database.Load(file, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(database.Size());
    }
    state.counters["bytes"] = double(std::filesystem::file_size(file));
}
BENCHMARK(BM_KivetDatabaseLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageTrackerSteadyTracking(benchmark::State& state) {
    SetVisionThreads(1);
    const auto& f = Fixture();
    // A card drifting and turning slowly, played forwards then backwards so the motion never jumps.
    std::vector<CameraFrame> frames;
    for (int i = 0; i < 24; ++i)
        frames.push_back(f.View(17, 0.6f, 1.5f * i, 15, {560.f + 6.f * i, 360.f + 2.f * i}));
    for (int i = 22; i > 0; --i)
        frames.push_back(frames[i]);
    ImageTracker tracker;
    tracker.AddDatabase(f.database);
    tracker.Start();
    std::size_t n = 0, tracked = 0;
    for (int i = 0; i < 3; ++i)
        tracker.Process(frames[n++]);  // found on the first frame, then followed
    for (auto _ : state) {
        const auto result = tracker.Process(frames[n++ % frames.size()]);
        tracked += result.targets.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["tracked_share"] = double(tracked) / double(state.iterations());
    SetVisionThreads(0);
}
BENCHMARK(BM_ImageTrackerSteadyTracking)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImageTrackerSearching(benchmark::State& state) {
    SetVisionThreads(1);
    const auto& f = Fixture();
    ImageTracker tracker;
    tracker.AddDatabase(f.database);
    tracker.Start();
    // Nothing to find, but plenty to look at: a printed picture that is not a card.
    const auto clutter = RenderView(GeneratePatternPicture(77777, 420, 600, "OTHER"),
                                    ViewCorners(kW, kH, kAspect, 0.7f, 10, 20, {640, 360}), f.background);
    tracker.Process(clutter);
    for (auto _ : state)
        benchmark::DoNotOptimize(tracker.Process(clutter));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    SetVisionThreads(0);
}
BENCHMARK(BM_ImageTrackerSearching)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Time from the card's first frame to its recognition, when it is recognised on that frame.
void BM_ImageTrackerFirstRecognition(benchmark::State& state) {
    SetVisionThreads(1);
    const auto& f = Fixture();
    const auto view = f.View(33, 0.5f, 35, 30, {640, 360});
    ImageTracker tracker;
    tracker.AddDatabase(f.database);
    tracker.Start();
    std::size_t found = 0;
    tracker.Process(view);
    for (auto _ : state) {
        tracker.Reset();
        found += tracker.Process(view).targets.size();
    }
    state.counters["recognised_share"] = double(found) / double(state.iterations());
    SetVisionThreads(0);
}
BENCHMARK(BM_ImageTrackerFirstRecognition)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The robustness table: every card under each condition (with a random roll in the frame's plane and a random
/// place), recognised on its first frame; then frames without any card, where nothing may be recognised.
void BM_ImageTrackerRecognitionTable(benchmark::State& state) {
    const auto& f = Fixture();
    struct Condition {
        const char* name;
        float height, tilt;
        ViewEffects fx;
    };
    const Condition conditions[] = {
        {"upright", 0.6f, 0, {}},
        {"tilt60", 0.6f, 60, {}},
        {"height25", 0.25f, 0, {}},
        {"height100", 1.0f, 0, {}},
        {"blur", 0.6f, 20, {2.0f, 1, 0, 0}},
        {"half_bright", 0.6f, 20, {0, 0.5f, 0, 0}},
        {"jpeg30", 0.6f, 20, {0, 1, 30, 0}},
        {"covered30", 0.6f, 20, {0, 1, 0, 0.3f}},
    };
    for (auto _ : state) {
        ImageTracker tracker;
        tracker.AddDatabase(f.database);
        tracker.Start();
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> roll(0, 360), jitter(-60, 60);
        int all = 0, allFound = 0, wrong = 0;
        for (const auto& c : conditions) {
            int found = 0;
            for (int card = 0; card < f.Cards(); ++card) {
                tracker.Reset();
                const engine::Vec2 centre(640 + jitter(rng) * (1 - c.height),
                                          360 + jitter(rng) * (1 - c.height) * 0.5f);
                const auto result = tracker.Process(f.View(card, c.height, roll(rng), c.tilt, centre, c.fx));
                if (!result.targets.empty() && result.targets[0].name == f.names[card]) ++found;
                if (!result.targets.empty() && result.targets[0].name != f.names[card]) ++wrong;
            }
            state.counters[std::string("pct_") + c.name] = 100.0 * found / f.Cards();
            all += f.Cards();
            allFound += found;
        }
        state.counters["pct_all"] = 100.0 * allFound / all;
        state.counters["wrong_card"] = wrong;
        // Frames with no card: smooth backdrops, and backdrops holding a picture that is not a card.
        int falseFinds = 0;
        for (int i = 0; i < 1000; ++i) {
            tracker.Reset();
            CameraFrame frame = GenerateBackground(100 + i, kW, kH);
            if (i % 2) {
                frame = RenderView(GeneratePatternPicture(50000 + i, 420, 600, "OTHER"),
                                   ViewCorners(kW, kH, kAspect, 0.6f, roll(rng), 20, {640, 360}), frame);
            }
            falseFinds += int(!tracker.Process(frame).targets.empty());
        }
        state.counters["false_finds_per_1000"] = falseFinds;
    }
}
BENCHMARK(BM_ImageTrackerRecognitionTable)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

namespace {

/// Face tracking at 1280x720 on one core with a face in view, moving a little each frame.
void BM_FaceTrackerWithFace(benchmark::State& state) {
    SetVisionThreads(1);
    const CameraFrame room = GenerateBackground(3, kW, kH);
    std::vector<CameraFrame> frames;
    for (int i = 0; i < 16; ++i)
        frames.push_back(RenderFace(room, {600.f + 4.f * i, 360.f}, 140));
    for (int i = 14; i > 0; --i)
        frames.push_back(frames[i]);
    FaceTracker tracker;
    if (tracker.Initialise() < 0) {
        state.SkipWithError("no face detector file (opencv-data)");
        return;
    }
    std::size_t n = 0, found = 0;
    tracker.Track(frames[n++]);
    for (auto _ : state)
        found += tracker.Track(frames[n++ % frames.size()]) > 0;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["found_share"] = double(found) / double(state.iterations());
    SetVisionThreads(0);
}
BENCHMARK(BM_FaceTrackerWithFace)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
