#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/event_system.h"
#include "engine/input/virtual_axes.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/ui/tween.h"
#include "tests/game/gym/gym_fixture.h"

namespace vexor::testing {

/// The gym fixture's game master, save and stand-in scenes, with what the 2D games add: 2D physics, tweens, the
/// pointer event system and the input axes. Records the posts of the names it watches.
class TwoDFixture : public GymFixture {
protected:
    void SetUp() override {
        GymFixture::SetUp();
        rt.AddService<engine::PhysicsWorld2D>(rt);
        rt.AddService<engine::Tweens>(rt);
        events = &rt.AddService<engine::EventSystem>(rt);
        rt.AddService<engine::VirtualAxes>();
    }
    /// Every post of one notification name, in order.
    struct PostLog {
        std::vector<DvPayload> posts;
        void On(DvSender, const DvPayload& e) { posts.push_back(e); }
    };
    /// Starts recording the posts of `name`; `Posts(name)` reads them.
    void Watch(const DvName& name) {
        auto& log = logs[name.Text()];
        if (log) return;
        log = std::make_unique<PostLog>();
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&PostLog::On>(log.get()), name);
    }
    const std::vector<DvPayload>& Posts(const DvName& name) { return logs.at(name.Text())->posts; }
    /// A finger down at screen point `at` (1280 x 720, lower left origin) and held.
    void Touch(engine::Vec2 at = {640, 160}) { events->PointerDown(1, at); }
    void Release(engine::Vec2 at = {640, 160}) { events->PointerUp(1, at); }

    engine::EventSystem* events = nullptr;
    std::map<std::string, std::unique_ptr<PostLog>> logs;
};

}  // namespace vexor::testing
