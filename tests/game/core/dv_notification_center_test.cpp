/*
 * Exercises a notification bus: handlers are registered under a name with an optional sender,
 * called by posts, removed again, and sometimes changed while a post is still running. Apart from
 * the handler equality test, the tests run in the BusTest fixture and share its center, log and
 * trace. A tagged probe adds its tag to the trace when called, so comparing the trace checks who
 * was called and in which order. Tests that loop over a table of cases reuse one center, so each
 * row first clears whatever the previous row left in the trace, the log or the center.
 */
#include "game/core/dv_notification_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus_fixture.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_extensions.h"

namespace vexor {
namespace {

using testing::BusTest;
using testing::Probe;
using Trace = std::vector<std::string>;

// The text matters as well as the object: several tests pass the literal "TEST_BUS_NAME" instead
// and expect to reach the same registrations.
const DvName kName{"TEST_BUS_NAME"};

// Both free functions below count here, so a test sets it to zero before it makes a call.
int freeCalls = 0;
void FreeHandler(DvSender, const DvPayload&) {
    ++freeCalls;
}
// Has the same body as FreeHandler, so the equality table can show that handlers differ by which
// function they name, not by what it does.
void OtherFreeHandler(DvSender, const DvPayload&) {
    ++freeCalls;
}

TEST(DvHandlerTest, EqualityIsReceiverPlusMethod) {
    Probe a, b;
    struct Case {
        const char* what;
        DvHandler left, right;
        bool equal;
    };
    // The last row is the surprising one: a method bound to a null receiver equals the default
    // handler. The misuse test depends on this when it expects one and the same error for both.
    const Case cases[] = {
        {"same method, same receiver, made twice", DvHandler::Of<&Probe::On>(&a), DvHandler::Of<&Probe::On>(&a), true},
        {"same method, other receiver", DvHandler::Of<&Probe::On>(&a), DvHandler::Of<&Probe::On>(&b), false},
        {"methods with identical bodies", DvHandler::Of<&Probe::On>(&a), DvHandler::Of<&Probe::Other>(&a), false},
        {"free function made twice", DvHandler::Of<&FreeHandler>(), DvHandler::Of<&FreeHandler>(), true},
        {"free functions with identical bodies", DvHandler::Of<&FreeHandler>(), DvHandler::Of<&OtherFreeHandler>(),
         false},
        {"null and member", DvHandler(), DvHandler::Of<&Probe::On>(&a), false},
        {"null and null receiver", DvHandler(), DvHandler::Of<&Probe::On>(nullptr), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.left == c.right, c.equal) << c.what;

    // A free function has no receiver and still is not null, so a missing receiver makes a handler
    // null only when the handler was made from a method.
    EXPECT_TRUE(DvHandler().IsNull());
    EXPECT_TRUE(DvHandler::Of<&Probe::On>(nullptr).IsNull());
    EXPECT_FALSE(DvHandler::Of<&FreeHandler>().IsNull());

    // The sender is passed on as a bare address: &b is only compared here, and b itself is not
    // called. The count of 1 also shows that making and comparing handlers above called nothing.
    DvHandler::Of<&Probe::Other> (&a)(&b, DvPayload(4));
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.lastSender, &b);
    EXPECT_EQ(a.lastPayload.ValueOr<std::int32_t>(0), 4);
    freeCalls = 0;
    DvHandler::Of<&FreeHandler>()(nullptr, {});
    EXPECT_EQ(freeCalls, 1);
}

TEST_F(BusTest, RegisteringTwiceKeepsOneRegistration) {
    Probe a = MakeProbe("a");
    // Three spellings of one registration: sender left out, sender given as nullptr, and the name
    // given as text. They land in the same list, so the second and third are dropped as duplicates
    // and a post calls the probe once.
    center.AddObserver(DvHandler::Of<&Probe::On>(&a), kName);
    center.AddObserver(DvHandler::Of<&Probe::On>(&a), kName, nullptr);
    center.AddObserver(DvHandler::Of<&Probe::On>(&a), "TEST_BUS_NAME");
    center.PostNotification(kName);
    EXPECT_EQ(trace, (Trace{"a"}));
    EXPECT_EQ(center.ObserverCount(kName, nullptr), 1u);
}

TEST_F(BusTest, SenderListThenAnySenderList) {
    int s1 = 0, s2 = 0, s3 = 0;
    Probe any = MakeProbe("any"), both = MakeProbe("both"), second = MakeProbe("second");
    // Duplicates are dropped within one list, not across lists: "both" sits in the list for s1 and
    // in the list for any sender. A post from s1 therefore walks {both} and then {any, both},
    // calling it twice, while a post from s2 walks {second} and then {any, both}.
    center.AddObserver(any.Handler(), kName);
    center.AddObserver(both.Handler(), kName, &s1);
    center.AddObserver(both.Handler(), kName, nullptr);
    center.AddObserver(second.Handler(), kName, &s2);

    struct Case {
        const char* what;
        DvSender sender;
        Trace expected;
    };
    const Case cases[] = {
        {"observed sender: its own list first, then everyone's", &s1, {"both", "any", "both"}},
        {"other observed sender", &s2, {"second", "any", "both"}},
        {"sender nobody observes specifically", &s3, {"any", "both"}},
        {"no sender", nullptr, {"any", "both"}},
    };
    for (const Case& c : cases) {
        trace.clear();
        center.PostNotification(kName, c.sender, DvPayload(7));
        EXPECT_EQ(trace, c.expected) << c.what;
        EXPECT_EQ(any.lastSender, c.sender) << c.what;
        EXPECT_EQ(any.lastPayload.ValueOr<std::int32_t>(0), 7) << c.what;
    }

    // The payload left over from the loop is 7, so this shows that a post without a payload hands
    // over an empty one and the observer does not keep the old value.
    center.PostNotification(kName, &s3);
    EXPECT_TRUE(any.lastPayload.IsEmpty());
}

TEST_F(BusTest, UnknownNameDoesNothingAndLogsNothing) {
    Probe a = MakeProbe("a");
    center.AddObserver(a.Handler(), kName);
    // This name exists as a constant but has no observers here; the next two posts use text that
    // was never registered at all. Neither situation counts as an error, so the log stays empty.
    center.PostNotification(DvMessageCenter::VEXORHILL_SPAWN_PARTICLE, &a, DvPayload(1));
    center.PostNotification("TEST_BUS_NEVER_SEEN_BEFORE");
    center.PostNotification(std::string("TEST_BUS_NEVER_SEEN_") + "EITHER", &a);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(log.Lines().empty());
    // Posting or removing by text does not add the text to the name table.
    center.RemoveObserver(a.Handler(), "TEST_BUS_NEVER_SEEN_REMOVED");
    // Find returns an empty name for text that is not in the table, so looking the text up does
    // not spoil the check.
    EXPECT_TRUE(DvName::Find("TEST_BUS_NEVER_SEEN_BEFORE").IsEmpty());
    EXPECT_TRUE(DvName::Find("TEST_BUS_NEVER_SEEN_REMOVED").IsEmpty());
}

TEST_F(BusTest, MisuseIsLoggedAndChangesNothing) {
    Probe a = MakeProbe("a");
    const DvHandler handler = a.Handler();
    const DvHandler null;
    const DvHandler nullReceiver = DvHandler::Of<&Probe::On>(nullptr);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string line;
    };
    // The handler is checked before the name: adding a null handler to an unnamed notification
    // reports the null handler, and its message ends after the comma and space because there is no
    // name to print.
    const std::vector<Case> cases = {
        {"add null", [&] { center.AddObserver(null, kName); },
         "Can't add a null event handler for notification, TEST_BUS_NAME"},
        {"add null receiver", [&] { center.AddObserver(nullReceiver, "TEST_BUS_NAME", &a); },
         "Can't add a null event handler for notification, TEST_BUS_NAME"},
        {"add null, unnamed", [&] { center.AddObserver(null, DvName()); },
         "Can't add a null event handler for notification, "},
        {"add unnamed", [&] { center.AddObserver(handler, DvName()); }, "Can't observe an unnamed notification"},
        {"add unnamed text", [&] { center.AddObserver(handler, ""); }, "Can't observe an unnamed notification"},
        {"remove null", [&] { center.RemoveObserver(null, kName); },
         "Can't remove a null event handler for notification, TEST_BUS_NAME"},
        {"remove null by text", [&] { center.RemoveObserver(null, "TEST_BUS_OTHER", &a); },
         "Can't remove a null event handler for notification, TEST_BUS_OTHER"},
        {"remove unnamed", [&] { center.RemoveObserver(handler, DvName(), &a); },
         "A notification name is required to stop observation"},
        {"remove unnamed text", [&] { center.RemoveObserver(handler, std::string()); },
         "A notification name is required to stop observation"},
        {"post unnamed", [&] { center.PostNotification(DvName(), &a, DvPayload(1)); },
         "A notification name is required"},
        {"post unnamed text", [&] { center.PostNotification(""); }, "A notification name is required"},
    };
    for (const Case& c : cases) {
        // With the log emptied for each row, a size of 1 means this call wrote exactly one line.
        // The size check is an ASSERT because the lines after it read element 0.
        log.Clear();
        c.act();
        ASSERT_EQ(log.Lines().size(), 1u) << c.what;
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error) << c.what;
        EXPECT_EQ(log.Lines()[0].text, c.line) << c.what;
        // A refused add must not even leave an empty entry for the name behind.
        EXPECT_FALSE(center.HasName(kName)) << c.what;
        EXPECT_TRUE(trace.empty()) << c.what;
    }
}

TEST_F(BusTest, ErrorsGoToStderrWithoutALog) {
    // With no log set, errors are written to stderr with the level in brackets. The capture has to
    // start before the post, and fetching the captured text also ends the capture.
    center.SetLog(nullptr);
    ::testing::internal::CaptureStderr();
    center.PostNotification(DvName());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[error] A notification name is required\n");
}

TEST_F(BusTest, RemovingWhatIsNotRegisteredDoesNothing) {
    int s1 = 0;
    Probe a = MakeProbe("a"), b = MakeProbe("b");
    center.AddObserver(a.Handler(), kName);
    // Each of the four removals differs from the registration in one part: receiver, sender,
    // method, then name. A removal has to match in all four, so the probe is still called once by
    // the post below.
    center.RemoveObserver(b.Handler(), kName);
    center.RemoveObserver(a.Handler(), kName, &s1);
    center.RemoveObserver(DvHandler::Of<&Probe::Other>(&a), kName);
    center.RemoveObserver(a.Handler(), DvMessageCenter::RACING_END);
    center.PostNotification(kName);
    EXPECT_EQ(trace, (Trace{"a"}));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(BusTest, ChangesDuringAPostApplyFromTheNextPost) {
    Probe a = MakeProbe("a"), b = MakeProbe("b"), c = MakeProbe("c");
    // Runs inside the first post, while the bus is walking {a, b}. Removing B does not stop B from
    // being called in this walk, and adding C does not bring C into it; the second post then finds
    // {c} alone.
    a.action = [&](DvSender, const DvPayload&) {
        center.RemoveObserver(a.Handler(), kName);
        center.RemoveObserver(b.Handler(), kName);
        center.AddObserver(c.Handler(), kName);
        a.action = nullptr;
    };
    center.AddObserver(a.Handler(), kName);
    center.AddObserver(b.Handler(), kName);

    center.PostNotification(kName);
    EXPECT_EQ(trace, (Trace{"a", "b"})) << "the post in progress walks the list it started with";
    trace.clear();
    center.PostNotification(kName);
    EXPECT_EQ(trace, (Trace{"c"}));
}

/// A re-posts the notification from the outer walk; B then changes the list from the outer walk. Once the nested
/// walk has ended the list is no longer marked as invoking, so B's change goes to the list itself and the rest of
/// the outer walk sees it. Without the nested post, the change goes to a copy.
TEST_F(BusTest, NestedPostEndsTheInvokingMarkForTheOuterWalk) {
    struct Case {
        const char* what;
        bool nested;
        bool removeC;  // else add D
        Trace expected;
    };
    // The digit is the depth of the walk. In the first row a0 posts again, which gives a1, b1, c1;
    // then b0 removes C from the live list, so the outer walk ends after b0. In the second row b0
    // appends D to the live list, so the outer walk goes on to c0 and d0. The flat rows finish
    // with the old list.
    const Case cases[] = {
        {"nested, remove", true, true, {"a0", "a1", "b1", "c1", "b0"}},
        {"nested, add", true, false, {"a0", "a1", "b1", "c1", "b0", "c0", "d0"}},
        {"flat, remove", false, true, {"a0", "b0", "c0"}},
        {"flat, add", false, false, {"a0", "b0", "c0"}},
    };
    for (const Case& tc : cases) {
        // The probes are locals of the loop body, so the previous row's registrations point at
        // destroyed objects. They have to be dropped before anything is posted again.
        center.Reset();
        trace.clear();
        int depth = 0;
        // These probes are not made by MakeProbe, so the trace holds only what their actions
        // write.
        Probe a, b, c, d;
        c.action = [&](DvSender, const DvPayload&) { trace.push_back("c" + std::to_string(depth)); };
        d.action = [&](DvSender, const DvPayload&) { trace.push_back("d" + std::to_string(depth)); };
        a.action = [&, tc](DvSender, const DvPayload&) {
            trace.push_back("a" + std::to_string(depth));
            // Without the depth test the nested post would call A again, which would post again
            // without end.
            if (!tc.nested || depth > 0) return;
            ++depth;
            center.PostNotification(kName);
            --depth;
        };
        b.action = [&, tc](DvSender, const DvPayload&) {
            trace.push_back("b" + std::to_string(depth));
            // The list is changed once, by the outer walk, which reaches B only after the nested
            // walk has finished.
            if (depth > 0) return;
            if (tc.removeC) {
                center.RemoveObserver(c.Handler(), kName);
            } else {
                center.AddObserver(d.Handler(), kName);
            }
        };
        center.AddObserver(a.Handler(), kName);
        center.AddObserver(b.Handler(), kName);
        center.AddObserver(c.Handler(), kName);

        center.PostNotification(kName);
        EXPECT_EQ(trace, tc.expected) << tc.what;
        // Starting from three registrations, removing C leaves 2 and adding D gives 4, whether the
        // change went to the live list or to a copy.
        EXPECT_EQ(center.ObserverCount(kName, nullptr), tc.removeC ? 2u : 4u) << tc.what;
    }
}

TEST_F(BusTest, AListBeingWalkedOutlivesItsRegistrations) {
    int s1 = 0;
    struct Case {
        const char* what;
        std::function<void(DvNotificationCenter&, Probe&, Probe&, Probe&)> drop;
    };
    const Case cases[] = {
        {"reset", [](DvNotificationCenter& c, Probe&, Probe&, Probe&) { c.Reset(); }},
        {"remove all, then clean",
         [&](DvNotificationCenter& c, Probe& a, Probe& b, Probe& d) {
             // A and B are in the list for s1 and D is in the list for any sender, so these
             // removals empty both lists. Clean then discards them, and the name, while the bus is
             // still walking the first one.
             c.RemoveObserver(a.Handler(), kName, &s1);
             c.RemoveObserver(b.Handler(), kName, &s1);
             c.RemoveObserver(d.Handler(), kName);
             c.Clean();
         }},
    };
    for (const Case& tc : cases) {
        center.Reset();
        trace.clear();
        Probe a = MakeProbe("a"), b = MakeProbe("b"), d = MakeProbe("d");
        a.action = [&](DvSender, const DvPayload&) {
            // The probe's tag is written before its action runs, so a size of 1 means this is the
            // first call of the post, with B and D still to come.
            if (trace.size() == 1) tc.drop(center, a, b, d);
        };
        center.AddObserver(a.Handler(), kName, &s1);
        center.AddObserver(b.Handler(), kName, &s1);
        center.AddObserver(d.Handler(), kName);

        center.PostNotification(kName, &s1, DvPayload(std::string("a payload long enough to live on the heap")));
        EXPECT_EQ(trace, (Trace{"a", "b"})) << tc.what << ": the sender's list finishes, everyone's list is gone";
        // B is called after the drop and still receives the string, so the payload has to live
        // until the post returns, not only as long as the registrations.
        ASSERT_NE(b.lastPayload.TryGet<std::string>(), nullptr);
        EXPECT_FALSE(center.HasName(kName)) << tc.what;
        trace.clear();
        center.PostNotification(kName, &s1);
        EXPECT_TRUE(trace.empty()) << tc.what;
    }
}

TEST_F(BusTest, CleanDropsOnlyEmptyListsAndNames) {
    int s1 = 0, s2 = 0;
    const DvName other{"TEST_BUS_OTHER_NAME"};
    Probe a = MakeProbe("a"), b = MakeProbe("b");
    // Sets up three lists under kName (any sender {a}, s1 {a}, s2 {b}) and one under the other
    // name (s1 {a}). The removals empty all but the list for s2, so Clean has to keep kName for
    // that list and drop the other name completely.
    center.AddObserver(a.Handler(), kName);
    center.AddObserver(a.Handler(), kName, &s1);
    center.AddObserver(b.Handler(), kName, &s2);
    center.AddObserver(a.Handler(), other, &s1);
    center.RemoveObserver(a.Handler(), kName);
    center.RemoveObserver(a.Handler(), kName, &s1);
    center.RemoveObserver(a.Handler(), other, &s1);

    EXPECT_TRUE(center.HasList(kName, nullptr)) << "empty lists stay until Clean";
    EXPECT_TRUE(center.HasList(kName, &s1));
    EXPECT_TRUE(center.HasName(other));
    center.Clean();
    EXPECT_FALSE(center.HasList(kName, nullptr));
    EXPECT_FALSE(center.HasList(kName, &s1));
    EXPECT_TRUE(center.HasList(kName, &s2));
    EXPECT_FALSE(center.HasName(other));

    center.PostNotification(kName, &s2);
    EXPECT_EQ(trace, (Trace{"b"}));
    center.AddObserver(a.Handler(), other);
    center.PostNotification(other);
    EXPECT_EQ(trace, (Trace{"b", "a"})) << "a cleaned name can be observed again";
}

TEST_F(BusTest, NamesBuiltFromTextReachTheConstantsRegistrations) {
    Probe a = MakeProbe("a"), b = MakeProbe("b");
    center.AddObserver(a.Handler(), DvMessageCenter::VB_INPUT_MNGR_BUTTON_01);
    // The text differs from the identifier of the constant used below, UIBUTTON_DECKITEM_SELECTED.
    // Registrations follow the text a constant holds, not how it is spelled in code.
    center.AddObserver(b.Handler(), std::string("UIBUTTON_") + "DECK_DETAILSELECTED");
    const std::string button = "BUTTON_01";
    center.PostNotification("VB_INPUT_MNGR_" + button, &b, DvPayload(true));
    center.PostNotification(DvMessageCenter::UIBUTTON_DECKITEM_SELECTED, &a, DvPayload("kivet"));
    // The trace gets "a" from text built at run time, "b" from a constant, and "a" again from a
    // DvName made from text: three routes into the same table.
    center.PostNotification(DvName("VB_INPUT_MNGR_" + button));
    EXPECT_EQ(trace, (Trace{"a", "b", "a"}));
    center.RemoveObserver(b.Handler(), DvMessageCenter::UIBUTTON_DECKITEM_SELECTED);
    EXPECT_EQ(center.ObserverCount(DvName("UIBUTTON_DECK_DETAILSELECTED"), nullptr), 0u);
}

TEST_F(BusTest, ExtensionsPostAsTheObjectAndObserveAnySender) {
    Probe own = MakeProbe("own"), any = MakeProbe("any");
    int component = 0;
    // The first argument is the object making the call and the optional last one is the sender to
    // observe. No center is passed, so the checks on the fixture's center hold only while the
    // extensions work on that same center.
    AddObserver(&component, any.Handler(), kName);
    AddObserver(&component, own.Handler(), kName, &component);
    EXPECT_EQ(center.ObserverCount(kName, nullptr), 1u) << "the object is not the sender of a 3-argument add";

    // On a post the calling object does become the sender. The list for &component is therefore
    // walked first, giving "own", and then the list for any sender, giving "any".
    PostNotification(&component, kName, DvPayload(3));
    EXPECT_EQ(trace, (Trace{"own", "any"}));
    EXPECT_EQ(any.lastSender, &component);
    EXPECT_EQ(any.lastPayload.ValueOr<std::int32_t>(0), 3);

    DvNotificationExtensions::RemoveObserver(&component, own.Handler(), kName, &component);
    // Passes a different object than the add did and still removes the registration, so without a
    // sender argument the calling object plays no part in the match.
    RemoveObserver(&own, any.Handler(), "TEST_BUS_NAME");
    trace.clear();
    PostNotification(&component, "TEST_BUS_NAME");
    EXPECT_TRUE(trace.empty());
}

}  // namespace
}  // namespace vexor
