#include "apps/vexor/demo_command.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"

namespace vexor::app {
namespace {

/// The first scene's single behaviour until the game's scenes exist: waits a game second, then ends the session.
class DemoDirector : public engine::Component {
public:
    explicit DemoDirector(std::ostream& out) : out_(out) {}
    bool finished = false;

protected:
    void Start() override { StartRoutine(Run(), "DemoDirector"); }

private:
    engine::Routine Run() {
        out_ << "frame " << runtime().time().frameCount << ": director started in "
             << runtime().activeScene().name << "\n";
        co_await engine::WaitForSeconds(1.0);
        out_ << "frame " << runtime().time().frameCount << ": one game second passed\n";
        finished = true;
    }
    std::ostream& out_;
};

}  // namespace

int RunDemo(const DemoOptions& options, std::ostream& out) {
    engine::Runtime runtime;
    runtime.log().SetEcho(false);
    DemoDirector* director = nullptr;
    runtime.RegisterScene("StartUp_Scene", 0, [&](engine::Runtime& rt) {
        director = rt.CreateGameObject("Director")->AddComponent<DemoDirector>(out);
    });
    runtime.AddSceneLoadedCallback([&](const engine::SceneInfo& scene) {
        out << "scene loaded: " << scene.name << " (build index " << scene.buildIndex << ")\n";
    });
    if (!runtime.LoadScene("StartUp_Scene")) {
        out << "demo failed: the first scene is not registered\n";
        return 1;
    }
    for (int frame = 0; frame < options.maxFrames; ++frame) {
        runtime.Step(options.frameSeconds);
        if (director && director->finished) {
            out << "demo finished after " << runtime.time().frameCount << " frames\n";
            return 0;
        }
    }
    out << "demo failed: the session did not end within " << options.maxFrames << " frames\n";
    return 1;
}

}  // namespace vexor::app
