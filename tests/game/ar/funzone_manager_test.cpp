/*
 * Exercises the face-mask scene as built for the game, feeding it camera pictures one at a time
 * and checking masks, photos, videos, the gallery and leaving. SetUp wires a camera source the
 * test controls into the face session and puts a mask and an icon per face into the game master's
 * registry, which the scene needs when it loads. Enter loads the scene, pushes a first picture and
 * runs past the opening delay, so it comes first in the tests that use the manager. Captures go
 * through press, release, one frame, then save or retake; the photo exists only after that frame.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "engine/animation/animator.h"
#include "engine/ar/camera_source.h"
#include "engine/ar/face_session.h"
#include "engine/ar/file_camera_source.h"
#include "engine/ar/media_capture.h"
#include "engine/ar/synthetic_view.h"
#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/draw_snapshot.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "game/ar/funzone_gallery_behaviour.h"
#include "game/ar/funzone_manager.h"
#include "game/ar/object_3d.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/core/information_window_data.h"
#include "game/scenes/funzone_scene.h"

namespace vexor::testing {
namespace {

// Size of the pushed camera pictures: wider than tall, although the scene's screen is portrait.
constexpr int kW = 640, kH = 360;

/// The built fun zone with a game master whose registry holds a mask and an icon per face, a front camera whose
/// frames the test pushes (a drawn face, or the room alone), and a gallery in a fresh folder.
class FunZone : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("vexor-funzone-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                  "-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by a run that ended early could otherwise add
        // pictures to the album and spoil the exact name and count checks.
        std::filesystem::remove_all(folder);
        auto& bus = DvNotificationCenter::instance();
        bus.Reset();
        bus.SetLog(&rt.log());
        bus.AddObserver(DvHandler::Of<&FunZone::OnWindow>(this), DvMessageCenter::INFOWINDOW_CONTENT_UPDATE);
        bus.AddObserver(DvHandler::Of<&FunZone::OnCurtain>(this), DvMessageCenter::ENCLOSURE_STATE_UPDATE);
        bus.AddObserver(DvHandler::Of<&FunZone::OnFace>(this), DvMessageCenter::FACE_TRIGGER);
        bus.AddObserver(DvHandler::Of<&FunZone::OnPose>(this), DvMessageCenter::VEXORPOSE_CHANGE_POSE);
        screen = &rt.AddService<engine::Screen>();
        auto source = std::make_unique<engine::ar::InjectedCameraSource>(rt.clock());
        // The raw pointer is taken before the move, since the session owns the source afterwards.
        // It stays usable as long as the runtime keeps that service.
        camera = source.get();
        rt.AddService<engine::ar::FaceSession>(std::move(source));
        gallery = &rt.AddService<engine::ar::Gallery>(folder / "gallery");
        rt.AddService<engine::ar::ScreenRecorder>();
        rt.AddService<engine::EventSystem>(rt);
        rt.RegisterScene("StartUp_Scene", 0,
                         [](engine::Runtime& r) { r.CreateGameObject("GameMaster")->AddComponent<GameMaster>(); });
        rt.RegisterScene("Loading_Scene", 2, nullptr);
        rt.RegisterScene("FunZone_Scene", 6, BuildFunZoneScene);
        rt.RegisterTemplate("Mask", [](engine::Runtime& r) { return r.CreateGameObject("mask"); });
        rt.LoadScene("StartUp_Scene");
        Frames(2);
        master = GameMaster::instance;
        ASSERT_NE(master, nullptr);
        // Registered before the fun zone loads. Keys are the face name plus _MASK or _MASKICON,
        // and the icon's 64 bytes are 4 x 4 pixels of 4 bytes.
        for (const std::string& face : FunZoneFaces()) {
            master->loadedObjects[face + "_MASK"] = engine::Asset::Of<engine::ObjectTemplate>(
                "template", std::make_shared<const engine::ObjectTemplate>(engine::ObjectTemplate{"Mask", ""}));
            master->loadedObjects[face + "_MASKICON"] =
                engine::Asset::Of<engine::Texture>("texture", std::make_shared<const engine::Texture>(engine::Texture{
                                                                  face, 4, 4, std::vector<std::uint8_t>(64, 200)}));
        }
        room = engine::ar::GenerateBackground(3, kW, kH);
        // The face is drawn over the same room, centred at (320, 180), so the two pictures differ
        // only by the face.
        faceFrame = engine::ar::RenderFace(room, {kW / 2.f, kH / 2.f}, 70);
    }
    void TearDown() override {
        // Handlers and log pointer refer to this fixture, so they are taken out of the shared
        // center before it is destroyed.
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
        std::filesystem::remove_all(folder);
    }

    /// Enters the fun zone with a face in view, past its starting second.
    void Enter(bool withFace = true) {
        // The picture is pushed after the scene is loaded but before any frame runs, so the first
        // frames already have something to track. 70 frames are about 1.17 s.
        rt.LoadScene("FunZone_Scene");
        camera->Push(withFace ? faceFrame : room);
        Frames(70);
        // Looked up again on each entry, because loading the scene anew replaces the objects the
        // old pointers referred to.
        manager = rt.FindObjectOfType<FunzoneManager>();
        face = rt.FindObjectOfType<Object3D>();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(face, nullptr);
    }
    void Frames(int n, bool withFace = false) {
        for (int i = 0; i < n; ++i) {
            if (withFace) camera->Push(faceFrame);
            rt.Step(1.0 / 60);
        }
    }
    // Counts masks switched on, adding 1 for each and passing over empty slots. A result other
    // than 1 means masks overlap or none is chosen.
    int ShownMasks() const {
        int shown = 0;
        for (engine::GameObject* mask : manager->facesList)
            shown += mask && mask->activeSelf();
        return shown;
    }
    // Names come in the gallery's own order, which is oldest first for the photos here; the
    // gallery panel shows them the other way round.
    std::vector<std::string> Album() const {
        std::vector<std::string> names;
        for (const auto& item : gallery->List(FunzoneManager::kAlbum))
            names.push_back(item.name);
        return names;
    }

    void OnWindow(DvSender, const DvPayload& e) {
        if (const auto* w = e.GetRecord<InformationWindowData>()) windows.push_back(w->informationText);
    }
    void OnCurtain(DvSender, const DvPayload& e) { curtain.push_back(e.ValueOr<std::int32_t>(-1)); }
    // True arrives when the face is lost and false when it is found again, as the test on losing
    // the face pins down.
    void OnFace(DvSender, const DvPayload& e) { faceEvents.push_back(e.ValueOr<bool>(false)); }
    void OnPose(DvSender, const DvPayload& e) { poses.push_back(e.ValueOr<std::int32_t>(-1)); }

    std::filesystem::path folder;
    engine::Runtime rt;
    engine::Screen* screen = nullptr;
    engine::ar::InjectedCameraSource* camera = nullptr;
    engine::ar::Gallery* gallery = nullptr;
    GameMaster* master = nullptr;
    FunzoneManager* manager = nullptr;
    Object3D* face = nullptr;
    engine::ar::CameraFrame room, faceFrame;
    std::vector<std::string> windows;
    std::vector<int> curtain;
    std::vector<bool> faceEvents;
    std::vector<int> poses;
};

TEST_F(FunZone, DrawsTheUprightCameraPictureAcrossThePortraitScreenWithTheMaskCameraOverIt) {
    Enter();
    // The camera's picture is the preview surface, drawn by the main camera only.
    const engine::DrawSnapshot snapshot = engine::BuildDrawSnapshot(rt);
    // Fatal on purpose, as front() on an empty list would be undefined.
    ASSERT_EQ(snapshot.cameraPictures.size(), 1u);
    const engine::CameraPictureDraw& preview = snapshot.cameraPictures.front();
    EXPECT_EQ(preview.placement, engine::CameraBackground::Placement::Surface);
    ASSERT_NE(preview.picture, nullptr);
    EXPECT_EQ(preview.picture->width, kW);
    EXPECT_EQ(preview.picture->height, kH);
    // The pixels reach the draw list exactly as pushed, still 640 by 360.
    EXPECT_EQ(preview.picture->bgr, faceFrame.pixels);
    // A culling mask has one bit per layer: layer 5, say, is 1 << 5 = 32. The main camera must
    // have the preview's bit and the mask camera must not, or the picture would be drawn twice.
    const std::uint32_t bit = 1u << static_cast<unsigned>(preview.layer);
    EXPECT_NE(face->mainCamera->cullingMask & bit, 0u);
    EXPECT_EQ(face->ARCamera->cullingMask & bit, 0u);
    // Clearing depth alone keeps the colours the main camera drew, so the mask lands on top of the
    // picture.
    EXPECT_EQ(face->ARCamera->clearFlags, engine::CameraClearFlags::Depth);
    // The upright picture fills the portrait screen's width, and the mask camera covers just the picture.
    const float shownHeight = 2 * face->mainCamera->orthographicSize;
    // orthographicSize is half the visible height. For a 720 x 1280 screen to show a width of 640,
    // the height must be 640 * 1280 / 720, about 1137.8.
    EXPECT_NEAR(shownHeight * 720.0f / 1280.0f, float(kW), 0.5f);
    // Continuing those numbers, the mask camera takes 360 / 1137.8, about 0.316 of the screen
    // height, and starts at (1 - 0.316) / 2, about 0.342, which centres it.
    EXPECT_NEAR(face->ARCamera->rect.size.y, float(kH) / shownHeight, 1e-4f);
    EXPECT_NEAR(face->ARCamera->rect.min.y, (1 - face->ARCamera->rect.size.y) / 2, 1e-4f);
}

TEST_F(FunZone, StartsPortraitWithTheSafetyMessageAndTheFirstMaskOnTheTrackedHead) {
    Enter();
    EXPECT_EQ(screen->orientation(), engine::ScreenOrientation::Portrait);
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front(), FunzoneManager::kSafetyMessage);
    ASSERT_EQ(manager->facesList.size(), FunZoneFaces().size());
    // One page per face in the same order, so a page number can be used as an index into
    // facesList.
    EXPECT_EQ(manager->snapper->pageCount(), int(FunZoneFaces().size()));
    EXPECT_EQ(ShownMasks(), 1);
    EXPECT_TRUE(manager->facesList[0]->activeSelf());
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Canvas/Captured"));
    EXPECT_TRUE(engine::UIQuery::IsShown(rt, "Canvas/Capture"));
    // The preview set the cameras up and opened the curtain; the head sits in front of the camera.
    EXPECT_TRUE(face->initDone);
    EXPECT_GT(face->fovx, 0);
    // Searches for an opening instead of comparing the whole list, since other curtain values may
    // come before or after it.
    EXPECT_NE(std::find(curtain.begin(), curtain.end(), 1), curtain.end());
    EXPECT_TRUE(face->FaceFound());
    EXPECT_GT(face->anchor3D->transform().localPosition().z, 0);
    EXPECT_TRUE(faceEvents.empty()) << "nothing is posted before the first frame without a face";
}

TEST_F(FunZone, LosingTheFaceShowsTheGuideOnceAndFindingItHidesItAgain) {
    Enter();
    engine::GameObject* guide = &manager->frameAnim->gameObject();
    // The second round proves that finding the face re-arms the guide; a trigger that worked only
    // once would pass the first round.
    for (int i = 0; i < 2; ++i) {
        camera->Push(room);
        Frames(1);
        // A second picture without a face must not post again.
        camera->Push(room);
        Frames(1);
        EXPECT_TRUE(guide->activeSelf());
        EXPECT_FALSE(face->anchor3D->activeSelf());
        EXPECT_TRUE(manager->frameAnim->GetCurrentStateInfo().IsName("IntroFrame"));
        camera->Push(faceFrame);
        Frames(1);
        EXPECT_FALSE(guide->activeSelf());
        EXPECT_TRUE(face->anchor3D->activeSelf());
    }
    // Each round pushes two pictures without a face and one with it, so six pictures give only
    // four events: one per change.
    EXPECT_EQ(faceEvents, (std::vector<bool>{true, false, true, false}));
}

TEST_F(FunZone, EachIconPageShowsExactlyItsOwnMask) {
    Enter();
    // Goes forward and back, so masks left on by an earlier page would show up in the count. Page
    // 4 needs at least five faces.
    for (int page : {2, 4, 1}) {
        manager->snapper->GoToPage(page, false);
        Frames(1);
        EXPECT_EQ(ShownMasks(), 1);
        EXPECT_TRUE(manager->facesList[page]->activeSelf()) << "page " << page;
    }
}

TEST_F(FunZone, ATapTakesAPhotoThatIsSavedIntoTheAlbumWithoutReplacingTheLastOne) {
    Enter();
    for (int shot = 0; shot < 2; ++shot) {
        manager->StartPressButtonCapture();
        // 20 frames are a third of a second, still short enough to count as a tap and not as a
        // hold.
        Frames(20);
        manager->StartUpPressButtonCapture();
        // The controls are already hidden on release, one frame before the photo is checked.
        EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Canvas/Controls"));
        Frames(1);
        ASSERT_TRUE(engine::UIQuery::IsShown(rt, "Canvas/Captured/Photo"));
        // The photo has the camera picture's width, 640, not that of the 720-wide screen.
        EXPECT_EQ(manager->temp2D.width, kW);
        EXPECT_NE(master->GetLoadedObject(manager->PhotoKey()), nullptr);
        EXPECT_EQ(engine::UIQuery::Find<engine::UIImage>(rt, "Canvas/Captured/Photo")->sprite(), manager->PhotoKey());
        // A tap must leave no video behind; this is how the two kinds of capture are told apart.
        EXPECT_TRUE(manager->LastVideo().empty());
        manager->SavePicture();
        EXPECT_TRUE(engine::UIQuery::IsShown(rt, "Canvas/Capture"));
        EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Canvas/Captured"));
    }
    // The first name has no number and the second gets (1), so an existing file is kept.
    EXPECT_EQ(Album(), (std::vector<std::string>{"Vexor2_Screenshoot.png", "Vexor2_Screenshoot (1).png"}));
    // The photo holds the mask drawn over the face: it differs from the bare camera picture there.
    engine::ar::CameraFrame saved;
    std::string error;
    ASSERT_TRUE(engine::ar::ReadPicture(
        (folder / "gallery" / FunzoneManager::kAlbum / "Vexor2_Screenshoot.png").string(), saved, error))
        << error;
    // Being different from the bare picture is enough here; how the mask looks is not checked.
    EXPECT_NE(saved.pixels, faceFrame.pixels);
}

TEST_F(FunZone, RetakeDropsThePhotoWithoutSavingIt) {
    Enter();
    manager->StartPressButtonCapture();
    // Press and release within the same frame still count as a tap.
    manager->StartUpPressButtonCapture();
    Frames(1);
    ASSERT_TRUE(engine::UIQuery::IsShown(rt, "Canvas/Captured"));
    manager->RetakePicture();
    EXPECT_TRUE(engine::UIQuery::IsShown(rt, "Canvas/Controls"));
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Canvas/Captured"));
    EXPECT_TRUE(Album().empty());
}

TEST_F(FunZone, AHoldRecordsAVideoUntilReleaseOrSixteenSeconds) {
    struct Case {
        const char* name;
        int heldFrames;  // at 60 frames a second
        bool releasedByLimit;
    };
    // 18 * 60 = 1080 held frames are 18 s, two seconds over the limit of sixteen (960 frames),
    // while 180 frames stay well under it.
    for (const Case& c : {Case{"released after 3 s", 180, false}, Case{"held past the limit", 18 * 60, true}}) {
        SCOPED_TRACE(c.name);
        Enter();
        manager->StartPressButtonCapture();
        // A small camera picture now and then keeps the long recording cheap.
        const engine::ar::CameraFrame small = engine::ar::GenerateBackground(4, 160, 90);
        for (int i = 0; i < c.heldFrames; ++i) {
            // The small picture also goes in at i = 0, before the first held frame, so the
            // recording starts with it and not with the 640-wide face picture.
            if (i % 20 == 0) camera->Push(small);
            Frames(1);
        }
        // In the long case recording and press have both ended although the finger has not let go
        // yet; in the short case both are still on.
        EXPECT_EQ(manager->startRecordVideo, !c.releasedByLimit);
        EXPECT_EQ(manager->buttonPress, !c.releasedByLimit);
        // Released in both cases. After the limit this must not start a new capture.
        manager->StartUpPressButtonCapture();
        Frames(1);
        ASSERT_FALSE(manager->LastVideo().empty()) << "the video is in the album";
        EXPECT_TRUE(std::filesystem::exists(manager->LastVideo()));
        EXPECT_TRUE(engine::UIQuery::IsShown(rt, "Canvas/Captured"));
        // The preview shows the video's last picture; the release after the limit is not a tap for a photo.
        EXPECT_EQ(manager->temp2D.width, 160);
        EXPECT_EQ(engine::UIQuery::Find<engine::UIImage>(rt, "Canvas/Captured/Photo")->sprite(), manager->PhotoKey());
        EXPECT_FALSE(manager->startRecordVideo);
        // Retake only leaves the preview. The video is already in the album, which is why two
        // items are found after both rounds.
        manager->RetakePicture();
    }
    const auto items = gallery->List(FunzoneManager::kAlbum);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].video && items[1].video);
    engine::ar::CameraFrame first;
    std::string error;
    // 160 is the small picture's width, so the file can be read back and holds what the camera
    // delivered during the hold.
    EXPECT_TRUE(engine::ar::ReadVideoFirstFrame(items[1].path.string(), first, error)) << error;
    EXPECT_EQ(first.width, 160);
}

// Sends the touch through the event system at a screen position, so the button's wiring is covered
// too, where the other capture tests call the manager directly.
TEST_F(FunZone, TheFingerThatStartsARecordingEndsItWhenItLetsGo) {
    Enter();
    auto* pointer = rt.FindService<engine::EventSystem>();
    const engine::ScreenRect area = engine::UIQuery::Find<engine::UIRect>(rt, "Canvas/Capture")->Screen();
    // Half the size added to the lower corner gives the middle of the button.
    const engine::Vec2 centre = area.min + area.size * 0.5f;
    pointer->PointerDown(0, centre);
    // 150 frames are 2.5 s, long enough to turn the press into a recording.
    Frames(150);
    ASSERT_TRUE(manager->startRecordVideo);
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Canvas/Controls")) << "the other controls hide while recording";
    pointer->PointerUp(0, centre);
    Frames(2);
    EXPECT_FALSE(manager->startRecordVideo);
    EXPECT_FALSE(manager->LastVideo().empty());
    EXPECT_TRUE(engine::UIQuery::IsShown(rt, "Canvas/Captured/Retake"));
}

TEST_F(FunZone, TheGalleryListsTheAlbumNewestFirstAndShowsTheChosenPicture) {
    Enter();
    auto* view = rt.FindObjectOfType<FunzoneGalleryBehaviour>(true);
    ASSERT_NE(view, nullptr);
    view->Open();
    EXPECT_TRUE(view->Listed().empty());
    EXPECT_EQ(engine::UIQuery::PlainText(rt, "Canvas/GalleryPanel/Caption"), "Belum ada foto atau video");
    view->Close();
    for (int shot = 0; shot < 5; ++shot) {
        manager->StartPressButtonCapture();
        manager->StartUpPressButtonCapture();
        // The photo is taken during this frame, so saving without it would have nothing to store.
        Frames(1);
        manager->SavePicture();
    }
    view->Open();
    ASSERT_EQ(view->Listed().size(), 5u);
    // Five shots are named without a number and then (1) to (4), so the newest is (4).
    EXPECT_EQ(view->Listed().front(), "Vexor2_Screenshoot (4).png");
    EXPECT_EQ(engine::UIQuery::PlainText(rt, "Canvas/GalleryPanel/Item0/Label"), "Foto: Vexor2_Screenshoot (4).png");
    ASSERT_NE(master->GetLoadedObject(view->ShownKey()), nullptr);
    view->NextPage();
    // Five pictures with only one left on the second page: four fill the first.
    EXPECT_TRUE(engine::UIQuery::IsShown(rt, "Canvas/GalleryPanel/Item0"));
    EXPECT_FALSE(engine::UIQuery::IsShown(rt, "Canvas/GalleryPanel/Item1"));
    // The index counts within the visible page. Entry 0 of the second page is the fifth in the
    // list, the oldest photo.
    view->Choose(0);
    EXPECT_EQ(engine::UIQuery::PlainText(rt, "Canvas/GalleryPanel/Caption"), "Vexor2_Screenshoot.png");
}

TEST_F(FunZone, BackRestoresLandscapeAndLeavesThroughTheLoadingScene) {
    Enter();
    engine::UIQuery::Press(rt, "Canvas/Controls/Kembali");
    Frames(2);
    EXPECT_EQ(poses, (std::vector<int>{0}));
    EXPECT_EQ(curtain.back(), 0);
    EXPECT_EQ(master->nextSceneName, "MainMenu_Scene");
    // Two frames after the press the screen must still be upright; it turns only once the curtain
    // has had its time, so the player does not see the scene rotate.
    EXPECT_EQ(screen->orientation(), engine::ScreenOrientation::Portrait);
    // With the two frames before, 47 frames have passed, about 0.78 s.
    Frames(45);
    EXPECT_EQ(screen->orientation(), engine::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(rt.activeScene().name, "Loading_Scene");
}

TEST_F(FunZone, WithoutAFrontCameraTheSceneStillOpensWithoutAMask) {
    // A second runtime without a face session, gallery or game master. The fixture's observers
    // still hear it because the notification center is shared.
    engine::Runtime bare;
    DvNotificationCenter::instance().SetLog(&bare.log());
    bare.AddService<engine::Screen>();
    bare.RegisterScene("FunZone_Scene", 6, BuildFunZoneScene);
    bare.LoadScene("FunZone_Scene");
    for (int i = 0; i < 70; ++i)
        bare.Step(1.0 / 60);
    EXPECT_TRUE(bare.log().Contains("Failed to initialize tracker."));
    EXPECT_FALSE(bare.FindObjectOfType<Object3D>()->initDone);
    // The curtain opens even though the tracker failed; otherwise the player would be stuck behind
    // it.
    EXPECT_NE(std::find(curtain.begin(), curtain.end(), 1), curtain.end());
    // The center must stop pointing at this log before the local runtime is destroyed at the end
    // of the test.
    DvNotificationCenter::instance().SetLog(&rt.log());
}

}  // namespace
}  // namespace vexor::testing
