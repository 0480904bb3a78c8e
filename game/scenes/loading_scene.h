#pragma once

namespace engine {
class Runtime;
}

namespace vexor {

/// "Loading_Scene": the loading curtain with its status line, percentage and bar, the information window for its
/// dialogs, and the `LoadingSceneBehaviour` that checks, downloads and loads the next scene's asset groups. The
/// catalogue location it reads again after a failed first read comes from the runtime's `ContentLocation`.
void BuildLoadingScene(engine::Runtime& runtime);

}  // namespace vexor
