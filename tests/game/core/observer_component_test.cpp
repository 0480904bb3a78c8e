/*
 * Checks that a registration with the process-wide notification centre does not outlive its
 * receiver, and that a handler may start a routine. Posts call the handlers before they return, so
 * the tests read the journal or the counter straight afterwards, while a routine that waits needs
 * the runtime to be stepped. Listener unregisters itself when disabled; Forgetful does not, which
 * leaves the clean-up to its destruction. The last test follows the log pointer the centre holds
 * as logs are attached and detached.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/runtime.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor::testing {
namespace {

using ::testing::ElementsAre;

/// Observes while enabled, as every game component does, and answers a notification with a routine.
class Listener : public engine::Component {
public:
    std::vector<std::string>* journal = nullptr;

protected:
    void OnEnable() override {
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&Listener::OnReady>(this),
                                                     DvMessageCenter::DATA_INIT_READY);
    }
    void OnDisable() override {
        // The handler built here is a new object, yet it removes the one added in OnEnable because
        // both name the same method and receiver.
        DvNotificationCenter::instance().RemoveObserver(DvHandler::Of<&Listener::OnReady>(this),
                                                        DvMessageCenter::DATA_INIT_READY);
    }

private:
    // The routine's body runs up to its first wait inside this call, thus still inside the post.
    void OnReady(DvSender, const DvPayload&) { StartRoutine(Respond(), "Respond"); }
    engine::Routine Respond() {
        journal->push_back("routine began inside the post");
        co_await engine::WaitForSeconds(0.5);
        journal->push_back("routine resumed");
    }
};

class ObserverComponent : public ::testing::Test {
protected:
    void SetUp() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
        listener = rt.CreateGameObject("Listener")->AddComponent<Listener>();
        listener->journal = &journal;
    }
    void TearDown() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
    }
    // Declared before rt and therefore destroyed after it, so the listener's pointer stays valid
    // while the runtime is torn down.
    std::vector<std::string> journal;
    engine::Runtime rt;
    Listener* listener = nullptr;
};

TEST_F(ObserverComponent, ARoutineStartedFromAHandlerRunsAtOnceAndResumesLater) {
    PostNotification(this, DvMessageCenter::DATA_INIT_READY);
    journal.push_back("post returned");
    // Forty steps of 1/60 s make about 0.67 s, enough to pass the 0.5 s wait.
    for (int i = 0; i < 40; ++i) rt.Step(1.0 / 60);
    EXPECT_THAT(journal, ElementsAre("routine began inside the post", "post returned", "routine resumed"));
}

TEST_F(ObserverComponent, DisablingOrUnloadingRemovesTheObserver) {
    listener->SetEnabled(false);
    PostNotification(this, DvMessageCenter::DATA_INIT_READY);
    EXPECT_TRUE(journal.empty());
    // Enabled again first, so that the destruction has a registration to remove.
    listener->SetEnabled(true);
    rt.Destroy(&listener->gameObject());
    rt.Step(1.0 / 60);
    PostNotification(this, DvMessageCenter::DATA_INIT_READY);  // Would reach a destroyed receiver if still there.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(DvNotificationCenter::instance().ObserverCount(DvMessageCenter::DATA_INIT_READY, nullptr), 0u);
}

}  // namespace
}  // namespace vexor::testing

namespace vexor::testing {
namespace {

/// Registers in Awake and never unregisters: a careless component.
class Forgetful : public engine::Component {
public:
    int* calls = nullptr;

protected:
    void Awake() override {
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&Forgetful::OnNote>(this),
                                                     DvMessageCenter::DATA_INIT_READY);
        // This second registration passes the component itself as the last argument; both count
        // towards the 2 observers in the warning.
        DvNotificationCenter::instance().AddObserver(DvHandler::Of<&Forgetful::OnNote>(this),
                                                     DvMessageCenter::DATA_GAMEDATA_READY, this);
    }

private:
    void OnNote(DvSender, const DvPayload&) { ++*calls; }
};

TEST(ObserverLifetime, ADestroyedReceiversRegistrationsGoWithIt) {
    DvNotificationCenter& bus = DvNotificationCenter::instance();
    bus.Reset();
    // Lives outside the inner scope because the components there hold a pointer to it until their
    // runtime is gone.
    int calls = 0;
    {
        engine::Runtime rt;
        bus.AttachLog(&rt.log());
        auto* forgetful = rt.CreateGameObject("Forgetful")->AddComponent<Forgetful>();
        forgetful->calls = &calls;
        bus.PostNotification(DvMessageCenter::DATA_INIT_READY);
        EXPECT_EQ(calls, 1);
        rt.Destroy(&forgetful->gameObject());
        rt.Step(0.1);
        EXPECT_EQ(bus.ObserverCount(DvMessageCenter::DATA_INIT_READY, nullptr), 0u);
        EXPECT_TRUE(rt.log().Contains("Forgetful was destroyed with 2 observers registered", engine::LogLevel::Warning));
        // Under AddressSanitizer a post reaching the freed receiver would fail here.
        bus.PostNotification(DvMessageCenter::DATA_INIT_READY);
        EXPECT_EQ(calls, 1);
        // The log dies with the runtime, so it is detached while it still exists.
        bus.DetachLog(&rt.log());

        // A runtime torn down with a receiver still registered leaves nothing behind either.
        rt.CreateGameObject("Late")->AddComponent<Forgetful>()->calls = &calls;
    }
    // Both receivers are gone with their runtime by now; a leftover registration of either would
    // raise the count above 1 or reach freed memory.
    bus.PostNotification(DvMessageCenter::DATA_INIT_READY);
    EXPECT_EQ(calls, 1);
    bus.Reset();
}

TEST(ObserverLifetime, EachRuntimeKeepsItsOwnLogAttached) {
    DvNotificationCenter& bus = DvNotificationCenter::instance();
    engine::Log first, second;
    bus.SetLog(nullptr);
    bus.AttachLog(&first);
    bus.AttachLog(&second);
    // A post without a name logs one error, which shows which log is current: second gets this
    // one, first the next.
    bus.PostNotification(std::string_view{});
    bus.DetachLog(&second);  // The newer runtime goes; the older one's log takes the lines again.
    bus.PostNotification(std::string_view{});
    bus.DetachLog(&first);
    EXPECT_EQ(second.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(first.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(bus.GetLog(), nullptr);
}

}  // namespace
}  // namespace vexor::testing
