/*
 * Exercises the value that travels with a notification: nothing, a plain value, an enumeration, a
 * shared record or a reference to an object. Asking for a type other than the stored one gives a
 * null pointer, an empty optional or the caller's fallback, and no conversion takes place. The
 * last two tests cover ownership: a record is kept alive by its payload, an object reference is
 * not.
 */
#include "game/core/dv_payload.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vexor {
namespace {

enum class Curtain { Open, Closed };
enum class Panel : std::uint8_t { Main, Deck };
// An unscoped enumeration converts to int implicitly, so this type could slip into a payload as a
// plain integer.
enum LegacyKind { kLegacyA = 5 };

/// Which plain readers answer, as one word: the payload holds exactly one kind.
std::string Held(const DvPayload& e) {
    // The names are joined, so a payload that answered two readers would give something like
    // "int+bool" and fail its row.
    std::string held;
    auto add = [&](bool has, const char* name) {
        if (has) held += held.empty() ? name : std::string("+") + name;
    };
    add(e.IsEmpty(), "empty");
    add(e.Has<std::int32_t>(), "int");
    add(e.Has<float>(), "float");
    add(e.Has<bool>(), "bool");
    add(e.Has<DvIntPair>(), "pair");
    add(e.Has<engine::Vec2>(), "vec2");
    add(e.Has<engine::Vec3>(), "vec3");
    add(e.Has<std::string>(), "string");
    add(e.Has<Curtain>(), "curtain");
    // "other" means that none of the readers above answered, as for a Panel or a record.
    return held.empty() ? "other" : held;
}

TEST(DvPayloadTest, PlainValuesRoundTripAndReadAsNothingElse) {
    struct Case {
        DvPayload payload;
        std::string held;
    };
    // The "kivet" literal is a useful row because a character pointer converts to bool more
    // readily than to a string class, yet it has to be held as a string.
    const std::vector<Case> cases = {
        {DvPayload(), "empty"},
        {DvPayload(-3), "int"},
        {DvPayload(0.5f), "float"},
        {DvPayload(false), "bool"},
        {DvPayload(DvIntPair{4, 1}), "pair"},
        {DvPayload(engine::Vec2{1, 2}), "vec2"},
        {DvPayload(engine::Vec3{1, 2, 3}), "vec3"},
        {DvPayload("kivet"), "string"},
        {DvPayload(std::string_view("kivet")), "string"},
        {DvPayload(Curtain::Closed), "curtain"},
        {DvPayload(Panel::Deck), "other"},
        {DvPayload::Record(std::make_shared<int>(1)), "other"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Held(c.payload), c.held) << c.held;

    EXPECT_EQ(*DvPayload(-3).TryGet<std::int32_t>(), -3);
    EXPECT_EQ(*DvPayload(0.5f).TryGet<float>(), 0.5f);
    EXPECT_EQ(*DvPayload(true).TryGet<bool>(), true);
    EXPECT_EQ(*DvPayload(DvIntPair{4, 1}).TryGet<DvIntPair>(), (DvIntPair{4, 1}));
    EXPECT_EQ(*DvPayload(engine::Vec2{1, 2}).TryGet<engine::Vec2>(), (engine::Vec2{1, 2}));
    EXPECT_EQ(*DvPayload(engine::Vec3{1, 2, 3}).TryGet<engine::Vec3>(), (engine::Vec3{1, 2, 3}));
    const DvPayload text = std::string("a status line, long enough to be stored on the heap");
    const DvPayload copy = text;
    EXPECT_EQ(*copy.TryGet<std::string>(), "a status line, long enough to be stored on the heap");
    // The 7 is stored as an integer, so a float reader gets its fallback of 1.5 and not 7.0.
    EXPECT_EQ(DvPayload(7).ValueOr<float>(1.5f), 1.5f);
}

TEST(DvPayloadTest, EnumerationsKeepTheirType) {
    const DvPayload closed = DvPayload::Enum(Curtain::Closed);
    EXPECT_EQ(closed.GetEnum<Curtain>(), Curtain::Closed);
    EXPECT_EQ(closed.GetEnum<Panel>(), std::nullopt);
    EXPECT_EQ(closed.TryGet<std::int32_t>(), nullptr);
    EXPECT_EQ(DvPayload(1).GetEnum<Curtain>(), std::nullopt) << "an integer is not an enumeration value";
    EXPECT_EQ(DvPayload(kLegacyA).GetEnum<LegacyKind>(), kLegacyA) << "an unscoped enumeration boxes as itself";
    EXPECT_EQ(DvPayload(Panel::Main).ValueOr(Panel::Deck), Panel::Main);
    // The payload holds a Curtain, so asking for a Panel returns the fallback even though both are
    // enumerations.
    EXPECT_EQ(closed.ValueOr(Panel::Deck), Panel::Deck);
}

struct Request {
    std::string text;
};
struct OtherRecord {};
struct Node {
    int id = 0;
};

TEST(DvPayloadTest, RecordsAreSharedAndTyped) {
    // A weak pointer watches the record without owning it. Once the block below ends, the payload
    // is the only owner left.
    std::weak_ptr<Request> watch;
    DvPayload payload;
    {
        auto request = std::make_shared<Request>(Request{"halo"});
        watch = request;
        payload = DvPayload::Record(request);
    }
    ASSERT_FALSE(watch.expired()) << "the payload keeps its record alive";
    ASSERT_NE(payload.GetRecord<Request>(), nullptr);
    EXPECT_EQ(payload.GetRecord<Request>()->text, "halo");
    EXPECT_EQ(payload.GetRecord<OtherRecord>(), nullptr);
    EXPECT_EQ(payload.GetRef<Request>(), nullptr) << "a record is not an object reference";
    // This takes a share of the ownership, so the record survives the payload being overwritten on
    // the next line.
    std::shared_ptr<Request> kept = payload.ShareRecord<Request>();
    payload = DvPayload();
    EXPECT_EQ(kept->text, "halo");
    EXPECT_EQ(payload.GetRecord<Request>(), nullptr);
}

TEST(DvPayloadTest, ObjectReferencesTellWhetherTheObjectLives) {
    auto node = std::make_shared<Node>(Node{9});
    const DvPayload payload = DvPayload::Ref(node);
    ASSERT_EQ(payload.GetRef<Node>(), node);
    EXPECT_EQ(payload.GetRef<Request>(), nullptr);
    EXPECT_EQ(payload.GetRecord<Node>(), nullptr);
    // This was the last owner, so the node is destroyed here.
    node.reset();
    EXPECT_EQ(payload.GetRef<Node>(), nullptr) << "the payload does not keep the object alive";
    // A reference to a dead object is still a reference. A receiver has to test the result of
    // GetRef, because IsEmpty does not reveal that the object is gone.
    EXPECT_FALSE(payload.IsEmpty());
}

}  // namespace
}  // namespace vexor
