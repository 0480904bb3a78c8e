#pragma once

#include <memory>

#include "engine/render/draw_snapshot.h"
#include "engine/render/render_backend.h"

namespace engine {

class Runtime;

/// The runtime's drawing service: at the end of every frame it builds the draw snapshot and submits it to its
/// back end, when the back end wants snapshots (the null back end does not, so headless runs build none).
/// `Capture` builds one on request at any time.
class Renderer {
public:
    /// Installs the end-of-frame hook on `runtime`; a null back end argument means the null back end.
    Renderer(Runtime& runtime, std::unique_ptr<RenderBackend> backend = nullptr);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    RenderBackend& backend() const { return *backend_; }
    /// Swaps the back end (null: the null back end); the old one is destroyed.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    DrawSnapshot Capture() const;
    /// Builds and submits a snapshot now, whatever the back end wants. The snapshot is rebuilt in the same storage
    /// every frame, so presenting a scene that stays alike allocates nothing.
    void Present();

private:
    Runtime& runtime_;
    DrawSnapshot frame_;
    std::unique_ptr<RenderBackend> backend_;
    int hook_ = 0;
};

}  // namespace engine
