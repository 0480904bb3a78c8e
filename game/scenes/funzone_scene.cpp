/*
 * Assembles the fun zone's objects in one build callback: the cameras and face tracker first, then
 * the canvas with its panels, then the shared curtain and message window. The order follows the
 * pointers: the tracker and head anchor exist before the manager that refers to them, and the
 * manager and gallery before the buttons that call them. Once built, the code here acts just
 * through button listeners, which call the manager or the gallery or post a notification. The
 * manager also receives lists of the objects tied to each stage of a capture.
 */
#include "game/scenes/funzone_scene.h"

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/ar/funzone_gallery_behaviour.h"
#include "game/ar/funzone_manager.h"
#include "game/ar/object_3d.h"
#include "game/core/debug_game_master.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/information_window_behaviour.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/scenes/gym_scene_parts.h"
#include "game/scenes/scene_style.h"

namespace vexor {
namespace {

using engine::GameObject;
using engine::Vec2;
using gym_ui::Label;
using gym_ui::Node;

/// The face guide pulses while no face is seen; "IntroFrame" plays its appearing from the start.
constexpr const char* kFaceGuideController = R"({
  "clips": [{"name": "intro", "length": 0.6}, {"name": "pulse", "length": 1.2, "loop": true}],
  "states": [{"name": "IntroFrame", "clip": "intro"}, {"name": "Pulse", "clip": "pulse"}],
  "transitions": [{"from": "IntroFrame", "to": "Pulse", "exitTime": 1}]
})";

/// The layer of the camera preview surface.
constexpr int kPreviewLayer = 8;

// Makes a button from an image, a click listener and a caption as large as the button itself. The
// styling comes last because it works on the finished object, with its image and its "Label" child
// in place. The callback is moved into the listener list, so the caller's lambda must hold by
// value whatever it needs later.
GameObject* PlainButton(engine::Runtime& rt, GameObject* parent, const std::string& name, const std::string& caption,
                        Vec2 position, Vec2 size, engine::Color face, std::function<void()> onClick) {
    GameObject* object = Node(rt, parent, name, position, size);
    object->AddComponent<engine::UIImage>();
    object->AddComponent<engine::UIButton>()->onClick.AddListener(std::move(onClick));
    Label(rt, object, "Label", caption, {}, size);
    style::Button(object, face, 28, style::kInk);
    return object;
}

}  // namespace

// The list is built on the first call and the same object is returned from then on, so a caller
// may keep the reference.
const std::vector<std::string>& FunZoneFaces() {
    static const std::vector<std::string> faces = {"VXR_UNIT_A", "VXR_UNIT_B", "VXR_BLAZE", "BOS_KRAGG", "CHR_SARI"};
    return faces;
}

void BuildFunZoneScene(engine::Runtime& runtime) {
    runtime.Build([&] {
        runtime.CreateGameObject("SceneStartUp")->AddComponent<DebugGameMaster>();

        // The preview is drawn by an orthographic camera; the masks by a perspective one fitted to the preview.
        auto* mainCamera = runtime.CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
        mainCamera->projection = engine::CameraProjection::Orthographic;
        auto* arCamera = runtime.CreateGameObject("ARCamera")->AddComponent<engine::Camera>();
        // The main camera keeps its default depth, and this one is set to 1 to order the two. It
        // clears depth alone, which leaves the preview's colours in place behind the masks.
        arCamera->depth = 1;
        // The masks are drawn over the preview, which only the main camera shows.
        arCamera->clearFlags = engine::CameraClearFlags::Depth;
        // Clears bit 8 (0x100) and leaves the other layers visible. Without this the mask camera
        // would draw the preview surface a second time, in perspective.
        arCamera->cullingMask &= ~(1u << kPreviewLayer);
        GameObject* trackerRoot = runtime.CreateGameObject("FaceTracker");
        GameObject* previewObject = runtime.CreateGameObject("Preview", trackerRoot);
        previewObject->SetLayer(kPreviewLayer);
        auto* face = previewObject->AddComponent<Object3D>();
        face->mainCamera = mainCamera;
        face->ARCamera = arCamera;
        face->anchor2D = runtime.CreateGameObject("Anchor2D");
        face->anchor3D = runtime.CreateGameObject("Anchor3D");
        // The masks' container hangs under the 3D anchor, so it follows whatever movement the
        // tracker gives that anchor.
        GameObject* head = runtime.CreateGameObject("Head", face->anchor3D);

        GameObject* canvas = runtime.CreateGameObject("Canvas");
        auto* canvasRect = canvas->AddComponent<engine::UIRect>();
        canvasRect->SetSizeDelta(gym_ui::kPortrait);
        // The canvas covers the upright screen from its lower-left corner.
        canvasRect->SetPivot({0, 0});
        auto* manager = runtime.CreateGameObject("FunzoneManager")->AddComponent<FunzoneManager>();
        // A mask and its id share an index in the manager's lists, so the order of the ids must
        // stay in step with the order of the masks.
        manager->faceCID = FunZoneFaces();
        manager->headContainer = head;
        manager->faceTracker = face;
        manager->uiSpriteButton = {"FUNZONE_CAPTURE", "FUNZONE_CAPTURE_HOLD"};

        GameObject* guide = Node(runtime, canvas, "FaceGuide", {0, 100}, {520, 680});
        guide->AddComponent<engine::UIImage>()->SetSprite("FUNZONE_FACE_GUIDE");
        std::string error;
        // When the controller can't be read, the error is logged and the guide stays a still
        // image: no animator is added and `frameAnim` is not assigned here.
        if (auto controller = engine::LoadAnimatorController(kFaceGuideController, &error))
            manager->frameAnim = guide->AddComponent<engine::Animator>(controller);
        else
            runtime.log().Error("fun zone: face guide animation: " + error);
        guide->SetActive(false);

        GameObject* controls = Node(runtime, canvas, "Controls", {}, gym_ui::kPortrait);
        GameObject* masks = Node(runtime, controls, "Masks", {0, -330}, {480, 150});
        auto* snapper = masks->AddComponent<engine::PageSnapper>();
        // One page is as long as the content node is wide, 160 units, so a swipe of one page moves
        // by one icon.
        snapper->pageLength = 160;
        snapper->content = Node(runtime, masks, "Content", {}, {160, 150});
        manager->iconContainer = snapper->content;
        manager->snapper = snapper;
        // Both arrows get empty listeners because they have no action of their own here; the
        // snapper receives the buttons themselves.
        snapper->previousButton =
            PlainButton(runtime, controls, "Previous", "<", {-300, -330}, {90, 120}, style::kSun, [] {
            })->GetComponent<engine::UIButton>();
        snapper->nextButton = PlainButton(runtime, controls, "Next", ">", {300, -330}, {90, 120}, style::kSun, [] {
                              })->GetComponent<engine::UIButton>();
        // The capture button stays while the other controls hide for a capture: the finger holding it must be able
        // to let go.
        GameObject* capture = Node(runtime, canvas, "Capture", {0, -520}, {180, 180});
        manager->buttonImage = capture->AddComponent<engine::UIImage>();
        capture->AddComponent<FunzoneCaptureButton>()->manager = manager;
        // The button doesn't load a scene itself. It posts the back notification with no payload,
        // and leaving is up to whoever observes it.
        PlainButton(runtime, controls, "Kembali", "Kembali", {-250, 580}, {180, 80}, style::kBerry, [] {
            DvNotificationCenter::instance().PostNotification(DvMessageCenter::UIBUTTON_BACK_BUTTON, nullptr);
        });
        // Hiding this one parent also hides its children: the icons, both arrows, the back button
        // and the gallery button.
        manager->disableWhenCapture = {controls};

        GameObject* captured = Node(runtime, canvas, "Captured", {}, gym_ui::kPortrait);
        style::Paint(captured, style::kNight);
        GameObject* photo = Node(runtime, captured, "Photo", {0, 80}, {640, 960});
        photo->AddComponent<engine::UIImage>();
        // The listener captures the pointer by value, since the local variable is gone by the time
        // the button is pressed.
        GameObject* save = PlainButton(runtime, captured, "Save", "Simpan", {-160, -540}, {260, 96}, style::kLeaf,
                                       [manager] { manager->SavePicture(); });
        GameObject* retake = PlainButton(runtime, captured, "Retake", "Ulangi", {160, -540}, {260, 96}, style::kSun,
                                         [manager] { manager->RetakePicture(); });
        // The second entry holds the preview picture.
        manager->enableWhenCaptured = {captured, photo, save, retake};
        captured->SetActive(false);

        GameObject* galleryPanel = Node(runtime, canvas, "GalleryPanel", {}, gym_ui::kPortrait);
        style::Paint(galleryPanel, style::kNight);
        auto* gallery = galleryPanel->AddComponent<FunzoneGalleryBehaviour>();
        // The gallery component sits on the very panel it is given, and that panel starts
        // inactive.
        gallery->panel = galleryPanel;
        galleryPanel->SetActive(false);
        Label(runtime, galleryPanel, "Title", "Galeri", {0, 580}, {400, 80});
        style::Type(galleryPanel->FindChild("Title"), 40, style::kSun);
        gallery->preview =
            Node(runtime, galleryPanel, "Picture", {0, 170}, {540, 720})->AddComponent<engine::UIImage>();
        gallery->caption = Label(runtime, galleryPanel, "Caption", "", {0, -220}, {640, 60});
        style::Type(galleryPanel->FindChild("Caption"), 26, engine::Color::White());
        // Four rows are placed 70 units apart, at -300, -370, -440 and -510; at 60 units high they
        // leave gaps of 10. Each listener holds its own copy of `i`, so a tap passes the index of
        // its row, whatever item the current page shows there.
        for (int i = 0; i < 4; ++i) {
            gallery->items.push_back(PlainButton(runtime, galleryPanel, "Item" + std::to_string(i), "",
                                                 {0, -300.f - 70.f * float(i)}, {560, 60}, style::kPanel,
                                                 [gallery, i] { gallery->Choose(i); }));
        }
        // The height of -405 is the middle of the four rows, halfway between -300 and -510, so the
        // page arrows stand centred beside the list.
        PlainButton(runtime, galleryPanel, "Previous", "<", {-320, -405}, {60, 120}, style::kSun,
                    [gallery] { gallery->PreviousPage(); });
        PlainButton(runtime, galleryPanel, "Next", ">", {320, -405}, {60, 120}, style::kSun,
                    [gallery] { gallery->NextPage(); });
        PlainButton(runtime, galleryPanel, "Close", "Tutup", {0, -590}, {260, 80}, style::kBerry,
                    [gallery] { gallery->Close(); });
        // This button belongs to the controls but is added here because its listener needs the
        // gallery component created above.
        PlainButton(runtime, controls, "Gallery", "Galeri", {250, -520}, {180, 96}, style::kPanel,
                    [gallery] { gallery->Open(); });

        ChangeSceneClosureBehaviour::Build(runtime, canvas);
        InformationWindowBehaviour::Build(runtime, canvas);
        // The shared window is laid out for landscape; here it fits the portrait screen.
        if (GameObject* window = canvas->Find("InformationWindow/Window")) {
            // A width of 680 leaves 20 units on each side of the 720-unit screen. The close
            // button's centre at (310, 290) puts it in the upper right corner of the 680 by 640
            // window.
            style::Place(window, {0, 0}, {680, 640});
            style::Place(window->FindChild("Text"), {0, 40}, {620, 520});
            style::Type(window->FindChild("Text"), 22, style::kInk);
            style::Place(window->FindChild("Close"), {310, 290}, {64, 64});
        }
        return canvas;
    });
}

}  // namespace vexor
