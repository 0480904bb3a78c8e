#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/render/draw_snapshot.h"

namespace engine {

/// Where the frame's drawing goes. Called on the main thread only, at most once per frame, at the end of it.
///
/// The engine never draws: it hands a back end a snapshot of the scene and the back end turns it into pixels (a
/// window's renderer), keeps it (tests), or ignores it (headless runs).
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual std::string_view Name() const = 0;
    /// False for a back end that would throw the snapshot away, so headless runs skip building it.
    virtual bool WantsSnapshots() const = 0;
    virtual void Submit(const DrawSnapshot& snapshot) = 0;
};

/// Draws nothing: the back end of headless runs.
class NullRenderBackend : public RenderBackend {
public:
    std::string_view Name() const override { return "null"; }
    bool WantsSnapshots() const override { return false; }
    void Submit(const DrawSnapshot&) override {}
};

/// Keeps every snapshot it is handed (the most recent `capacity`, oldest dropped first), for tests.
class RecordingRenderBackend : public RenderBackend {
public:
    explicit RecordingRenderBackend(std::size_t capacity = 64) : capacity_(capacity == 0 ? 1 : capacity) {}
    std::string_view Name() const override { return "recording"; }
    bool WantsSnapshots() const override { return true; }
    void Submit(const DrawSnapshot& snapshot) override {
        if (snapshots_.size() == capacity_) snapshots_.erase(snapshots_.begin());
        snapshots_.push_back(snapshot);
        ++submitted_;
    }
    const std::vector<DrawSnapshot>& snapshots() const { return snapshots_; }
    /// Null before the first submission.
    const DrawSnapshot* last() const { return snapshots_.empty() ? nullptr : &snapshots_.back(); }
    std::size_t submittedCount() const { return submitted_; }

private:
    std::size_t capacity_;
    std::vector<DrawSnapshot> snapshots_;
    std::size_t submitted_ = 0;
};

}  // namespace engine
