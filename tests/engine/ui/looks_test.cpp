/*
 * Checks how UI elements look and where they sit: hex colours, rich-text stripping, image fill and
 * rectangle layout. The colour and text checks are table-driven and need no runtime, while the
 * others create objects in a fresh Runtime. The layout tests share a canvas whose units match
 * screen pixels from the lower-left corner, so expected positions can be worked out by hand from
 * anchors, pivot, offset and size.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/runtime.h"
#include "engine/ui/color.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace engine::test {
namespace {

struct HexCase {
    const char* text;
    // Empty when the text must be refused.
    std::optional<Color> expected;
};

class ColorFromHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHex, ReadsTheRichTextForms) {
    const auto got = Color::FromHex(GetParam().text);
    // An assertion rather than an expectation: if one side is empty, the test stops before the
    // expected value is dereferenced.
    ASSERT_EQ(got.has_value(), GetParam().expected.has_value());
    if (got) {
        EXPECT_EQ(*got, *GetParam().expected);
    }
}

// The # is optional and case does not matter. Short forms double each digit, so #f0a reads as FF
// 00 AA and the 8 in #0008 becomes alpha 0x88. Other lengths, non-hex digits and inner spaces are
// refused.
INSTANTIATE_TEST_SUITE_P(Forms, ColorFromHex,
                         ::testing::Values(HexCase{"#67DDFF", Color{0x67 / 255.0f, 0xDD / 255.0f, 1.0f}},
                                           HexCase{"67ddff", Color{0x67 / 255.0f, 0xDD / 255.0f, 1.0f}},
                                           HexCase{"#FF000080", Color{1, 0, 0, 0x80 / 255.0f}},
                                           HexCase{"#f0a", Color{1, 0, 0xAA / 255.0f}},
                                           HexCase{"#0008", Color{0, 0, 0, 0x88 / 255.0f}}, HexCase{"", std::nullopt},
                                           HexCase{"#", std::nullopt}, HexCase{"#12", std::nullopt},
                                           HexCase{"#1234567", std::nullopt}, HexCase{"#GG0000", std::nullopt},
                                           HexCase{"#67DD F", std::nullopt}));

// Alpha is written only when it is not full: #67DDFF comes back with six digits, #FF000080 with
// eight.
TEST(Color, HexReadsBackWhatItWrites) {
    for (const char* hex : {"#67DDFF", "#00000000", "#FF000080", "#FFFFFF"})
        EXPECT_EQ(Color::FromHex(hex)->ToHex(), hex);
    // 2 clamps to FF, -1 to 00, and 0.5 * 255 = 127.5 rounds up to 80 hex.
    EXPECT_EQ((Color{2, -1, 0.5f, 1}).ToHex(), "#FF0080");  // out-of-range channels clamp
}

struct StripCase {
    const char* raw;
    const char* plain;
};

class RichText : public ::testing::TestWithParam<StripCase> {};

// Tag names match in either case. A stripped result is not scanned again: <b<b>> loses its inner
// tag and the leftover characters, which happen to spell <b>, stay. Inside noparse, tags are kept
// as text while the noparse pair itself goes.
TEST_P(RichText, PlainTextDropsOnlyKnownTags) {
    EXPECT_EQ(StripRichText(GetParam().raw), GetParam().plain);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RichText,
    ::testing::Values(
        StripCase{"Email Google mu adalah: \n<size=+5> a@b.id </size>\n\n<size=-5> Sudah terdaftar</size>",
                  "Email Google mu adalah: \n a@b.id \n\n Sudah terdaftar"},
        StripCase{"<color=#67DDFF>Level</color> <size=43>5</size>", "Level 5"},
        StripCase{"<B>bold</b><i>it</I>", "boldit"}, StripCase{"a < b and c > d, <3", "a < b and c > d, <3"},
        StripCase{"<unknown>stays</unknown>", "<unknown>stays</unknown>"},
        StripCase{"<color=red", "<color=red"},  // never closed
        StripCase{"<b<b>>", "<b>"}, StripCase{"<noparse><b>raw</b></noparse> <b>x</b>", "<b>raw</b> x"}));

TEST(UIText, KeepsTheRawTextAndReadsPlain) {
    Runtime rt;
    auto* label = rt.CreateGameObject("Label")->AddComponent<UIText>();
    label->SetText("<size=+10>Halo</size>\nDunia");
    // Stripping must not write back into the stored text, since the tags are still needed for
    // drawing.
    EXPECT_EQ(label->text(), "<size=+10>Halo</size>\nDunia");
    EXPECT_EQ(label->PlainText(), "Halo\nDunia");
}

TEST(UIImage, FillStaysInRange) {
    Runtime rt;
    auto* image = rt.CreateGameObject("Bar")->AddComponent<UIImage>();
    image->SetFillAmount(1.5f);
    EXPECT_EQ(image->fillAmount(), 1.0f);
    image->SetFillAmount(-0.2f);
    EXPECT_EQ(image->fillAmount(), 0.0f);
    // A value other than 0 or 1 is set first, so that ignoring NaN can be told apart from clamping
    // it to an end.
    image->SetFillAmount(0.25f);
    image->SetFillAmount(std::nanf(""));
    EXPECT_EQ(image->fillAmount(), 0.25f);
}

// A 1080 x 1920 canvas with its origin at the lower-left corner of the screen.
struct CanvasFixture : ::testing::Test {
    // Must stay the first member: the two initialisers below use it, and members are built in
    // declaration order.
    Runtime rt;
    GameObject* canvas = rt.CreateGameObject("Canvas");
    UIRect* canvasRect = canvas->AddComponent<UIRect>();
    void SetUp() override {
        canvasRect->SetPivot({0, 0});
        canvasRect->SetSizeDelta({1080, 1920});
    }
    UIRect* Child(const char* name, GameObject* parent) {
        return rt.CreateGameObject(name, parent)->AddComponent<UIRect>();
    }
};

TEST_F(CanvasFixture, PlacesCentredAnchoredAndStretchedRects) {
    UIRect* panel = Child("Panel", canvas);  // centre anchors and pivot
    panel->SetSizeDelta({900, 380});
    panel->SetAnchoredPosition({0, 100});
    // The canvas centre is (540, 960), so the panel's pivot lands on (540, 1060). Taking off half
    // of 900 x 380 gives a lower-left corner of (90, 870).
    EXPECT_EQ(panel->Screen().min, (Vec2{90, 1060 - 190}));
    EXPECT_EQ(panel->Size(), (Vec2{900, 380}));

    UIRect* fill = Child("Fill", &panel->gameObject());  // stretched with a 10-unit margin
    fill->SetAnchors({0, 0}, {1, 1});
    // With stretched anchors the size delta is added to the parent's size: 900 - 20 by 380 - 20.
    // The centred pivot splits the margin evenly, so the corner moves in by 10 on both axes.
    fill->SetSizeDelta({-20, -20});
    EXPECT_EQ(fill->Size(), (Vec2{880, 360}));
    EXPECT_EQ(fill->Screen().min, (Vec2{100, 880}));

    UIRect* corner = Child("Corner", &panel->gameObject());  // top-right corner, pivot on its own corner
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    corner->SetSizeDelta({50, 40});
    // The panel's own top-right corner: 90 + 900 and 870 + 380.
    EXPECT_EQ(corner->Screen().max(), (Vec2{990, 1250}));
}

TEST_F(CanvasFixture, ScreenPointsBecomePivotRelative) {
    // A joystick area in the lower-left quarter with its pivot at its lower-left corner.
    UIRect* area = Child("Joystick", canvas);
    area->SetAnchors({0, 0}, {0, 0});
    area->SetPivot({0, 0});
    area->SetAnchoredPosition({40, 60});
    area->SetSizeDelta({400, 300});
    // The pivot sits at screen point (40, 60), so the local point is (240 - 40, 210 - 60).
    EXPECT_EQ(area->ScreenPointToLocal({240, 210}), (Vec2{200, 150}));
    // (440, 360) is exactly the far corner, 40 + 400 and 60 + 300, so the upper edges count as
    // inside; one unit further right does not.
    EXPECT_TRUE(area->ContainsScreenPoint({440, 360}));
    EXPECT_FALSE(area->ContainsScreenPoint({441, 100}));

    area->SetPivot({0.5f, 0.5f});  // the pivot moves, the anchored point stays: the rect shifts by half its size
    EXPECT_EQ(area->ScreenPointToLocal({40, 60}), (Vec2{0, 0}));
    EXPECT_EQ(area->Local().min, (Vec2{-200, -150}));
}

}  // namespace
}  // namespace engine::test
