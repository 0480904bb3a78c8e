/*
 * Ties a back end to the end of each frame: the hook asks the current back end whether it wants a
 * snapshot, and `Present` builds it in `frame_` and submits it.
 */
#include "engine/render/renderer.h"

#include "engine/core/runtime.h"

namespace engine {

Renderer::Renderer(Runtime& runtime, std::unique_ptr<RenderBackend> backend) : runtime_(runtime) {
    // Comes before the hook is added, because the hook dereferences `backend_`.
    SetBackend(std::move(backend));
    hook_ = runtime_.AddFrameHook(FramePhase::EndOfFrame, [this] {
        if (backend_->WantsSnapshots()) Present();
    });
}

Renderer::~Renderer() {
    runtime_.RemoveFrameHook(hook_);
}

void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
}

DrawSnapshot Renderer::Capture() const {
    return BuildDrawSnapshot(runtime_);
}

void Renderer::Present() {
    BuildDrawSnapshot(runtime_, frame_);
    backend_->Submit(frame_);
}

}  // namespace engine
