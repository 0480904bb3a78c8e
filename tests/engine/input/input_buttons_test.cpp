/*
 * Steps a runtime by hand and checks what a component sees of button presses from inside Update.
 * The test presses and releases between steps, while Reader adds up what each frame reported. The
 * axis test needs no runtime and swaps sources directly.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/runtime.h"
#include "engine/input/input_buttons.h"
#include "engine/input/virtual_axes.h"

namespace engine::testing {
namespace {

/// Reads the "Cancel" button in each Update.
class Reader : public Component {
public:
    int downs = 0, ups = 0, heldFrames = 0;

protected:
    void Update() override {
        auto& buttons = runtime().Service<InputButtons>();
        // Each query adds 0 or 1, so a down reported in two frames would count as 2.
        downs += buttons.GetButtonDown("Cancel");
        ups += buttons.GetButtonUp("Cancel");
        heldFrames += buttons.GetButton("Cancel");
    }
};

TEST(InputButtons, DownAndUpLastOneFrameEachEvenForATap) {
    Runtime rt;
    auto& buttons = rt.AddService<InputButtons>(rt);
    auto* reader = rt.CreateGameObject("Reader")->AddComponent<Reader>();
    rt.Step(0.1);

    buttons.Tap("Cancel");
    rt.Step(0.1);
    EXPECT_EQ(reader->downs, 1);
    EXPECT_EQ(reader->heldFrames, 1);
    rt.Step(0.1);
    EXPECT_EQ(reader->ups, 1);
    EXPECT_FALSE(buttons.GetButton("Cancel"));

    buttons.Press("Cancel");
    for (int i = 0; i < 3; ++i)
        rt.Step(0.1);
    buttons.Release("Cancel");
    rt.Step(0.1);
    rt.Step(0.1);
    // The tap gave one of each; the press adds one down, three held frames and one up.
    EXPECT_EQ(reader->downs, 2);
    EXPECT_EQ(reader->ups, 2);
    EXPECT_EQ(reader->heldFrames, 4);
    EXPECT_FALSE(buttons.GetButtonDown("Other"));
}

class Source : public IAxisSource {
public:
    float value;
    explicit Source(float v) : value(v) {}
    float GetAxis(std::string_view) override { return value; }
};

TEST(VirtualAxes, AnOlderSourceCannotUnhookANewerOne) {
    VirtualAxes axes;
    EXPECT_EQ(axes.GetAxis("Horizontal"), 0);
    Source first(1), second(2);
    axes.SetSource(&first);
    axes.SetSource(&second);
    // The first source has already been replaced, so clearing it must leave the second answering
    // with 2.
    axes.ClearSource(&first);
    EXPECT_EQ(axes.GetAxis("Horizontal"), 2);
    axes.ClearSource(&second);
    EXPECT_EQ(axes.GetAxis("Horizontal"), 0);
}

}  // namespace
}  // namespace engine::testing
