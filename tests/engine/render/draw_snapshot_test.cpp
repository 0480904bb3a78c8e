/*
 * Builds small scenes and checks the DrawSnapshot made from them: cameras, meshes, sprites and UI
 * draws as plain data, in drawing order. A snapshot is obtained in three ways: by stepping the
 * runtime, which makes the Renderer submit one to its back end, by calling Capture, or by calling
 * BuildDrawSnapshot directly. The RecordingRenderBackend keeps what was submitted, so tests can
 * compare frames. UI numbers are in screen pixels with y upwards, and follow from the parents'
 * rects, group alphas and clips.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/ui_camera_view.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_rect_mask.h"
#include "engine/ui/ui_text.h"
#include "tests/engine/core/vec_near.h"

namespace engine {
namespace {

// The position is that of the rect's centre, counted from the parent's centre. A canvas has no
// parent, so {640, 360} with size {1280, 720} covers the headless screen exactly.
UIRect* AddRect(GameObject* o, Vec2 position, Vec2 size) {
    auto* rect = o->AddComponent<UIRect>();
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return rect;
}

/// A camera, two meshes under a parent that has moved, and a UI panel whose scroll view clips an image and a
/// text, half of the image scrolled out of view.
class SmallScene : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<RecordingRenderBackend>();
        // Taken before the move below, which hands ownership to the renderer; the pointer is good
        // as long as the renderer keeps this back end.
        recorder = backend.get();
        renderer = &rt.AddService<Renderer>(rt, std::move(backend));

        GameObject* cam = rt.CreateGameObject("Main Camera");
        cam->transform().SetPosition({0, 2, -10});
        // Made first but with the higher depth, so the expected camera order cannot come from
        // creation order.
        cam->AddComponent<Camera>()->depth = 1;
        GameObject* minimap = rt.CreateGameObject("Minimap");
        auto* mini = minimap->AddComponent<Camera>();
        mini->projection = CameraProjection::Orthographic;
        mini->rect = {{0.75f, 0.75f}, {0.25f, 0.25f}};
        mini->depth = 0;

        robot = rt.CreateGameObject("Robot");
        GameObject* body = rt.CreateGameObject("Body", robot);
        auto* bodyMesh = body->AddComponent<MeshRenderer>();
        bodyMesh->primitive = PrimitiveType::Capsule;
        bodyMesh->color = {1, 0, 0, 1};
        GameObject* head = rt.CreateGameObject("Head", robot);
        head->transform().SetLocalPosition({0, 2, 0});
        auto* headMesh = head->AddComponent<MeshRenderer>();
        headMesh->meshKey = "robot_head";
        headMesh->textureKey = "robot_face";
        GameObject* hidden = rt.CreateGameObject("Hidden", robot);
        hidden->AddComponent<MeshRenderer>()->visible = false;
        // The parent is moved and turned after its children were attached, so their world matrices
        // are right just when they follow later changes of the parent.
        robot->transform().SetPosition({5, 0, 0});
        robot->transform().SetRotation(Quat::Euler({0, 90, 0}));

        GameObject* canvas = rt.CreateGameObject("Canvas");
        AddRect(canvas, {640, 360}, {1280, 720});
        GameObject* panel = rt.CreateGameObject("Panel", canvas);
        AddRect(panel, {0, 0}, {400, 300});
        panel->AddComponent<UIImage>()->SetColor({0, 0, 0, 0.5f});
        // The group's alpha multiplies what lies in the panel's branch, the panel's own image
        // included.
        panel->AddComponent<CanvasGroup>()->SetAlpha(0.8f);
        GameObject* scroll = rt.CreateGameObject("Scroll", panel);
        AddRect(scroll, {0, 0}, {200, 100});
        scroll->AddComponent<UIRectMask>();
        GameObject* picture = rt.CreateGameObject("Picture", scroll);
        // Its centre is at y = 360 + 50 = 410, so it spans 360 to 460, while the scroll view spans
        // 310 to 410.
        AddRect(picture, {0, 50}, {100, 100});  // its top half is above the scroll view
        auto* image = picture->AddComponent<UIImage>();
        image->SetSprite("FRAME_VXR_ALPHA");
        image->SetColor({1, 1, 0.5f, 1});
        GameObject* label = rt.CreateGameObject("Label", scroll);
        AddRect(label, {0, -25}, {180, 40});
        auto* text = label->AddComponent<UIText>();
        text->SetText("<size=+10>Halo</size>\nteman");
        text->SetColor({0.4f, 0.87f, 1, 1});
        text->SetFontSize(30);
        text->SetAlignment(TextAlignment::MiddleCenter);
        text->SetWrap(false);
        GameObject* gone = rt.CreateGameObject("ScrolledAway", scroll);
        // Its centre at y = 860 is far above the scroll view's top of 410, so it is expected to
        // give no draw at all.
        AddRect(gone, {0, 500}, {50, 50});
        gone->AddComponent<UIImage>()->SetSprite("unseen");
    }

    Runtime rt;
    RecordingRenderBackend* recorder = nullptr;
    Renderer* renderer = nullptr;
    GameObject* robot = nullptr;
};

TEST_F(SmallScene, TheSnapshotHoldsCamerasMeshesAndTheUIInDrawOrder) {
    rt.Step(0.02);
    ASSERT_NE(recorder->last(), nullptr);
    const DrawSnapshot& s = *recorder->last();
    EXPECT_EQ(s.screenSize, (Vec2{1280, 720}));

    ASSERT_EQ(s.cameras.size(), 2u);
    EXPECT_EQ(s.cameras[0].path, "Minimap");  // lower depth first
    EXPECT_TRUE(s.cameras[0].orthographic);
    // 0.75 * 1280 = 960 and 0.75 * 720 = 540: the snapshot holds pixels, not the fractions set on
    // the camera.
    EXPECT_EQ(s.cameras[0].viewport.min, (Vec2{960, 540}));
    EXPECT_EQ(s.cameras[1].path, "Main Camera");
    ExpectNear(s.cameras[1].view.MultiplyPoint3x4({0, 2, 0}), {0, 0, -10});  // ten ahead is -10 in view space

    // Three renderers exist, but the one with visible off is left out.
    ASSERT_EQ(s.meshes.size(), 2u);
    EXPECT_EQ(s.meshes[0].path, "Robot/Body");
    EXPECT_EQ(s.meshes[0].primitive, PrimitiveType::Capsule);
    EXPECT_EQ(s.meshes[0].color, (Color{1, 0, 0, 1}));
    ExpectNear(s.meshes[0].world.GetPosition(), {5, 0, 0});
    EXPECT_EQ(s.meshes[1].meshKey, "robot_head");
    EXPECT_EQ(s.meshes[1].textureKey, "robot_face");
    // The head's offset of 2 runs along the axis the robot turns about, so the turn leaves it as
    // it is: (5, 0, 0) + (0, 2, 0).
    ExpectNear(s.meshes[1].world.GetPosition(), {5, 2, 0});
    ExpectNear(s.meshes[1].world.MultiplyVector({0, 0, 1}), {1, 0, 0});  // the parent's turn reached the head

    // The panel, the picture and the label, parents before children. The canvas and the scroll
    // view have nothing to draw, and the picture scrolled away is left out.
    ASSERT_EQ(s.ui.size(), 3u);
    const UIDraw& panel = s.ui[0];
    EXPECT_EQ(panel.kind, UIDraw::Kind::Rect);
    EXPECT_EQ(panel.path, "Canvas/Panel");
    // 640 - 400 / 2 = 440 and 360 - 300 / 2 = 210.
    EXPECT_EQ(panel.rect.min, (Vec2{440, 210}));
    EXPECT_FLOAT_EQ(panel.alpha, 0.8f);
    // The group alpha is already multiplied into the colour, 0.5 * 0.8 = 0.4. A back end that
    // applied alpha to this colour again would fade it twice.
    EXPECT_FLOAT_EQ(panel.color.a, 0.4f);
    EXPECT_FALSE(panel.clip.has_value());

    const UIDraw& picture = s.ui[1];
    EXPECT_EQ(picture.kind, UIDraw::Kind::Image);
    EXPECT_EQ(picture.sprite, "FRAME_VXR_ALPHA");
    EXPECT_EQ(picture.color, (Color{1, 1, 0.5f, 0.8f}));
    // The rect is the whole picture, 640 - 50 = 590 and 410 - 50 = 360. It is not cut to the
    // visible half; the clip below carries that.
    EXPECT_EQ(picture.rect.min, (Vec2{590, 360}));
    ASSERT_TRUE(picture.clip.has_value());
    // The scroll view's own rect: 640 - 100 = 540 and 360 - 50 = 310.
    EXPECT_EQ(picture.clip->min, (Vec2{540, 310}));
    EXPECT_EQ(picture.clip->size, (Vec2{200, 100}));

    const UIDraw& label = s.ui[2];
    EXPECT_EQ(label.kind, UIDraw::Kind::Text);
    // The markup goes through unparsed, so reading the size tag is left to whoever draws the text.
    EXPECT_EQ(label.text, "<size=+10>Halo</size>\nteman");
    EXPECT_EQ(label.fontSize, 30);
    EXPECT_EQ(label.alignment, TextAlignment::MiddleCenter);
    EXPECT_FALSE(label.wrap);
    EXPECT_FLOAT_EQ(label.color.a, 0.8f);
    EXPECT_TRUE(label.clip.has_value());
}

TEST_F(SmallScene, EachFrameSubmitsAFreshSnapshotOfWhatChanged) {
    rt.Step(0.02);
    robot->transform().SetPosition({0, 0, 0});
    rt.Find("Canvas/Panel")->GetComponent<CanvasGroup>()->SetAlpha(0);
    rt.Find("Robot/Body")->SetActive(false);
    rt.Step(0.02);
    EXPECT_EQ(recorder->submittedCount(), 2u);
    const DrawSnapshot& s = *recorder->last();
    // Frame numbers follow each other, one submitted snapshot for each step.
    EXPECT_EQ(s.frame, recorder->snapshots()[0].frame + 1);
    ASSERT_EQ(s.meshes.size(), 1u);
    // With the body inactive the head is the one left, at its local offset now that the robot
    // stands at the origin.
    ExpectNear(s.meshes[0].world.GetPosition(), {0, 2, 0});
    EXPECT_TRUE(s.ui.empty());  // the faded panel takes its branch with it
    // The first snapshot is kept as it was.
    EXPECT_EQ(recorder->snapshots()[0].meshes.size(), 2u);
}

TEST(UIDrawList, APageSnapperClipsItsPagesToTheView) {
    Runtime rt;
    GameObject* canvas = rt.CreateGameObject("Canvas");
    AddRect(canvas, {640, 360}, {1280, 720});
    GameObject* view = rt.CreateGameObject("Deck", canvas);
    AddRect(view, {0, 0}, {300, 200});
    GameObject* content = rt.CreateGameObject("Content", view);
    AddRect(content, {0, 0}, {300, 200});
    // No UIRectMask is added here: the snapper alone has to supply the clip.
    auto* snapper = view->AddComponent<PageSnapper>();
    snapper->content = content;
    for (const char* card : {"POWER_CHR_ONE", "POWER_CHR_TWO"}) {
        GameObject* page = rt.CreateGameObject(card, content);
        AddRect(page, {0, 0}, {300, 200});
        page->AddComponent<UIImage>()->SetSprite(card);
        snapper->AddPage(page);
    }
    // The pages were both added at {0, 0}, and no frame is stepped in this test, so the layout has
    // to be run by hand before the snapshot for the second page to move aside.
    snapper->UpdateLayout();
    const DrawSnapshot s = BuildDrawSnapshot(rt);
    ASSERT_EQ(s.ui.size(), 1u);  // the second page waits outside the view
    EXPECT_EQ(s.ui[0].sprite, "POWER_CHR_ONE");
    ASSERT_TRUE(s.ui[0].clip.has_value());
    // 640 - 150 = 490 and 360 - 100 = 260, the corner of the view itself.
    EXPECT_EQ(s.ui[0].clip->min, (Vec2{490, 260}));
    // The next snapshot is built with no step between, so with false the page has to change at
    // once, not over several frames.
    snapper->GoToPage(1, false);
    const DrawSnapshot next = BuildDrawSnapshot(rt);
    ASSERT_EQ(next.ui.size(), 1u);
    EXPECT_EQ(next.ui[0].sprite, "POWER_CHR_TWO");
}

TEST(UIDrawList, ACameraViewShowsItsCameraAtItsPlaceInTheUIInItsRectAndShape) {
    Runtime rt;
    GameObject* canvas = rt.CreateGameObject("Canvas");
    AddRect(canvas, {640, 360}, {1280, 720});
    GameObject* eye = rt.CreateGameObject("PoseCamera");
    auto* camera = eye->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::Depth;
    rt.CreateGameObject("Main Camera")->AddComponent<Camera>();
    GameObject* under = rt.CreateGameObject("Under", canvas);
    AddRect(under, {0, 0}, {1280, 720});
    // No sprite is set, so this image is drawn as a plain rect.
    under->AddComponent<UIImage>();
    GameObject* view = rt.CreateGameObject("PoseView", canvas);
    AddRect(view, {200, 0}, {400, 200});
    view->AddComponent<UIImage>();
    // Shares its object with an image, which fixes the order to expect: the image first, then the
    // camera's picture on top of it.
    view->AddComponent<UICameraView>()->SetCamera(camera);
    GameObject* over = rt.CreateGameObject("Over", canvas);
    AddRect(over, {0, 0}, {100, 100});
    over->AddComponent<UIImage>();

    const DrawSnapshot s = BuildDrawSnapshot(rt);
    // Under, the view's own picture, the camera, then what lies over it.
    ASSERT_EQ(s.ui.size(), 4u);
    EXPECT_EQ(s.ui[1].path, "Canvas/PoseView");
    EXPECT_EQ(s.ui[2].kind, UIDraw::Kind::Camera);
    EXPECT_EQ(s.ui[2].camera, "PoseCamera");
    EXPECT_EQ(s.ui[3].path, "Canvas/Over");
    ASSERT_EQ(s.cameras.size(), 2u);
    // Neither camera was given a depth, so they are told apart by path and no order between them
    // is assumed.
    const CameraDraw& shown = s.cameras[0].path == "PoseCamera" ? s.cameras[0] : s.cameras[1];
    const CameraDraw& main = s.cameras[0].path == "PoseCamera" ? s.cameras[1] : s.cameras[0];
    EXPECT_TRUE(shown.inUI);
    EXPECT_FALSE(main.inUI);
    // The view's centre is at x = 640 + 200 = 840, so it begins at 840 - 200 = 640; in y it begins
    // at 360 - 100 = 260. The camera's own rect was never set: the place comes from the UI.
    EXPECT_EQ(shown.viewport.min, (Vec2{640, 260}));
    EXPECT_EQ(shown.viewport.size, (Vec2{400, 200}));
    // The picture keeps its shape: x is scaled for the view's 2:1, not the screen's 16:9.
    EXPECT_NEAR(shown.projection(1, 1) / shown.projection(0, 0), 2.0f, 1e-5f);
    EXPECT_NEAR(main.projection(1, 1) / main.projection(0, 0), 1280.0f / 720.0f, 1e-5f);

    // A disabled camera, or one that is gone, shows nothing; the view's own picture stays.
    camera->SetEnabled(false);
    const DrawSnapshot off = BuildDrawSnapshot(rt);
    ASSERT_EQ(off.ui.size(), 3u);
    EXPECT_EQ(off.ui[1].kind, UIDraw::Kind::Rect);
    EXPECT_EQ(off.ui[2].path, "Canvas/Over");
    camera->SetEnabled(true);
    // The view is not told that its camera is gone and has to notice by itself. Enabling the
    // camera first makes sure that its absence, and not the disabled state, is what removes the
    // draw.
    rt.DestroyImmediate(eye);
    const DrawSnapshot gone = BuildDrawSnapshot(rt);
    ASSERT_EQ(gone.ui.size(), 3u);
    ASSERT_EQ(gone.cameras.size(), 1u);
    EXPECT_FALSE(gone.cameras[0].inUI);
}

TEST(Renderer, TheNullBackEndBuildsNothingButCaptureStillWorks) {
    Runtime rt;
    // With no back end passed in, the renderer falls back to the null one.
    auto& renderer = rt.AddService<Renderer>(rt);
    EXPECT_EQ(renderer.backend().Name(), "null");
    GameObject* o = rt.CreateGameObject("Sprite");
    auto* sprite = o->AddComponent<SpriteRenderer>();
    sprite->spriteKey = "star";
    sprite->sortingOrder = 5;
    auto* back = rt.CreateGameObject("Back")->AddComponent<SpriteRenderer>();
    back->spriteKey = "sky";
    // Created second but with the lower order, so it has to come out first: sprites are sorted by
    // sortingOrder, -1 before 5.
    back->sortingOrder = -1;
    rt.Step(0.02);
    // Builds a snapshot on demand, whichever back end is set.
    const DrawSnapshot s = renderer.Capture();
    ASSERT_EQ(s.sprites.size(), 2u);
    EXPECT_EQ(s.sprites[0].spriteKey, "sky");
    EXPECT_EQ(s.sprites[1].spriteKey, "star");
    // The argument is how many snapshots are kept. The count of submissions goes on past it: three
    // steps give a count of 3 with two kept. The step made before the switch went to the null back
    // end and is not counted.
    auto recording = std::make_unique<RecordingRenderBackend>(2);
    auto* r = recording.get();
    renderer.SetBackend(std::move(recording));
    for (int i = 0; i < 3; ++i)
        rt.Step(0.02);
    EXPECT_EQ(r->submittedCount(), 3u);
    EXPECT_EQ(r->snapshots().size(), 2u);  // the oldest dropped
}

}  // namespace
}  // namespace engine
