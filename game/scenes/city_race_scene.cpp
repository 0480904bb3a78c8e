/*
 * Builds the kart race scene as a tree of objects and wires its parts together through plain
 * pointers. The HUD row and toast templates are registered first, because the build itself
 * instantiates one. Inside the build, the world and the managers come before the HUD, the
 * countdown and the end panels, since these store pointers to the recorder, the clock and the flow
 * manager. Helpers fill in the recorder's and flow manager's fields as they create each widget, so
 * some later lines depend on a helper having run. Panels that belong to a later stage of the race
 * start inactive.
 */
#include "game/scenes/city_race_scene.h"

#include <string>
#include <tuple>

#include "engine/animation/animation_library.h"
#include "engine/animation/timeline_player.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/information_window_behaviour.h"
#include "game/input/virtual_joystick.h"
#include "game/loading/change_scene_closure_behaviour.h"
#include "game/menu/select_car_behaviour.h"
#include "game/racing/game_flow_manager.h"
#include "game/racing/game_recorder_racing.h"
#include "game/racing/objective.h"
#include "game/racing/objective_hud.h"
#include "game/racing/race_track_parts.h"
#include "game/racing/time_display.h"
#include "game/racing/time_manager.h"
#include "game/scenes/gym_scene_parts.h"
#include "game/scenes/scene_style.h"

namespace vexor {

namespace {

using engine::Vec2;
using gym_ui::Label;
using gym_ui::Node;

/// Three laps with a generous limit; the milk is a bonus objective.
constexpr int kLaps = 3;
constexpr int kTimeLimitSeconds = 240;
// Shared by the tracks of both experience bars and by the result stars, which all start in this
// colour.
constexpr engine::Color kDim{0.25f, 0.25f, 0.3f, 1};

// Creates the label through gym_ui and then styles the object it sits on. The returned pointer is
// what callers store in the managers' fields; purely decorative texts drop it.
engine::UIText* Text(engine::Runtime& rt, engine::GameObject* parent, const std::string& name, const std::string& text,
                     Vec2 position, Vec2 size, float fontSize, engine::Color colour = engine::Color::White(),
                     engine::TextAlignment alignment = engine::TextAlignment::MiddleCenter) {
    engine::UIText* label = Label(rt, parent, name, text, position, size);
    style::Type(&label->gameObject(), fontSize, colour, alignment);
    return label;
}

// The factories capture nothing and build with the runtime they are handed, so they hold no
// reference to this function's locals and can be run long after it returns.
void RegisterHudTemplates(engine::Runtime& rt) {
    // The check lets the scene be built again in the same runtime without registering twice. It
    // also means an earlier template of the same name stays in force, and it must then carry the
    // UIRect and TimeDisplayItem that the scene builder reads from the instance.
    if (!rt.HasTemplate("TimeDisplayItem"))
        rt.RegisterTemplate("TimeDisplayItem", [](engine::Runtime& r) {
            engine::GameObject* item = r.CreateGameObject("Lap");
            // As wide as the LapTimes panel that holds the rows. Title and time are aligned to
            // opposite edges, so a time of varying length grows towards the middle.
            item->AddComponent<engine::UIRect>()->SetSizeDelta({260, 34});
            auto* line = item->AddComponent<TimeDisplayItem>();
            line->title =
                Text(r, item, "Title", "", {-60, 0}, {130, 34}, 22, style::kPanel, engine::TextAlignment::MiddleLeft);
            line->display = Text(r, item, "Time", "", {70, 0}, {120, 34}, 22, engine::Color::White(),
                                 engine::TextAlignment::MiddleRight);
            return item;
        });
    if (!rt.HasTemplate("ObjectiveToast"))
        rt.RegisterTemplate("ObjectiveToast", [](engine::Runtime& r) {
            engine::GameObject* entry = r.CreateGameObject("Objective");
            entry->AddComponent<engine::UIRect>()->SetSizeDelta({380, 60});
            style::Paint(entry, style::kShade);
            auto* toast = entry->AddComponent<ObjectiveToast>();
            // The group sits on the toast's root object, next to the component that keeps the
            // pointer, so it covers the title, subtitle and counter together.
            toast->canvasGroup = entry->AddComponent<engine::CanvasGroup>();
            toast->titleText =
                Text(r, entry, "Title", "", {-40, 10}, {280, 30}, 20, style::kSun, engine::TextAlignment::MiddleLeft);
            // The description hangs under an area of its own, and the toast knows both, so the
            // whole subtitle can be switched as one while the title and counter stay.
            toast->subTitleArea = Node(r, entry, "Subtitle", {-40, -16}, {280, 24});
            toast->descriptionText = Text(r, toast->subTitleArea, "Description", "", {}, {280, 24}, 16, style::kPanel,
                                          engine::TextAlignment::MiddleLeft);
            toast->counterText = Text(r, entry, "Counter", "", {140, 0}, {100, 50}, 24, engine::Color::White(),
                                      engine::TextAlignment::MiddleRight);
            return entry;
        });
    if (!rt.HasTemplate("NotificationToast"))
        rt.RegisterTemplate("NotificationToast", [](engine::Runtime& r) {
            engine::GameObject* line = r.CreateGameObject("Notification");
            line->AddComponent<engine::UIRect>()->SetSizeDelta({600, 50});
            auto* toast = line->AddComponent<NotificationToast>();
            toast->canvasGroup = line->AddComponent<engine::CanvasGroup>();
            toast->textContent = Text(r, line, "Text", "", {}, {600, 50}, 30, style::kSun);
            return line;
        });
}

/// The pedals and the steering stick, fed by touches (and, on the desktop, the arrow keys through the kart's
/// keyboard input).
void BuildControls(engine::Runtime& rt, engine::GameObject* hud, GameRecorderRacing* recorder) {
    engine::GameObject* steer = Node(rt, hud, "Steer", {-470, -230}, {260, 180});
    style::Paint(steer, style::kShade);
    auto* stick = steer->AddComponent<VirtualJoystick>();
    // The pad's own rectangle is the container and the knob is its child, so the knob's position
    // is relative to the pad.
    stick->container = steer->GetComponent<engine::UIRect>();
    engine::GameObject* knob = Node(rt, steer, "Knob", {}, {90, 90});
    style::Paint(knob, style::kPanel);
    stick->joystick = knob->GetComponent<engine::UIRect>();
    // Half the pad is 130 by 90 units, so a distance of 80 stays inside it on both axes. Check
    // this value again when the pad is resized.
    stick->joystickVirtualDistance = 80;
    Text(rt, steer, "Hint", "SETIR", {0, 110}, {200, 30}, 20, style::kPanel);

    // The name serves twice: as the object's name and as the tail of the sprite key, so "Gas"
    // gives "pedal_Gas". Renaming a pedal therefore also changes which sprite is asked for.
    const struct {
        const char* name;
        const char* caption;
        Vec2 position;
        engine::Color face;
        bool brake;
    } pedals[] = {{"Gas", "GAS", {530, -220}, style::kLeaf, false}, {"Brake", "REM", {370, -250}, style::kBerry, true}};
    for (const auto& p : pedals) {
        engine::GameObject* pedal = Node(rt, hud, p.name, p.position, {140, 140});
        // The image pointer is kept because the pedal button needs it as well as the recorder.
        auto* image = pedal->AddComponent<engine::UIImage>();
        image->SetColor(p.face);
        image->SetSprite(std::string("pedal_") + p.name);
        auto* button = pedal->AddComponent<RacePedalButton>();
        button->recorder = recorder;
        button->image = image;
        button->brake = p.brake;
        Text(rt, pedal, "Label", p.caption, {}, {140, 60}, 32, style::kInk);
    }
    // The pressed sprites are listed in the order of the pedal table, gas first and brake second.
    // Keep both lists in step when a pedal is added, moved or renamed.
    recorder->buttonSprite = {"pedal_Gas_pressed", "pedal_Brake_pressed"};
}

/// The result panel: the robot, its rank, time, calories, score, level, experience and stars, and the end button.
void BuildResult(engine::Runtime& rt, engine::GameObject* canvas, GameRecorderRacing* recorder) {
    // Besides creating the panel, this fills the recorder's result fields, so the recorder has to
    // exist already and anything that reads those fields must come after this call.
    engine::GameObject* panel = Node(rt, canvas, "Result", {0, 10}, {760, 560});
    style::Paint(panel, style::kPanel);
    recorder->parentScore = panel;
    Text(rt, panel, "Title", "HASIL BALAPAN", {0, 240}, {600, 60}, 40, style::kInk);
    engine::GameObject* portrait = Node(rt, panel, "Robot", {-230, 60}, {240, 300});
    recorder->r_image = portrait->AddComponent<engine::UIImage>();
    engine::GameObject* rank = Node(rt, panel, "Rank", {-230, -150}, {240, 90});
    // The number is right-aligned and the suffix left-aligned so that they meet: the number's box
    // ends at -20 + 45 = 25 and the suffix's box starts at 55 - 30 = 25. Moving or resizing one
    // box means adjusting the other.
    recorder->rank_ui =
        Text(rt, rank, "Number", "0", {-20, 0}, {90, 90}, 72, style::kBerry, engine::TextAlignment::MiddleRight);
    recorder->rank_uiST =
        Text(rt, rank, "Suffix", "st", {55, 10}, {60, 50}, 32, style::kBerry, engine::TextAlignment::MiddleLeft);
    // Each row carries the address of the recorder field that is to receive its value label, so
    // the loop can store the new text straight into it. Rows are 50 apart and 44 high, which
    // leaves a gap of 6.
    const struct {
        const char* name;
        const char* caption;
        float y;
        engine::UIText** field;
    } rows[] = {{"Time", "Waktu", 150, &recorder->timer_ui},
                {"Calories", "Kalori", 100, &recorder->brivanta_ui},
                {"Score", "Skor", 50, &recorder->score_ui},
                {"Exp", "EXP", 0, &recorder->exp_val}};
    for (const auto& row : rows) {
        engine::GameObject* line = Node(rt, panel, row.name, {130, row.y}, {420, 44});
        Text(rt, line, "Caption", row.caption, {-110, 0}, {200, 44}, 26, style::kInk,
             engine::TextAlignment::MiddleLeft);
        *row.field =
            Text(rt, line, "Value", "", {110, 0}, {200, 44}, 28, style::kInk, engine::TextAlignment::MiddleRight);
    }
    recorder->level_ui = Text(rt, panel, "Level", "Level 1", {130, -60}, {420, 40}, 26, style::kInk);
    engine::GameObject* bar = Node(rt, panel, "ExpBar", {130, -100}, {400, 24});
    style::Paint(bar, kDim);
    recorder->exp_ui = bar->AddComponent<engine::UISlider>();
    // This bar runs from 0 to 1, while the car panel's experience bar runs from 0 to 100; a value
    // meant for one does not fit the other.
    recorder->exp_ui->SetRange(0, 1);
    engine::GameObject* stars = Node(rt, panel, "Stars", {130, -160}, {360, 80});
    for (int i = 0; i < 3; ++i) {
        // The offsets come out as -110, 0 and 110 for i = 0, 1 and 2, so the row is centred on its
        // parent.
        engine::GameObject* star = Node(rt, stars, "Star" + std::to_string(i), {-110.0f + 110.0f * i, 0}, {80, 80});
        recorder->starsImage[i] = star->AddComponent<engine::UIImage>();
        recorder->starsImage[i]->SetSprite("star");
        recorder->starsImage[i]->SetColor(kDim);
    }
    engine::GameObject* end = Node(rt, panel, "EndGroup", {0, -240}, {320, 80});
    // Uses the same button id as the car panel's confirm button; the number, 5 here and 4 there,
    // tells the two apart.
    gym_ui::Button(rt, end, "End", "SELESAI", UIButtonID::GAMEPARAM_SELECT, 5, {}, {280, 72});
    // The recorder gets the group around the button, not the button itself. The group is switched
    // off separately from the panel, so showing the panel alone does not bring up the button; the
    // group has to be activated too.
    recorder->endButton = end;
    end->SetActive(false);
    panel->SetActive(false);
}

/// The car choice for a robot without a car form: pages of cars, the chosen car's name and level, and its model on
/// a small stage away from the track.
SelectCarBehaviour* BuildCarPanel(engine::Runtime& rt, engine::GameObject* canvas, engine::GameObject* world,
                                  engine::GameObject*& stage) {
    // Has two results: the car selection component is returned, and the stage is written to the
    // caller's pointer through the reference parameter.
    engine::GameObject* panel = Node(rt, canvas, "CarPanel", {}, gym_ui::kLandscape);
    style::Paint(panel, style::kSky);
    auto* cars = panel->AddComponent<SelectCarBehaviour>();
    Text(rt, panel, "Title", "PILIH MOBIL", {0, 310}, {600, 60}, 40, style::kSun);
    engine::GameObject* view = Node(rt, panel, "Pages", {-380, 0}, {400, 560});
    cars->snapper = view->AddComponent<engine::PageSnapper>();
    cars->snapper->axis = engine::SnapAxis::Vertical;
    // The content starts empty and has the size of the view; no car pages are created here.
    cars->snapper->content = Node(rt, view, "Content", {}, {400, 560});
    cars->nameText = Text(rt, panel, "Name", "", {260, 200}, {500, 60}, 36, engine::Color::White());
    cars->levelText = Text(rt, panel, "Level", "", {260, 150}, {300, 40}, 26, style::kPanel);
    engine::GameObject* bar = Node(rt, panel, "ExpBar", {260, 115}, {300, 16});
    style::Paint(bar, kDim);
    cars->expBar = bar->AddComponent<engine::UISlider>();
    cars->expBar->SetRange(0, 100);
    engine::GameObject* confirm =
        gym_ui::Button(rt, panel, "Confirm", "PILIH", UIButtonID::GAMEPARAM_SELECT, 4, {260, -260}, {280, 90});
    // Restyles what gym_ui::Button has just made, so it has to follow that call.
    style::Button(confirm, style::kLeaf, 40, engine::Color::White());
    // The stage: a floor far from the track for the turning model to stand on.
    stage = rt.CreateGameObject("CarStage", world);
    // The stage hangs under the race world, which is left at its origin, so this offset is also
    // its distance from that origin.
    stage->transform().SetPosition({5000, 0, 0});
    engine::GameObject* floor = rt.CreateGameObject("Floor", stage);
    // With a height of 1, a centre at -0.5 puts the floor's top at the stage's zero height. The
    // car container at 0.5 therefore starts half a unit above the floor.
    floor->transform().SetLocalPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
    cars->modelContainer = rt.CreateGameObject("CarContainer", stage);
    cars->modelContainer->transform().SetLocalPosition({0, 0.5f, 0});
    // Switches off the panel alone. The stage belongs to the world, not to the panel, so its state
    // has to be changed through its own pointer.
    panel->SetActive(false);
    return cars;
}

}  // namespace

void BuildCityRaceScene(engine::Runtime& runtime) {
    // Has to come before the build, which instantiates "TimeDisplayItem" for the current lap's
    // row.
    RegisterHudTemplates(runtime);
    runtime.Build([&] {
        engine::GameObject* canvas = runtime.CreateGameObject("Canvas");
        canvas->AddComponent<engine::UIRect>()->SetSizeDelta(gym_ui::kLandscape);

        // The world: the track's place and the chase camera.
        engine::GameObject* world = runtime.CreateGameObject("RaceWorld");
        // Left empty here and handed to the flow manager as the place for the track.
        engine::GameObject* container = runtime.CreateGameObject("RacingTrackContainer", world);
        engine::GameObject* cameraObject = runtime.CreateGameObject("FollowCamera", world);
        cameraObject->AddComponent<engine::Camera>()->fieldOfView = 60;
        auto* follow = cameraObject->AddComponent<RaceFollowCamera>();

        // The race's managers.
        engine::GameObject* managers = runtime.CreateGameObject("RaceManagers");
        // The managers are created before any interface because the HUD, the controls and the
        // result panel all store pointers to them.
        auto* flow = managers->AddComponent<GameFlowManager>();
        auto* recorder = managers->AddComponent<GameRecorderRacing>();
        managers->AddComponent<ObjectiveManager>();
        auto* clock = managers->AddComponent<TimeManager>();
        flow->racingRecorder = recorder;
        flow->racingTrackContainer = container;
        flow->folowCam = follow;
        flow->victorySound = gym_ui::LoadedClip(runtime, "gym_cheer");

        engine::GameObject* lapsObject = runtime.CreateGameObject("ObjectiveLaps", managers);
        auto* laps = lapsObject->AddComponent<ObjectiveCompleteLaps>();
        laps->gameMode = GameMode::Laps;
        laps->lapsToComplete = kLaps;
        laps->targetName = "Lap";
        // Derived from the lap count, so it follows a change of kLaps: with three laps the
        // threshold is 2.
        laps->notificationLapsRemainingThreshold = kLaps - 1;
        laps->isTimed = true;
        // Covers the whole race, not a single lap: 240 seconds over three laps allows 80 seconds
        // per lap on average.
        laps->totalTimeInSecs = kTimeLimitSeconds;
        engine::GameObject* milkObject = runtime.CreateGameObject("ObjectiveMilk", managers);
        auto* milk = milkObject->AddComponent<ObjectiveReachTargets>();
        milk->gameMode = GameMode::TimeLimit;
        // Marks the milk as the bonus; unlike the laps objective, it is given no time limit of its
        // own here.
        milk->isOptional = true;
        milk->targetName = "Susu";
        milk->delayVisible = 0.5f;

        // The HUD.
        engine::GameObject* hud = Node(runtime, canvas, "HUD", {}, gym_ui::kLandscape);
        // Everything placed under this node is shown or hidden with it, the pedals and steering
        // pad included. The countdown, the result and the car panel are its siblings under the
        // canvas, so hiding the HUD leaves them alone.
        recorder->HUD = hud;
        engine::GameObject* objectives = Node(runtime, hud, "Objectives", {-430, 230}, {400, 140});
        hud->AddComponent<ObjectiveHUDManager>()->entriesParent = objectives;
        engine::GameObject* notes = Node(runtime, hud, "Notifications", {0, 160}, {640, 60});
        auto* noteHud = hud->AddComponent<NotificationHUDManager>();
        noteHud->messagesParent = notes;
        engine::GameObject* limit = Node(runtime, hud, "TimeLimit", {0, 320}, {200, 60});
        auto* limitHud = limit->AddComponent<TimerHUDManager>();
        limitHud->timeManager = clock;
        limitHud->timerText = Text(runtime, limit, "Text", "", {}, {200, 60}, 40, style::kSun);
        engine::GameObject* lapTimes = Node(runtime, hud, "LapTimes", {410, 220}, {260, 170});
        style::Paint(lapTimes, style::kShade);
        auto* display = lapTimes->AddComponent<TimeDisplay>();
        // The running lap's row is a direct child of the panel, apart from the finished laps, so
        // work on the list's children does not touch it. At height 60 its lower edge is at 60 - 17
        // = 43, above the list's top at -20 + 55 = 35.
        engine::GameObject* current = runtime.Instantiate("TimeDisplayItem", {}, {}, lapTimes, "Current");
        current->GetComponent<engine::UIRect>()->SetAnchoredPosition({0, 60});
        display->currentLapText = current->GetComponent<TimeDisplayItem>();
        // A height of 110 has room for three rows of 34, one for each lap.
        display->finishedLapsParent = Node(runtime, lapTimes, "Laps", {0, -20}, {260, 110});
        engine::GameObject* speed = Node(runtime, hud, "Speed", {0, -300}, {240, 80});
        recorder->speedText = Text(runtime, speed, "Value", "0", {-30, 0}, {140, 80}, 48, engine::Color::White(),
                                   engine::TextAlignment::MiddleRight);
        Text(runtime, speed, "Unit", "km/j", {70, -8}, {80, 40}, 22, style::kPanel, engine::TextAlignment::MiddleLeft);
        BuildControls(runtime, hud, recorder);

        // The countdown: a timeline whose marks write into the big label.
        engine::GameObject* countdown = Node(runtime, canvas, "Countdown", {0, 40}, {400, 200});
        auto* countdownDisplay = countdown->AddComponent<RaceCountdownDisplay>();
        countdownDisplay->label = Text(runtime, countdown, "Text", "", {}, {400, 200}, 140, style::kSun);
        // Hides the text's object alone; the countdown object that carries the display component,
        // and that the timeline is bound to, stays active.
        countdownDisplay->label->gameObject().SetActive(false);
        const auto* library = runtime.FindService<engine::AnimationLibrary>();
        // Both a missing library and an unknown timeline name end up as null here. The error is
        // logged and the build goes on, so the rest of the scene is still created.
        auto timeline = library ? library->FindTimeline("RaceCountdownTimeline") : nullptr;
        if (!timeline) runtime.log().Error("content error: no timeline \"RaceCountdownTimeline\" is loaded");
        // The timeline is moved into the player, so the null check above has to come first; the
        // local variable must not be used after this line.
        auto* player = managers->AddComponent<engine::TimelinePlayer>(std::move(timeline));
        // The countdown must not run as soon as the scene appears, since a car may have to be
        // chosen first. The flow manager holds the player as its trigger.
        player->playOnAwake = false;
        player->SetBinding("Countdown", countdown);
        flow->raceCountdownTrigger = player;

        // The end: messages, the fade, the result and its end button.
        for (const auto& [name, text, slot] : {std::tuple{"WinMessage", "MENANG!", &flow->winDisplayMessage},
                                               std::tuple{"LoseMessage", "WAKTU HABIS!", &flow->loseDisplayMessage}}) {
            // Each message gets its own object under the managers, and its pointer goes into the
            // flow manager field whose address the tuple carries.
            auto* message = runtime.CreateGameObject(name, managers)->AddComponent<DisplayMessage>();
            message->message = text;
            *slot = message;
        }
        engine::GameObject* fade = Node(runtime, canvas, "EndFade", {}, gym_ui::kLandscape);
        style::Paint(fade, engine::Color{0, 0, 0, 0.35f});
        fade->SetActive(false);
        // The flow manager and the recorder share this one fade object, so a change of its active
        // state by either is seen by both.
        flow->endGameFadeCanvasGroup = fade;
        recorder->endStageClosure = fade;
        BuildResult(runtime, canvas, recorder);
        // Copies the pointer that BuildResult has just stored in the recorder, so this line has to
        // stay after that call.
        flow->endButton = recorder->endButton;

        // The call fills two fields of the flow manager: the selection component by its return
        // value and the stage through the last argument.
        flow->selectCar = BuildCarPanel(runtime, canvas, world, flow->showCarObject);
        gym_ui::BuildPause(runtime, canvas, {580, 320}, gym_ui::kLandscape);
        ChangeSceneClosureBehaviour::Build(runtime, canvas);
        InformationWindowBehaviour::Build(runtime, canvas);
        // The world and the managers are separate root objects, not children of the canvas
        // returned here, so they are not reached by walking down from it.
        return canvas;
    });
}

}  // namespace vexor
