/*
 * Checks where links fall in rich text, which link lies under a point, and how a table stacks its
 * rows. Link positions count characters as shown, after tags are removed, so parsing, stripping
 * and hit testing must agree on the same numbering. The hit test and the table run on real objects
 * in a Runtime, with sizes chosen so the expected results can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/runtime.h"
#include "engine/ui/text_links.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_table.h"
#include "engine/ui/ui_text.h"

namespace engine::testing {
namespace {

TEST(TextLinks, LinksArePlacedByTheirShownCharacters) {
    struct Case {
        const char* text;
        // Expected values are the link target, the index of its first shown character and its
        // length in characters.
        std::vector<TextLink> links;
    };
    // "Lihat " is six characters, so that link starts at 6 and covers the five of "situs". The
    // accented letter takes two bytes in UTF-8 but counts as one character, so link x starts at 1.
    // A new link closes the one before it, and an open one runs to the end of the text.
    const Case cases[] = {
        {"no links", {}},
        {"Lihat <link=\"https://a.example\"><b>situs</b></link> kami", {{"https://a.example", 6, 5}}},
        {"<size=+5>é</size><link=x>ab</link><link='y'>c", {{"x", 1, 2}, {"y", 3, 1}}},  // last left open
        {"<link=a>one<link=b>two</link></link>!", {{"a", 0, 3}, {"b", 3, 3}}},          // no nesting
        {"<noparse><link=a>x</link></noparse>", {{"a", 0, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTextLinks(c.text), c.links) << c.text;
    EXPECT_EQ(StripRichText("a <link=\"u\">b</link>"), "a b");
}

TEST(TextLinks, HitTestFollowsTheGridLayout) {
    Runtime rt;
    GameObject* o = rt.CreateGameObject("Label");
    auto* rect = o->AddComponent<UIRect>();
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({50, 60});  // five cells wide
    auto* text = o->AddComponent<UIText>();
    text->SetText("ab <link=u>cdefg</link>\n<link=v>h</link>");
    // "ab cd" / "efg" (wrapped) / "h" (after the line break)
    struct Case {
        Vec2 point;
        int link;
    };
    for (const Case c : {Case{{5, 55}, -1}, Case{{35, 55}, 0}, Case{{25, 35}, 0}, Case{{35, 35}, -1}, Case{{5, 15}, 1},
                         Case{{15, 15}, -1}, Case{{60, 55}, -1}})
        EXPECT_EQ(FindIntersectingLink(*text, *rect, c.point), c.link) << c.point.x << "," << c.point.y;
    // Character 5 is the "e", wrapped to the first cell of the second line, whose centre is (5,
    // 30).
    EXPECT_EQ(CharacterCentre(*text, *rect, 5), (Vec2{5, 30}));
}

TEST(UITable, StacksChildrenByHeightPivotAndOffset) {
    Runtime rt;
    GameObject* list = rt.CreateGameObject("List");
    auto* table = list->AddComponent<UITable>();
    table->offset = 10;
    std::vector<UIRect*> rows;
    for (float h : {100.0f, 50.0f, 20.0f}) {
        auto* r = rt.CreateGameObject("Row", list)->AddComponent<UIRect>();
        r->SetSizeDelta({300, h});
        // Both values must be overwritten: the table sets x to 0 as well as choosing y.
        r->SetAnchoredPosition({40, 999});
        rows.push_back(r);
    }
    rows[1]->SetPivot({0.5f, 0});
    // A child without a UIRect takes no room and must not upset the stacking.
    rt.CreateGameObject("NoRect", list);
    GameObject* added = &rows[2]->gameObject();
    added->transform().SetLocalScale({2, 2, 2});

    // Naming the added object also resets its scale to one.
    table->UpdateTable(added);
    EXPECT_EQ(added->transform().localScale(), Vec3::One());
    // Row 0 spans 0 to 100 with its pivot in the middle, so it sits at 50. Row 1 starts after the
    // 10-unit offset and has its pivot at the bottom, so it sits at 110.
    EXPECT_EQ(rows[0]->anchoredPosition(), (Vec2{0, 50}));
    EXPECT_EQ(rows[1]->anchoredPosition(), (Vec2{0, 110}));
    EXPECT_EQ(rows[2]->anchoredPosition(), (Vec2{0, 130}));
    table->down = true;
    table->UpdateTable();
    EXPECT_EQ(rows[2]->anchoredPosition(), (Vec2{0, -130}));
}

}  // namespace
}  // namespace engine::testing
