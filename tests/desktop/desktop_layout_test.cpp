#include <gtest/gtest.h>

#include <cmath>

#include "desktop/canvas_fit.h"
#include "desktop/key_tilt.h"
#include "desktop/particle_field.h"
#include "desktop/primitive_meshes.h"
#include "desktop/rich_text.h"

namespace desktop {
namespace {

using engine::Color;

/// Every character is 10 units wide at size 10 (and scales with the size), so widths are easy to reason about.
float Monospace(std::string_view text, float size, bool) {
    return static_cast<float>(text.size()) * size;
}

struct RunCase {
    const char* text;
    std::vector<TextRun> runs;
};

TEST(RichText, TagsBecomeRunsAndCloseAsAStack) {
    const Color white = Color::White();
    const Color blue = *Color::FromHex("#67DDFF");
    const std::vector<RunCase> cases = {
        {"plain", {{"plain", white, 20, false}}},
        {"a <color=#67DDFF>b</color> c", {{"a ", white, 20, false}, {"b", blue, 20, false}, {" c", white, 20, false}}},
        {"<size=+10>big</size><size=-5>s</size><size=43>x",
         {{"big", white, 30, false}, {"s", white, 15, false}, {"x", white, 43, false}}},
        {"<size=+5><size=+5>y</size>z</size>", {{"y", white, 30, false}, {"z", white, 25, false}}},
        {"<b>bold</b>", {{"bold", white, 20, true}}},
        // Unknown markup is text; known but unstyled tags are dropped; a stray closing tag changes nothing.
        {"a < b <3 <i>x</i></color>", {{"a < b <3 x", white, 20, false}}},
        {"<color=nonsense>k</color>", {{"k", white, 20, false}}},
        {"<size=0>tiny</size>", {{"tiny", white, 20, false}}},
        {"open <tag", {{"open <tag", white, 20, false}}},
    };
    for (const RunCase& c : cases) {
        const std::vector<TextRun> runs = ParseRichText(c.text, white, 20);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text;
            EXPECT_EQ(runs[i].color, c.runs[i].color) << c.text;
            EXPECT_FLOAT_EQ(runs[i].size, c.runs[i].size) << c.text;
            EXPECT_EQ(runs[i].bold, c.runs[i].bold) << c.text;
        }
    }
}

std::vector<std::string> LineTexts(const TextLayout& layout) {
    std::vector<std::string> lines;
    for (const TextLine& line : layout.lines) {
        std::string text;
        for (const TextPiece& piece : line.pieces)
            text += piece.text;
        lines.push_back(text);
    }
    return lines;
}

TEST(RichText, LinesBreakAtNewlinesAndWrapAtSpaces) {
    const auto runs = ParseRichText("Robot hebat\ntidak pernah menyerah", Color::White(), 10);
    EXPECT_EQ(LineTexts(LayoutText(runs, 0, Monospace)),
              (std::vector<std::string>{"Robot hebat", "tidak pernah menyerah"}));
    // 120 units hold 12 characters: a word that would cross the edge starts the next line.
    const TextLayout wrapped = LayoutText(runs, 120, Monospace);
    EXPECT_EQ(LineTexts(wrapped), (std::vector<std::string>{"Robot hebat", "tidak pernah", "menyerah"}));
    for (const TextLine& line : wrapped.lines)
        EXPECT_LE(line.width, 120);
    EXPECT_FLOAT_EQ(wrapped.height, 3 * 12.0f);

    // A word longer than the line stands alone rather than being lost.
    EXPECT_EQ(LineTexts(LayoutText(ParseRichText("a Brivantastic b", Color::White(), 10), 50, Monospace)),
              (std::vector<std::string>{"a", "Brivantastic", "b"}));
    // An empty line keeps its height.
    EXPECT_FLOAT_EQ(LayoutText(ParseRichText("a\n\nb", Color::White(), 10), 0, Monospace).height, 36.0f);
}

TEST(RichText, MixedSizesShareALineAndItsHeightIsTheTallest) {
    const auto runs = ParseRichText("ab<size=+10>CD</size>", Color::White(), 10);
    const TextLayout layout = LayoutText(runs, 0, Monospace);
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(layout.lines[0].pieces.size(), 2u);
    EXPECT_FLOAT_EQ(layout.lines[0].pieces[1].x, 20);
    EXPECT_FLOAT_EQ(layout.width, 20 + 40);
    EXPECT_FLOAT_EQ(layout.lines[0].height, 24);
}

TEST(RichText, AlignmentPlacesTheBlockInItsBox) {
    using engine::TextAlignment;
    const engine::Vec2 min{100, 50}, box{200, 100}, block{50, 20};
    struct Case {
        TextAlignment alignment;
        engine::Vec2 at;
        float lineX;
    };
    const Case cases[] = {
        {TextAlignment::UpperLeft, {100, 130}, 0},
        {TextAlignment::MiddleCenter, {175, 90}, 15},
        {TextAlignment::LowerRight, {250, 50}, 30},
    };
    for (const Case& c : cases) {
        const engine::Vec2 at = AlignBlock(c.alignment, min, box, block);
        EXPECT_FLOAT_EQ(at.x, c.at.x);
        EXPECT_FLOAT_EQ(at.y, c.at.y);
        EXPECT_FLOAT_EQ(AlignLine(c.alignment, 50, 20), c.lineX);
    }
}

TEST(CanvasFit, LetterboxesAndMapsWindowPointsBack) {
    struct Case {
        int w, h;
        float scale;
        int x, y, vw, vh;
    };
    const Case cases[] = {
        {1280, 720, 1, 0, 0, 1280, 720},    {1920, 1080, 1.5f, 0, 0, 1920, 1080},
        {1280, 1024, 1, 0, 152, 1280, 720},  // bars above and below
        {2000, 720, 1, 360, 0, 1280, 720},   // bars left and right
        {640, 360, 0.5f, 0, 0, 640, 360},
    };
    for (const Case& c : cases) {
        const CanvasFit fit({1280, 720}, c.w, c.h);
        EXPECT_FLOAT_EQ(fit.scale(), c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(fit.viewportX(), c.x);
        EXPECT_EQ(fit.viewportY(), c.y);
        EXPECT_EQ(fit.viewportWidth(), c.vw);
        EXPECT_EQ(fit.viewportHeight(), c.vh);
        // The window's top-left corner of the drawn area is the screen's upper-left corner.
        const engine::Vec2 topLeft =
            fit.WindowToReference({static_cast<float>(c.x), static_cast<float>(c.h - c.y - c.vh)});
        EXPECT_NEAR(topLeft.x, 0, 1e-3);
        EXPECT_NEAR(topLeft.y, 720, 1e-3);
    }
    // A click on a bar falls outside the screen, so it hits nothing.
    const CanvasFit bars({1280, 720}, 2000, 720);
    EXPECT_LT(bars.WindowToReference({100, 360}).x, 0);

    int x = 0, y = 0, w = 0, h = 0;
    CanvasFit({1280, 720}, 1920, 1080).ReferenceToViewport({{10, 20}, {100, 50}}, x, y, w, h);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(w, 150);
    EXPECT_EQ(h, 75);
    // A window of no size still gives a usable fit.
    EXPECT_GT(CanvasFit({1280, 720}, 0, 0).scale(), 0);
}

TEST(PrimitiveMeshes, FacesPointOutwardAndIndicesStayInRange) {
    using engine::PrimitiveType;
    for (PrimitiveType type : {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                               PrimitiveType::Cylinder, PrimitiveType::Plane, PrimitiveType::Quad}) {
        const engine::MeshData mesh = PrimitiveMesh(type);
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            ASSERT_LT(mesh.indices[i + 2], mesh.positions.size());
            const engine::Vec3 a = mesh.positions[mesh.indices[i]], b = mesh.positions[mesh.indices[i + 1]],
                               c = mesh.positions[mesh.indices[i + 2]];
            const engine::Vec3 face = Cross(b - a, c - a);
            if (Dot(face, face) < 1e-12f) continue;  // the poles' degenerate triangles
            // Counter-clockwise from outside: the winding agrees with the stored normal.
            EXPECT_GT(Dot(face, mesh.normals[mesh.indices[i]]), 0) << static_cast<int>(type) << " triangle " << i;
        }
    }
    EXPECT_EQ(PrimitiveMesh(PrimitiveType::Quad).normals[0], (engine::Vec3{0, 0, -1}));
}

engine::ParticleDraw System(double time, bool loop = true) {
    engine::ParticleDraw draw;
    draw.emission.duration = 2;
    draw.emission.loop = loop;
    draw.emission.rateOverTime = 10;
    draw.emission.startLifetime = 1;
    draw.emission.startSpeed = 2;
    draw.emission.burstCount = 0;
    draw.time = time;
    draw.emitting = true;
    return draw;
}

TEST(Particles, TheSameStateGivesTheSameParticlesWithinLifetimeAndLimit) {
    std::vector<Particle> a, b;
    SimulateParticles(System(5.55), a);
    SimulateParticles(System(5.55), b);
    ASSERT_EQ(a.size(), 9u);  // the third cycle's, born at 4.6, 4.7 ... 5.4: the older ones have lived out
    // their second
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].position, b[i].position);
    for (const Particle& p : a) {
        const float distance = std::sqrt(Dot(p.position, p.position));
        EXPECT_LE(distance, 2.0f + 1e-4f);  // never further than speed x lifetime
        EXPECT_GE(p.position.z, 0);         // inside the 25 degree cone about +z
    }

    engine::ParticleDraw limited = System(5.5);
    limited.emission.maxParticles = 3;
    SimulateParticles(limited, a);
    EXPECT_EQ(a.size(), 3u);

    // A burst at the cycle's start; a system stopped early draws nothing; a one-shot system ends.
    engine::ParticleDraw burst = System(0.05);
    burst.emission.burstCount = 7;
    SimulateParticles(burst, a);
    EXPECT_EQ(a.size(), 7u);
    engine::ParticleDraw stopped = System(5.5);
    stopped.emitting = false;
    SimulateParticles(stopped, a);
    EXPECT_TRUE(a.empty());
    SimulateParticles(System(3.5, false), a);
    EXPECT_TRUE(a.empty());
}

TEST(Particles, AreLeftOutWhenWhollyOffScreenOrBeyondTheirDistance) {
    // A camera at z = 10 looking down -z at the origin, 60 degrees high, 16:9.
    const engine::Mat4 view = engine::Mat4::Translate({0, 0, -10});
    const engine::Mat4 projection = engine::Mat4::Perspective(60, 16.0f / 9.0f, 0.3f, 100);
    struct Case {
        const char* what;
        engine::Vec3 at;
        float cullDistance;
        bool seen;
    };
    // The system's particles reach 2 units (speed 2, lifetime 1) plus their size of 1.
    for (const Case c : {Case{"in the middle", {0, 0, 0}, 0, true},
                         Case{"beside the view, its particles reaching in", {11, 0, 0}, 0, true},
                         Case{"wholly beside the view", {16, 0, 0}, 0, false},
                         Case{"above the view", {0, 12, 0}, 0, false},
                         Case{"behind the camera", {0, 0, 14}, 0, false},
                         Case{"past the far plane", {0, 0, -95}, 0, false},
                         Case{"within its distance", {0, 0, -20}, 40, true},
                         Case{"beyond its distance", {0, 0, -35}, 40, false}}) {
        engine::ParticleDraw draw = System(0.5);
        draw.world = engine::Mat4::Translate(c.at);
        draw.emission.cullDistance = c.cullDistance;
        EXPECT_EQ(ParticlesInView(draw, view, projection), c.seen) << c.what;
    }
}

TEST(Particles, FadeOutInTheLastThirdOfTheirLife) {
    std::vector<Particle> out;
    SimulateParticles(System(0.95), out);
    ASSERT_FALSE(out.empty());
    EXPECT_FLOAT_EQ(out.front().color.a, 1);  // the youngest
    EXPECT_LT(out.back().color.a, 0.5f);      // born at 0, 95% through its life
}

}  // namespace
}  // namespace desktop

namespace desktop {
namespace {

TEST(KeyTilt, HeldKeysTiltAndAPressGivesOneShakeThatTheGymsCount) {
    KeyTilt tilt;
    EXPECT_EQ(tilt.Read(0), (engine::Vec3{0, 0, -1}));
    tilt.Hold(KeyTilt::Right, true);
    tilt.Hold(KeyTilt::Forward, true);
    EXPECT_EQ(tilt.Read(0), (engine::Vec3{KeyTilt::kTilt, -KeyTilt::kTilt, -1}));
    tilt.Hold(KeyTilt::Right, false);
    tilt.Hold(KeyTilt::Forward, false);

    // A shake: strong jolts one way then the other (each well past a 2 g threshold), then rest again.
    tilt.Shake(10.0);
    int strong = 0;
    float lastSign = 0;
    int flips = 0;
    for (double t = 10.0; t < 11.0; t += 0.01) {
        const engine::Vec3 v = tilt.Read(t);
        if (v.SqrLength() >= 2.0f * 2.0f) {
            ++strong;
            const float sign = v.y > 0 ? 1.0f : -1.0f;
            flips += lastSign != 0 && sign != lastSign;
            lastSign = sign;
        }
    }
    EXPECT_GT(strong, 0);
    EXPECT_EQ(flips, KeyTilt::kShakeJolts - 1);
    EXPECT_EQ(tilt.Read(11.0), (engine::Vec3{0, 0, -1}));
}

}  // namespace
}  // namespace desktop
