/*
 * Builds the chain-reaction puzzle scene entirely in code: camera, effects, board, tray, puzzles
 * and HUD. The world half comes from the loaded puzzle set, whose nodes, tray slots, fixed ends
 * and loose pieces become objects with sprites and, the slots aside, trigger boxes. The small
 * helpers each dress one object, and `Layout` combines them into a complete puzzle that starts
 * hidden. The drag-and-drop manager ties it together: it is handed the nodes, slots, puzzles,
 * sounds, touch pointer and HUD groups. Creation order matters on the canvas, where later elements
 * lie above earlier ones.
 */
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/core/information_window_behaviour.h"
#include "game/gym/chain_puzzle_set.h"
#include "game/gym/drag_and_drop.h"
#include "game/gym/info_text_panel.h"
#include "game/gym/picese_script.h"
#include "game/gym/puzzle_behaviour.h"
#include "game/gym/puzzle_pointer.h"
#include "game/gym/script_cable.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/scenes/gym_scene_parts.h"
#include "game/scenes/gym_scenes.h"

namespace vexor {

namespace {
/// The board's scale: the camera shows 12.8 units from the bottom of the portrait screen to its top, a unit a
/// hundred screen units, so the nodes one unit apart sit a piece's width apart.
constexpr float kViewHalfHeight = 6.4f;
// Side of a node's trigger. With a piece's box of 0.9, the two overlap while their centres are
// less than 0.25 + 0.45 = 0.7 apart on both axes, so a piece halfway between two nodes (0.5 from
// each) touches both.
constexpr float kNodeSize = 0.5f;
// Kept below the node spacing of 1, so pieces on neighbouring nodes leave a gap of 0.1 and their
// boxes do not overlap.
constexpr float kPieceSize = 0.9f;
constexpr float kCableSize = 0.8f;
constexpr float kFixedCableSize = 0.4f;

// A higher `order` draws on top. The scene uses -3 for the board, -2 for nodes and tray slots, 0
// for pieces with their cables and 1 for the fixed ends.
engine::SpriteRenderer* Sprite(engine::GameObject* object, const std::string& key, int order) {
    auto* sprite = object->AddComponent<engine::SpriteRenderer>();
    sprite->spriteKey = key;
    sprite->sortingOrder = order;
    return sprite;
}

// A square trigger: it reports overlaps but does not push other bodies away, so pieces can be
// dragged across nodes and each other.
engine::BoxCollider2D* Trigger(engine::GameObject* object, float size) {
    auto* box = object->AddComponent<engine::BoxCollider2D>();
    box->SetSize({size, size});
    box->SetIsTrigger(true);
    return box;
}

// Turns `object` itself into a cable by overwriting its tag and layer, so it must not be called on
// an object that needs its own, such as a loose piece. `isConnected` keeps its default unless the
// caller sets it.
ScriptCable* Cable(engine::GameObject* object, CableType type, const CableSides& sides, float size) {
    object->SetTag(ScriptCable::kCableTriggerTag);
    object->SetLayer(ScriptCable::kCableTriggerLayer);
    Trigger(object, size);
    auto* cable = object->AddComponent<ScriptCable>();
    cable->cableType = type;
    cable->left = sides.left;
    cable->right = sides.right;
    cable->up = sides.up;
    cable->down = sides.down;
    return cable;
}

/// A fixed piece: the start (whose cable begins connected: the charge comes from it) or the end.
engine::GameObject* FixedPiece(engine::Runtime& rt, engine::GameObject* layout, const char* name,
                               const ChainPuzzleSet::Fixed& fixed, CableType type) {
    engine::GameObject* object = rt.CreateGameObject(name, layout);
    object->transform().SetLocalPosition({fixed.position.x, fixed.position.y, 0});
    Sprite(object, type == CableType::Start ? "CHAIN_START" : "CHAIN_END", 1);
    ScriptCable* cable = Cable(object, type, fixed.sides, kFixedCableSize);
    cable->isConnected = type == CableType::Start;
    return object;
}

// Builds one puzzle and returns it inactive. The loose pieces get no position here: they all lie
// at the layout's origin until other code places them.
PuzzleBehaviour* Layout(engine::Runtime& rt, engine::GameObject* parent, const ChainPuzzleSet::Puzzle& puzzle) {
    engine::GameObject* object = rt.CreateGameObject(puzzle.name, parent);
    auto* layout = object->AddComponent<PuzzleBehaviour>();
    layout->startPoint = FixedPiece(rt, object, "StartPoint", puzzle.start, CableType::Start);
    layout->endPoint = FixedPiece(rt, object, "EndPoint", puzzle.end, CableType::End);
    for (std::size_t i = 0; i < puzzle.pieces.size(); ++i) {
        const auto& content = puzzle.pieces[i];
        // The name is the piece's index in the puzzle data, which is also its index in
        // `puzzlePiece`.
        engine::GameObject* pieceObject = rt.CreateGameObject(std::to_string(i), object);
        pieceObject->SetTag(piceseScript::kPieceTag);
        pieceObject->SetLayer(piceseScript::kPuzzleLayer);
        // A body without gravity, so that its trigger area meets the static nodes; the drag moves it.
        auto* body = pieceObject->AddComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0);
        // The cable's open sides are stored as left, right, up and down, so a body that turned
        // would no longer match them.
        body->SetFreezeRotation(true);
        Trigger(pieceObject, kPieceSize);
        auto* piece = pieceObject->AddComponent<piceseScript>();
        piece->sorting = Sprite(pieceObject, "CHAIN_PIECE", 0);
        // The cable needs a child object because an object has one tag and one layer, and the
        // piece already uses its own for dragging.
        engine::GameObject* cableObject = rt.CreateGameObject("Cable", pieceObject);
        piece->cableGlow = Sprite(cableObject, content.sprite, 0);
        Cable(cableObject, CableType::Normal, content.sides, kCableSize);
        layout->puzzlePiece.push_back(piece);
    }
    object->SetActive(false);
    return layout;
}

// Each sound gets a root object of its own, since it is looked up by that object's name. The clip
// is only assigned here, not played.
engine::AudioSource* Sound(engine::Runtime& rt, const char* name, const char* clip) {
    auto* source = rt.CreateGameObject(name)->AddComponent<engine::AudioSource>();
    source->SetClip(gym_ui::LoadedClip(rt, clip));
    return source;
}
}  // namespace

void BuildChainReactionScene(engine::Runtime& runtime) {
    using gym_ui::Button;
    using gym_ui::Label;
    using gym_ui::Node;
    runtime.Build([&] {
        const ChainPuzzleSet puzzles = LoadedChainPuzzles(runtime);

        engine::GameObject* cameraObject = runtime.CreateGameObject("Main Camera");
        cameraObject->transform().SetLocalPosition({0, 0, -10});
        auto* camera = cameraObject->AddComponent<engine::Camera>();
        camera->projection = engine::CameraProjection::Orthographic;
        camera->orthographicSize = kViewHalfHeight;
        camera->backgroundColor = {0.10f, 0.14f, 0.30f, 1};

        // The effects and sounds the pieces find by name when they are made.
        for (const char* name : {"PlacePipeEffect", "FailPipeEffect"})
            runtime.CreateGameObject(name)->AddComponent<engine::ParticleSystem>();
        Sound(runtime, "PlacePipeSound", "gym_cheer");
        Sound(runtime, "FailPipeSound", "gym_end");

        engine::GameObject* board = runtime.CreateGameObject("Board");
        Sprite(board, "CHAIN_BOARD", -3)->color = {0.85f, 0.90f, 1.0f, 1};
        board->transform().SetLocalPosition({0, 2.0f, 1});
        std::vector<engine::GameObject*> nodes;
        for (const auto& n : puzzles.nodes) {
            engine::GameObject* node = runtime.CreateGameObject(n.id, board);
            // World position, unlike the board's local one: the board's offset of (0, 2, 1) does
            // not shift its nodes. A node listed at (1, 3) stands at (1, 3, 0), although its local
            // position becomes (1, 1, -1).
            node->transform().SetPosition({n.position.x, n.position.y, 0});
            node->SetTag(piceseScript::kNodeTag);
            Sprite(node, "CHAIN_NODE", -2);
            Trigger(node, kNodeSize);
            nodes.push_back(node);
        }
        engine::GameObject* tray = runtime.CreateGameObject("Tray");
        std::vector<engine::GameObject*> slots;
        // Slots get a sprite and a position but no collider, so triggers do not notice them; the
        // manager knows them through the list.
        for (std::size_t i = 0; i < puzzles.tray.size(); ++i) {
            engine::GameObject* slot = runtime.CreateGameObject("Slot" + std::to_string(i), tray);
            slot->transform().SetPosition({puzzles.tray[i].x, puzzles.tray[i].y, 0});
            Sprite(slot, "CHAIN_TRAY_SLOT", -2);
            slots.push_back(slot);
        }
        engine::GameObject* layouts = runtime.CreateGameObject("Puzzles");

        engine::GameObject* managerObject = runtime.CreateGameObject("DragAndDrop");
        auto* manager = managerObject->AddComponent<DragAndDrop_>();
        manager->puzzleNodes = nodes;
        manager->puzzleContainerBox = slots;
        // Must be the same layer constant that `Layout` puts on the pieces; the cables carry a
        // separate one.
        manager->puzzleLayer = engine::LayerBit(piceseScript::kPuzzleLayer);
        for (const auto& puzzle : puzzles.puzzles)
            manager->puzzleType.push_back(Layout(runtime, layouts, puzzle));
        manager->SFXPlayer = runtime.CreateGameObject("SFX", managerObject)->AddComponent<engine::AudioSource>();
        // The clips are told apart by position alone: 0 is the tick, 1 the end sound.
        manager->SFXClips = {gym_ui::LoadedClip(runtime, "gym_tick"), gym_ui::LoadedClip(runtime, "gym_end")};

        engine::GameObject* canvas = gym_ui::Canvas(runtime, gym_ui::kPortrait);
        // The touch surface first, so that every HUD element lies above it.
        auto* pointer = Node(runtime, canvas, "TouchArea", {}, gym_ui::kPortrait)->AddComponent<PuzzlePointer>();
        pointer->camera = camera;
        manager->pointer = pointer;
        // Centred at 580 and 120 high, the bar covers 520 to 640, the top edge of the screen. On
        // the board's scale that is 5.2 to 6.4 units, so anything placed higher than 5.2 lies
        // behind it.
        engine::GameObject* top = Node(runtime, canvas, "TopBar", {0, 580}, {720, 120});
        top->AddComponent<engine::UIImage>()->SetColor({0.09f, 0.12f, 0.34f, 0.85f});
        Label(runtime, top, "Title", "CHAIN REACTION", {-150, 0}, {380, 80});
        manager->timerUI = Label(runtime, top, "Timer", "01:00", {150, 0}, {180, 80});
        manager->infoTextPanel = gym_ui::BuildInfoTextPanel(runtime, canvas, "InfoPanel", {0, -20});
        // The same label as the panel's own text, not a second one: a change through either
        // pointer shows in both.
        manager->infoText = manager->infoTextPanel->text;
        Label(runtime, canvas, "Hint", "Susun kabel, lalu miringkan HP-mu!", {0, 440}, {660, 60});
        manager->startButton = Node(runtime, canvas, "StartGroup", {0, -560}, {720, 140});
        Button(runtime, manager->startButton, "Start", "MULAI", UIButtonID::GAMEPARAM_SELECT, 0, {160, 0});
        manager->resetButton = Node(runtime, canvas, "ResetGroup", {0, -560}, {720, 140});
        Button(runtime, manager->resetButton, "Reset", "ULANGI", UIButtonID::GAMEPARAM_SELECT, 1, {-160, 0});
        // All three groups share one place. Start and Reset sit 160 to either side and can show
        // together, while End is in the middle. Start and End also carry the same button ID and
        // number 0 (Reset has 1), so those values alone cannot tell them apart.
        manager->backToMainMenuButton = Node(runtime, canvas, "EndGroup", {0, -560}, {720, 140});
        Button(runtime, manager->backToMainMenuButton, "End", "SELESAI", UIButtonID::GAMEPARAM_SELECT, 0, {});
        for (engine::GameObject* group : {manager->startButton, manager->resetButton, manager->backToMainMenuButton})
            group->SetActive(false);
        // Built after the HUD so that they lie above it; the information window comes last and so
        // lies above the rest.
        gym_ui::BuildResultWindow(runtime, canvas);
        gym_ui::BuildPause(runtime, canvas, {300, 580}, gym_ui::kPortrait);
        ChangeSceneClosureBehaviour::Build(runtime, canvas);
        InformationWindowBehaviour::Build(runtime, canvas);
        return canvas;
    });
}

}  // namespace vexor
