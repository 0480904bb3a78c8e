#include "game/scenes/city_journeys.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/input/event_system.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/platform/calendar.h"
#include "engine/ui/ui_query.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_slider.h"
#include "game/city/main_game_result_behaviour.h"
#include "game/core/boss_table.h"
#include "game/core/game_master.h"
#include "game/progress/player_data.h"
#include "game/scenes/gym_journeys.h"
#include "game/scenes/journey_runner.h"
#include "game/scenes/twod_journeys.h"

namespace vexor {

namespace {
constexpr const char* kFirstLevel = "VexorCoreGame_Level1";
constexpr const char* kThirdLevel = "VexorCoreGame_Level3";
constexpr const char* kJoystick = "Canvas/Hud/Joystick";
constexpr const char* kAttack = "Canvas/Hud/Attack";
constexpr const char* kTransform = "Canvas/Hud/Transform";
constexpr const char* kSpecial = "Canvas/Hud/Special";
constexpr const char* kWindowClose = "Canvas/InformationWindow/Window/Close";
constexpr double kCurtainSeconds = 1;  ///< A return visit opens its curtain within this.
constexpr int kThumb = 7;          ///< The pointer the thumb on the joystick uses; taps use pointer 0.
constexpr double kLook = 0.25;     ///< How often the player looks again where to go.
constexpr double kFightLook = 0.1;  ///< How often the player looks again in a fight.
constexpr float kCornerReached = 1.5f;
/// Moving less than this in a look while pushing the stick, the robot is held; it steers aside for a few looks.
constexpr float kStuckDistance = 0.1f;
constexpr int kSidestepLooks = 4;  ///< A corner of the way is passed this close.
constexpr float kStrikeRange = 3;  ///< Close enough to hit.
constexpr float kBossCloseRange = 2.5f;  ///< Close enough to hit a boss, whose body is larger.
constexpr double kFightSeconds = 20;  ///< Then the robot leaves the fight to pick up milk.
constexpr int kFirstWave = 3;         ///< Or once it has defeated as many.
/// Below this health (in % of the bar) the robot picks up a repair kit before a boss battle.
constexpr float kHealBefore = 80;
/// An offer no building makes: a walk that takes none.
constexpr std::string_view kNoOffer = "\x01";
/// The offer of a building shows within this distance of it (the player sees its sign light up).
constexpr float kOfferDistance = 20;
/// The car changes back to the robot this far before a boss altar: the robot walks the rest.
constexpr float kWalkInDistance = 34;
constexpr int kBossScorePerStar = 850;
constexpr const char* kColosseum = "VexorMiniGame_Colloseum";
/// The colosseum's run score a star is worth: ten enemies, 13 each, and a cow rescued.
constexpr int kColosseumStarScore = 130;
constexpr int kColosseumEnemyScore = 13;
constexpr double kCowSeconds = 12;  ///< Then the robot leaves the cows for the enemies.
constexpr double kArenaFightSeconds = 150;
constexpr const char* kColosseumResult = "Canvas/ResultPanel/Result";
constexpr const char* kCalories = "Canvas/Hud/Scores/Score01";
constexpr const char* kDefeated = "Canvas/Hud/Scores/Score02";
constexpr const char* kEnemiesNear = "Kalahkan musuh disekitarmu";
constexpr const char* kNeedRobot = "mode ROBOT";

/// What the player sees of the city: where the robot is, the enemies about and the spots they come from.
struct CityView {
    const engine::Runtime& runtime;

    engine::GameObject* Robot() const {
        engine::GameObject* root = runtime.Find("World/Player");
        return root ? root->FindDescendantWithTag("Player") : nullptr;
    }
    std::optional<engine::Vec3> RobotAt() const {
        engine::GameObject* robot = Robot();
        return robot ? std::optional(robot->transform().position()) : std::nullopt;
    }
    /// The nearest active child of `container` whose name starts with `prefix`, and its distance to the robot.
    std::optional<std::pair<engine::Vec3, float>> Nearest(const char* container, std::string_view prefix = {}) const {
        const auto at = RobotAt();
        engine::GameObject* parent = runtime.Find(container);
        if (!at || !parent) return std::nullopt;
        std::optional<std::pair<engine::Vec3, float>> best;
        for (engine::GameObject* child : parent->children()) {
            if (!child->activeInHierarchy() || !child->name().starts_with(prefix)) continue;
            const float d = Flat(child->transform().position() - *at);
            if (!best || d < best->second) best = std::pair{child->transform().position(), d};
        }
        return best;
    }
    std::optional<engine::Vec3> NearestAt(const char* container, std::string_view prefix = {}) const {
        const auto found = Nearest(container, prefix);
        return found ? std::optional(found->first) : std::nullopt;
    }
    /// The nearest pickup of the city whose name starts with `prefix` that can still be picked up: its item shows
    /// (a picked-up one hides it at once and goes a moment later).
    std::optional<engine::Vec3> NearestPickup(std::string_view prefix) const {
        const auto at = RobotAt();
        engine::GameObject* city = runtime.Find("World/City");
        if (!at || !city) return std::nullopt;
        std::optional<engine::Vec3> best;
        float bestDistance = 0;
        for (engine::GameObject* child : city->children()) {
            engine::GameObject* item = child->FindChild("Item");
            if (!child->name().starts_with(prefix) || !item || !item->activeInHierarchy()) continue;
            const float d = Flat(child->transform().position() - *at);
            if (!best || d < bestDistance) {
                best = child->transform().position();
                bestDistance = d;
            }
        }
        return best;
    }
    /// The building of the city named `name`, where it stands.
    std::optional<engine::Vec3> Building(const std::string& name) const {
        engine::GameObject* city = runtime.Find("World/City");
        engine::GameObject* building = city ? city->FindChild(name) : nullptr;
        return building && building->activeInHierarchy() ? std::optional(building->transform().position())
                                                         : std::nullopt;
    }
    int ActiveEnemies() const {
        engine::GameObject* parent = runtime.Find("World/Enemies");
        int n = 0;
        if (parent)
            for (engine::GameObject* child : parent->children()) n += child->activeInHierarchy() ? 1 : 0;
        return n;
    }
    /// The enemies within `radius` of the robot.
    int EnemiesWithin(float radius) const {
        const auto at = RobotAt();
        engine::GameObject* parent = runtime.Find("World/Enemies");
        int n = 0;
        if (at && parent)
            for (engine::GameObject* child : parent->children())
                n += child->activeInHierarchy() && Flat(child->transform().position() - *at) < radius ? 1 : 0;
        return n;
    }
    /// The joystick push that walks the robot towards `target` (the stick is relative to the camera), and the
    /// distance left.
    std::pair<engine::Vec2, float> Towards(engine::Vec3 target) const {
        engine::GameObject* robot = Robot();
        engine::GameObject* camera = runtime.Find("World/PlayerFreeLookCamera");
        if (!robot || !camera) return {{}, 0};
        engine::Vec3 to = target - robot->transform().position();
        to.y = 0;
        const float distance = to.Length();
        engine::Vec3 forward = camera->transform().forward();
        forward.y = 0;
        engine::Vec3 right = camera->transform().right();
        right.y = 0;
        engine::Vec2 stick{engine::Dot(to, right), engine::Dot(to, forward)};
        const float length = stick.Length();
        return {length > 1e-3f ? stick / length : engine::Vec2{}, distance};
    }
    /// Where to head for next on the way to `target` along the streets (the city's walkable ground), as a player
    /// who knows them steers round the blocks: the first corner of the route that is not at the robot's feet.
    engine::Vec3 WayTowards(engine::Vec3 target) const {
        const auto at = RobotAt();
        engine::GameObject* world = runtime.Find("World");
        const auto* surface = world ? world->GetComponent<engine::NavMeshSurface>() : nullptr;
        if (!at || !surface || !surface->navMesh()) return target;
        const engine::NavPath path = surface->navMesh()->FindPath(*at, target);
        if (!path.ok()) return target;
        for (const engine::Vec3& corner : path.corners)
            if (Flat(corner - *at) > kCornerReached) return corner;
        return target;
    }
    static float Flat(engine::Vec3 v) {
        v.y = 0;
        return v.Length();
    }
};

/// The thumb on the on-screen joystick.
class Thumb {
public:
    Thumb(engine::Runtime& runtime, JourneyRunner& runner) {
        events_ = runtime.FindService<engine::EventSystem>();
        if (auto* pad = engine::UIQuery::Find<engine::UIRect>(runtime, kJoystick)) area_ = pad->Screen();
        runner.Expect(events_ && area_.size.x > 0, "an on-screen joystick");
    }
    ~Thumb() { Lift(); }
    Thumb(const Thumb&) = delete;
    Thumb& operator=(const Thumb&) = delete;
    /// Pushes the stick towards `direction` (each axis -1 to 1), putting the thumb down first.
    void Push(engine::Vec2 direction) {
        if (!events_) return;
        const engine::Vec2 centre = area_.min + area_.size * 0.5f;
        if (!down_) events_->PointerDown(kThumb, centre);
        down_ = true;
        at_ = centre + engine::Vec2{direction.x * area_.size.x * 0.4f, direction.y * area_.size.y * 0.4f};
        events_->PointerMove(kThumb, at_);
    }
    void Lift() {
        if (events_ && down_) events_->PointerUp(kThumb, at_);
        down_ = false;
    }

private:
    engine::EventSystem* events_ = nullptr;
    engine::ScreenRect area_{};
    engine::Vec2 at_{};
    bool down_ = false;
};

bool GameOver(const engine::Runtime& runtime) {
    return engine::UIQuery::Text(runtime, "Canvas/InfoText/Text").value_or("") == "GAME OVER" &&
           engine::UIQuery::IsShown(runtime, "Canvas/InfoText");
}

std::string Hud(const engine::Runtime& runtime, const char* path) {
    return engine::UIQuery::Text(runtime, path).value_or("?");
}

int Number(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (...) {
        return -1;
    }
}

/// The city level as one player plays it: the robot, the thumb on the stick and the buttons.
class CityPlayer {
public:
    CityPlayer(engine::Runtime& runtime, JourneyRunner& runner) : runtime_(runtime), runner_(runner), view_{runtime} {}

    /// Waits until the level hands over the controls: after the intro on a first visit, at once on a return.
    bool WaitForControls(bool firstVisit) {
        if (firstVisit) {
            if (!runner_.WaitForShown(kAttack, false, 30)) return false;
            runner_.Note("the intro drops the robot into the city");
        }
        if (!runner_.WaitForShown(kAttack, true, 60)) return false;
        // On a return visit the HUD stays up while the level drops the robot back in.
        if (!runner_.WaitUntil(
                [&] { return view_.Robot() != nullptr && runtime_.Find("World/PlayerFreeLookCamera"); },
                "the robot in the city", 30))
            return false;
        // The level drops the robot back in and opens its curtain.
        return firstVisit || runner_.Advance(kCurtainSeconds);
    }

    /// Walks to the nearest enemy spot, fights the enemies that come there and picks up the nearest milk pack.
    void FightAndPickUpMilk() {
        Thumb thumb(runtime_, runner_);
        runner_.Tell("walks with the joystick to the nearest enemy spot");
        for (double t = 0; t < 30 && runner_.ok() && view_.ActiveEnemies() == 0; t += kLook) {
            const auto spot = view_.NearestAt("World/Hotspots");
            if (!spot) break;
            thumb.Push(view_.Towards(*spot).first);
            runner_.Advance(kLook);
        }
        runner_.Note(std::to_string(view_.ActiveEnemies()) + " enemies come");
        runner_.Tell("fights them: walks up to the nearest and strikes with the attack button");
        int strikes = 0;
        const int defeated = Number(Hud(runtime_, kDefeated));
        const auto fighting = [&] {
            return view_.ActiveEnemies() > 0 && Number(Hud(runtime_, kDefeated)) < defeated + kFirstWave;
        };
        for (double t = 0; t < kFightSeconds && runner_.ok() && fighting(); t += kLook) {
            const auto step = FightStep(thumb, false);
            if (!step) break;
            strikes += *step ? 1 : 0;
            runner_.Advance(kLook);
        }
        runner_.Note(std::to_string(strikes) + " strikes");
        runner_.Tell("walks to the nearest milk pack and picks it up");
        const std::string before = Hud(runtime_, kCalories);
        for (double t = 0; t < 30 && runner_.ok() && Hud(runtime_, kCalories) == before; t += kLook) {
            const auto milk = view_.NearestAt("World/City", "Milk");
            if (!milk) break;
            thumb.Push(view_.Towards(*milk).first);
            runner_.Advance(kLook);
        }
        thumb.Lift();
        runner_.Expect(Hud(runtime_, kCalories) != before, "the milk pack to add calories");
        runner_.Note("calories " + Hud(runtime_, kCalories) + ", enemies defeated " + Hud(runtime_, kDefeated));
    }

    /// The robot has a car form: the transform button is on the HUD.
    bool CanTransform() const { return engine::UIQuery::IsShown(runtime_, kTransform); }
    /// In car form the special button leaves the HUD; it comes back with the robot.
    bool IsCar() const { return !engine::UIQuery::IsShown(runtime_, kSpecial); }

    /// Presses the transform button once its gauge is full, and waits for the change to end (the gauge starts
    /// filling again then). Keeps the stick as it is: the robot keeps its course while it changes.
    bool Transform(bool toCar) {
        // A change under way ends first: the gauge fills again once it is over.
        if (!runner_.WaitUntil([&] { return Gauge() >= 100; }, "the transform gauge to fill", 10)) return false;
        if (IsCar() == toCar) return true;
        if (!runner_.PressWhenReady(kTransform, 10)) return false;
        if (toCar) return runner_.WaitUntil([&] { return IsCar() && Gauge() > 0; }, "the car", 10);
        return runner_.WaitForShown(kSpecial, true, 10);
    }

    /// Drives (or walks) towards `target` until it is within `within`, or until a window shows that is `offer` or
    /// a refusal; the offers of other buildings on the way are turned down. Answers whether it got within.
    bool GoTowards(Thumb& thumb, engine::Vec3 target, float within, double maxSeconds, std::string_view offer) {
        for (double t = 0; t < maxSeconds && runner_.ok(); t += kLook) {
            if (const std::string window = runner_.WindowText(); !window.empty()) {
                if (window.find(offer) != std::string::npos || window.find(kEnemiesNear) != std::string::npos ||
                    window.find(kNeedRobot) != std::string::npos)
                    return false;
                thumb.Lift();
                runner_.Tell("passes by another building and turns its offer down");
                Dismiss();
                continue;
            }
            const float distance = view_.Towards(target).second;
            if (distance <= within) return true;
            engine::Vec2 stick = view_.Towards(view_.WayTowards(target)).first;
            // Something the streets do not show (a kiosk, a crate) holds the robot: it steers round it, to the
            // side, for a moment.
            const auto robot = view_.RobotAt();
            if (!robot) return false;
            const engine::Vec3 at = *robot;
            if (sidestep_ > 0) {
                --sidestep_;
                stick = engine::Vec2{-stick.y, stick.x};
            } else if (CityView::Flat(at - lastAt_) < kStuckDistance) {
                sidestep_ = kSidestepLooks;
            }
            lastAt_ = at;
            thumb.Push(stick);
            runner_.Advance(kLook);
        }
        return false;
    }

    /// Turns down the window shown: Cancel on an offer, the close button on a message.
    void Dismiss() {
        if (engine::UIQuery::IsShown(runtime_, "Canvas/InformationWindow/Window/Buttons/B"))
            runner_.AnswerWindow(1);
        else
            runner_.PressWhenReady(kWindowClose, 5);
        runner_.Advance(kLook);
    }

    /// Fights the enemies within `radius` until none is left there (bounded).
    void ClearEnemiesAround(float radius, double maxSeconds) {
        Thumb thumb(runtime_, runner_);
        for (double t = 0; t < maxSeconds && runner_.ok() && view_.EnemiesWithin(radius) > 0; t += kLook) {
            if (!FightStep(thumb, true)) break;
            runner_.Advance(kLook);
        }
    }

    /// One look in a fight: walks towards the nearest enemy, or, close enough, strikes it (with the special when
    /// `special` and it is charged). Answers whether it struck; nothing when no enemy is about.
    std::optional<bool> FightStep(Thumb& thumb, bool special) {
        const auto enemy = view_.NearestAt("World/Enemies");
        if (!enemy) return std::nullopt;
        const auto [stick, distance] = view_.Towards(*enemy);
        if (distance > kStrikeRange) {
            thumb.Push(stick);
            return false;
        }
        thumb.Lift();
        return (special && PressSpecialWhenReady()) || Strike();
    }

    /// Goes to the building `name` (in the car where the robot has one, changing back to the robot before a boss
    /// altar), until its offer shows; answers the offer containing `offer` with OK. When the game refuses (enemies
    /// chasing the robot, or the robot is a car), it closes the message, deals with the cause, walks off beyond
    /// the offer's distance and comes back. Answers whether the offer was taken.
    bool UseBuilding(const std::string& name, std::string_view offer, bool needsRobot) {
        const auto at = view_.Building(name);
        if (!runner_.Expect(at.has_value(), "the city's " + name)) return false;
        for (int attempt = 0; attempt < 3 && runner_.ok(); ++attempt) {
            {
                Thumb thumb(runtime_, runner_);
                if (CanTransform()) {
                    // The car outruns the enemies about, and the robot walks in where an altar wants it.
                    if (!IsCar() && view_.Towards(*at).second > kWalkInDistance + 10) {
                        runner_.Tell("transforms into the car and drives towards the " + name);
                        thumb.Push(view_.Towards(*at).first);
                        if (!Transform(true)) return false;
                    }
                    if (IsCar() && needsRobot) {
                        GoTowards(thumb, *at, kWalkInDistance, 60, offer);
                        thumb.Lift();  // the car stops while it changes back
                        runner_.Tell("transforms back into the robot to walk in");
                        if (!Transform(false)) return false;
                    }
                }
                if (runner_.WindowText().empty()) {
                    runner_.Tell(std::string(IsCar() ? "drives" : "walks") + " up to the " + name);
                    GoTowards(thumb, *at, 2, 60, offer);
                }
            }
            if (!runner_.WaitUntil([&] { return !runner_.WindowText().empty(); }, "the " + name + "'s offer", 5))
                return false;
            const std::string window = runner_.WindowText();
            if (window.find(offer) != std::string::npos) return runner_.AnswerWindow(0);
            Dismiss();
            if (window.find(kEnemiesNear) != std::string::npos) {
                runner_.Tell("fights the enemies about first");
                ClearEnemiesAround(12, 40);
            } else if (window.find(kNeedRobot) != std::string::npos) {
                if (IsCar() && !Transform(false)) return false;
            }
            runner_.Tell("walks off and comes back to the " + name);
            Thumb thumb(runtime_, runner_);
            engine::Vec3 away = view_.RobotAt().value_or(*at) - *at;
            away.y = 0;
            const float length = away.Length();
            const engine::Vec3 out =
                *at + (length > 1e-3f ? away / length : engine::Vec3{1, 0, 0}) * (kOfferDistance + 10);
            GoTowards(thumb, out, 2, 30, offer);
        }
        return runner_.Expect(false, "the " + name + " to offer \"" + std::string(offer) + "\"");
    }

    /// The robot's health bar, 0 to 100.
    float Health() const {
        const auto* slider = engine::UIQuery::Find<engine::UISlider>(runtime_, "Canvas/Hud/PlayerCard/Health");
        return slider ? slider->value() : 0;
    }

    /// Goes to the nearest repair kit (in the car where the robot has one) and picks it up.
    void PickUpRepairKit() {
        const auto kit = view_.NearestPickup("Repair Kit");
        if (!kit) return;
        runner_.Tell("goes for a repair kit first (health " + std::to_string(static_cast<int>(Health())) + "%)");
        const float before = Health();
        Thumb thumb(runtime_, runner_);
        if (CanTransform() && !IsCar()) {
            thumb.Push(view_.Towards(*kit).first);
            if (!Transform(true)) return;
        }
        // In legs, so that a kiosk or a crate on the way is stepped round as on any other walk; the offers of
        // buildings on the way are turned down.
        for (int leg = 0; leg < 8 && runner_.ok() && Health() <= before; ++leg) {
            GoTowards(thumb, *kit, 0.3f, 5, kNoOffer);
            if (!runner_.WindowText().empty()) Dismiss();
            runner_.Advance(kLook);
        }
        runner_.Expect(Health() > before, "the repair kit to heal the robot");
        runner_.Note("health " + std::to_string(static_cast<int>(Health())) + "%");
    }

    /// Walks into the nearest boss altar, accepts the battle, fights the boss with the attack, special and
    /// movement until it falls, answers the result and goes back to play.
    void WinABossBattle(CityJourneyResult& result) {
        const auto altar = view_.Nearest("World/City", "Boss Altar ");
        if (!runner_.Expect(altar.has_value(), "a boss altar in the city")) return;
        std::string name;
        for (engine::GameObject* child : runtime_.Find("World/City")->children())
            if (child->name().starts_with("Boss Altar ") && child->transform().position() == altar->first)
                name = child->name();
        if (Health() < kHealBefore) PickUpRepairKit();
        if (!UseBuilding(name, "Ayo kalahkan", true)) return;
        if (!runner_.WaitForShown("Canvas/Hud/BossHealthBar", true, 5)) return;
        const std::string boss = Hud(runtime_, "Canvas/Hud/BossHealthBar/Name");
        result.bossName = boss;
        runner_.Note("boss battle against " + boss);
        runner_.Tell("fights the boss: strikes in combos and fires the special when it is charged, from the boss's "
                     "outer side");
        int strikes = 0, specials = 0;
        {
            Thumb thumb(runtime_, runner_);
            double t = 0;
            for (; t < 120 && runner_.ok() && !engine::UIQuery::IsShown(runtime_, "Canvas/ResultPanel/BossResult");
                 t += kFightLook) {
                if (GameOver(runtime_)) break;
                const auto target = view_.NearestAt("World/Enemies", "BOSS_");
                if (!target || BossHealth() <= 0) {
                    thumb.Lift();
                    runner_.Advance(kFightLook);
                    continue;
                }
                const auto [stick, distance] = view_.Towards(*target);
                // The special throws the boss back, away from the robot: fired from the city's side of the boss
                // it would drive the fight off the streets, so the robot fires it only from the outer side.
                const bool special = SpecialReady() && FromOutside(*target);
                if (distance > kBossCloseRange) {
                    thumb.Push(stick);
                } else {
                    thumb.Lift();
                    if (special && PressSpecialWhenReady())
                        ++specials;
                    else if (Strike())
                        ++strikes;
                }
                runner_.Advance(kFightLook);
            }
            runner_.Note(std::to_string(strikes) + " strikes and " + std::to_string(specials) + " specials in " +
                         std::to_string(static_cast<int>(t)) + " s");
        }
        if (!runner_.WaitForShown("Canvas/ResultPanel/BossResult", true, 10)) return;
        // The first map's boss pays 850 a star.
        result.bossScore = Number(Hud(runtime_, "Canvas/ResultPanel/BossResult/Score"));
        result.bossStars = result.bossScore >= 0 ? result.bossScore / kBossScorePerStar : -1;
        runner_.Note("boss result: " + Hud(runtime_, "Canvas/ResultPanel/BossResult/Result") + ", score " +
                     Hud(runtime_, "Canvas/ResultPanel/BossResult/Score") + ", " +
                     Hud(runtime_, "Canvas/ResultPanel/BossResult/Level") + ", experience " +
                     Hud(runtime_, "Canvas/ResultPanel/BossResult/Exp"));
        if (runner_.WaitForWindow("Kerja bagus!", 10)) runner_.AnswerWindow(0);
        runner_.PressWhenReady("Canvas/ResumeButton", 10);
        runner_.WaitForShown("Canvas/ResultPanel/BossResult", false, 5);
    }

    /// Walks among the enemies without striking until the robot falls; answers whether it did in the time allowed.
    bool LetTheRobotFall() {
        Thumb thumb(runtime_, runner_);
        std::vector<engine::Vec3> visited;
        for (double t = 0; t < 240 && runner_.ok(); t += kLook) {
            if (GameOver(runtime_)) return true;
            std::optional<engine::Vec3> target = view_.NearestAt("World/Enemies");
            if (!target) {
                engine::GameObject* spots = runtime_.Find("World/Hotspots");
                const auto at = view_.RobotAt();
                if (!spots || !at) return false;
                float best = std::numeric_limits<float>::max();
                for (engine::GameObject* spot : spots->children()) {
                    const engine::Vec3 p = spot->transform().position();
                    bool seen = false;
                    for (const engine::Vec3& v : visited) seen = seen || (v - p).Length() < 1;
                    const float d = (p - *at).Length();
                    if (!seen && d < best) {
                        best = d;
                        target = p;
                    }
                }
                if (target && best < 4) visited.push_back(*target);
            }
            if (!target) return false;
            const auto [stick, distance] = view_.Towards(*target);
            if (distance > 2)
                thumb.Push(stick);
            else
                thumb.Lift();
            runner_.Advance(kLook);
        }
        return GameOver(runtime_);
    }

    /// Walks from cow to cow, the nearest first, rescuing each by walking into it, for at most `maxSeconds`.
    void RescueCows(double maxSeconds) {
        Thumb thumb(runtime_, runner_);
        runner_.Tell("walks into the cows in the middle of the arena, the nearest first, to rescue them");
        for (double t = 0; t < maxSeconds && runner_.ok() && !GameOver(runtime_); t += kLook) {
            const auto cow = view_.NearestPickup("Cow");
            if (!cow) break;
            thumb.Push(view_.Towards(*cow).first);
            runner_.Advance(kLook);
        }
        runner_.Note("cows rescued " + Hud(runtime_, kCalories));
    }

    /// Fights the enemies that come from the arena's edge, with strikes and the special, until the HUD's enemies
    /// defeated reach `enemies`, the robot falls or `maxSeconds` pass; with no enemy about it walks to the nearest
    /// spot they come from.
    void FightUntilDefeated(int enemies, double maxSeconds) {
        Thumb thumb(runtime_, runner_);
        runner_.Tell("walks to the enemy spots at the edge and fights what comes: strikes with the attack button, "
                     "the special when it is charged");
        double t = 0;
        for (; t < maxSeconds && runner_.ok() && !GameOver(runtime_) && Number(Hud(runtime_, kDefeated)) < enemies;
             t += kFightLook) {
            if (!FightStep(thumb, true)) {
                const auto spot = view_.NearestAt("World/Hotspots");
                if (!spot) break;
                thumb.Push(view_.Towards(*spot).first);
            }
            runner_.Advance(kFightLook);
        }
        runner_.Note("enemies defeated " + Hud(runtime_, kDefeated) + " in " + std::to_string(static_cast<int>(t)) +
                     " s, health " + std::to_string(static_cast<int>(Health())) + "%");
    }

    const CityView& view() const { return view_; }

private:
    /// The gauge of the transform button, 0 to 100.
    float Gauge() const {
        const auto* slider = engine::UIQuery::Find<engine::UISlider>(runtime_, std::string(kTransform) + "/Charge");
        return slider ? slider->value() : 0;
    }
    /// The boss's health bar, 0 to 100.
    float BossHealth() const {
        const auto* slider = engine::UIQuery::Find<engine::UISlider>(runtime_, "Canvas/Hud/BossHealthBar/Health");
        return slider ? slider->value() : 0;
    }
    /// Presses the attack button.
    bool Strike() {
        return static_cast<bool>(engine::UIQuery::Press(runtime_, kAttack));
    }
    /// The special's gauge is full and its button can be pressed.
    bool SpecialReady() const {
        const auto* gauge = engine::UIQuery::Find<engine::UISlider>(runtime_, std::string(kSpecial) + "/Charge");
        return gauge && gauge->value() >= 100 && engine::UIQuery::IsPressable(runtime_, kSpecial);
    }
    /// The way from the city's centre out past `at`, flat.
    static engine::Vec3 Outward(engine::Vec3 at) {
        at.y = 0;
        const float length = at.Length();
        return length > 1e-3f ? at / length : engine::Vec3{1, 0, 0};
    }
    /// The robot stands on the outer side of `at`: farther from the city's centre.
    bool FromOutside(engine::Vec3 at) const {
        const auto robot = view_.RobotAt();
        return robot && engine::Dot(*robot - at, Outward(at)) > 0;
    }
    /// Fires the special attack when its gauge is full.
    bool PressSpecialWhenReady() {
        if (!SpecialReady()) return false;
        return static_cast<bool>(engine::UIQuery::Press(runtime_, kSpecial));
    }

    engine::Runtime& runtime_;
    JourneyRunner& runner_;
    CityView view_;
    engine::Vec3 lastAt_{};
    int sidestep_ = 0;
};

/// Back from a game the building led to: the level `scene` again, without the intro.
void BackInTheLevel(engine::Runtime& runtime, JourneyRunner& runner, CityPlayer& player, const std::string& scene) {
    if (!runner.WaitForScene(scene, 120) || !player.WaitForControls(false)) return;
    runner.Note("back in the city: calories " + Hud(runtime, kCalories) + ", enemies defeated " +
                Hud(runtime, kDefeated));
}
}  // namespace

void PrepareFirstMapBossesSave(engine::Runtime& runtime, JourneyRunner& runner) {
    GameMaster* master = GameMaster::instance;
    if (!runner.Expect(master && master->playerData, "the game's progress to prepare the save from")) return;
    runner.Tell("uses a prepared save: the Kivets of the first map's three bosses were scanned before");
    const auto* calendar = runtime.FindService<engine::Calendar>();
    const engine::DateTime now = calendar ? calendar->Now() : engine::DateTime();
    for (int area = 0; area < 3; ++area)
        if (const BossTableEntry* boss = BossTable::Builtin().Entry(0, area))
            master->playerData->VexorSetUnlocked(boss->cid, true, now);
    master->SavePlayerData();
}

CityJourneyResult PlayCityLevel(engine::Runtime& runtime, JourneyRunner& runner, const CityPlan& plan) {
    CityJourneyResult result;
    const std::string level = runtime.activeScene().name;
    CityPlayer player(runtime, runner);
    if (!player.WaitForControls(true)) return result;
    if (plan.fightFirst) player.FightAndPickUpMilk();

    if (plan.bossBattle && runner.ok()) {
        runner.Note("a boss battle at an altar");
        player.WinABossBattle(result);
    }
    if (plan.gym && runner.ok()) {
        runner.Note("the gym building");
        if (runner.Expect(level == kFirstLevel, "the dance gym of the first level") &&
            player.UseBuilding("GymBuilding", "Brivanta Gym", false) &&
            runner.WaitForScene("BrivantaGym_VexorDance", 120)) {
            PlayDanceGym(runtime, runner, level);
            BackInTheLevel(runtime, runner, player, level);
        }
    }
    if (plan.miniGame && runner.ok()) {
        runner.Note("the mini-game altar");
        if (runner.Expect(level == kFirstLevel || level == kThirdLevel, "a race behind the level's mini-game altar") &&
            player.UseBuilding("Minigame_Altar 3", "Extra Challenge", false)) {
            if (level == kFirstLevel) {
                result.race = PlayCityRace(runtime, runner, plan.raceStart);
            } else if (runner.WaitForScene("VexorMiniGame_AcrobaticRace", 120)) {
                PlayHillRace(runtime, runner);
            }
            BackInTheLevel(runtime, runner, player, level);
        }
    }
    if (!runner.ok()) return result;

    runner.Tell("walks among the enemies without striking and lets them bring the robot down");
    if (!player.LetTheRobotFall()) {
        runner.Note("the robot still stands: pauses and quits to the main menu");
        runner.PressWhenReady("Canvas/PauseButton");
        runner.PressWhenReady("Canvas/PauseWindow/Window/Quit");
        return result;
    }
    // The final result, then the score send's dialog (the run's score goes to the server), then the way out.
    runner.WaitForShown("Canvas/ResultPanel/FinalResult", true, 10);
    result.finalScore = Number(Hud(runtime, "Canvas/ResultPanel/FinalResult/Card/Score"));
    result.finalBossScore = Number(Hud(runtime, "Canvas/ResultPanel/FinalResult/Card/Boss"));
    runner.Note("final result: score " + Hud(runtime, "Canvas/ResultPanel/FinalResult/Card/Score") + ", boss " +
                Hud(runtime, "Canvas/ResultPanel/FinalResult/Card/Boss") + ", " +
                Hud(runtime, "Canvas/ResultPanel/FinalResult/Level"));
    runner.WaitForShown("Canvas/MainMenuButton", true, 10);
    if (runner.WaitForShown("Canvas/InformationWindow/Window/Buttons/A", true, 10)) runner.AnswerWindow(0);
    runner.PressWhenReady("Canvas/MainMenuButton");
    result.fell = runner.ok();
    return result;
}

namespace {
/// The stars the colosseum's result panel lights.
int LitStars(const engine::Runtime& runtime) {
    const engine::GameObject* root = runtime.Find("Canvas/ResultPanel");
    const auto* panel = root ? root->GetComponent<ColloseumResultPanelBehaviour>() : nullptr;
    if (!panel) return -1;
    int lit = 0;
    for (const engine::UIImage* star : panel->resultStars) lit += star && star->color() == panel->starON ? 1 : 0;
    return lit;
}
}  // namespace

ColosseumJourneyResult PlayColosseumFromTheSecondMap(engine::Runtime& runtime, JourneyRunner& runner,
                                                     int targetStars) {
    ColosseumJourneyResult result;
    {
        CityPlayer player(runtime, runner);
        if (!player.WaitForControls(true)) return result;
        runner.Note("the mini-game altar");
        if (!player.UseBuilding("Minigame_Altar 3", "Extra Challenge", false)) return result;
    }
    if (!runner.WaitForScene(kColosseum, 120)) return result;
    result.entered = true;
    if (const GameMaster* master = GameMaster::instance; master && master->playerData) {
        result.robot = master->selectedCID;
        result.levelBefore = master->playerData->VexorGetLV(result.robot);
        result.expBefore = master->playerData->VexorGetExp(result.robot);
    }
    CityPlayer player(runtime, runner);
    if (!player.WaitForControls(false)) return result;
    player.RescueCows(kCowSeconds);
    const int cows = Number(Hud(runtime, kCalories));
    // A run's score is 13 an enemy and one for every 30 cows begun.
    const int cowPoints = (std::max(cows, 0) + 29) / 30;
    const int enemies =
        (targetStars * kColosseumStarScore - cowPoints + kColosseumEnemyScore - 1) / kColosseumEnemyScore;
    runner.Note("fights for " + std::to_string(targetStars) + " stars: " + std::to_string(enemies) + " enemies");
    player.FightUntilDefeated(enemies, kArenaFightSeconds);
    if (!runner.ok()) return result;
    runner.Tell("walks among the enemies without striking and lets them bring the robot down");
    if (!player.LetTheRobotFall()) {
        runner.Expect(false, "the robot to fall in the colosseum");
        return result;
    }
    result.cowsOnHud = Number(Hud(runtime, kCalories));
    result.enemiesOnHud = Number(Hud(runtime, kDefeated));
    if (!runner.WaitForShown(kColosseumResult, true, 10)) return result;
    const std::string card = std::string(kColosseumResult) + "/Card/";
    result.cows = Number(Hud(runtime, (card + "Sapi").c_str()));
    result.enemies = Number(Hud(runtime, (card + "Enemy").c_str()));
    result.score = Number(Hud(runtime, (card + "Score").c_str()));
    result.stars = LitStars(runtime);
    result.level = Hud(runtime, (std::string(kColosseumResult) + "/Level").c_str());
    result.exp = Number(Hud(runtime, (std::string(kColosseumResult) + "/Exp").c_str()));
    runner.Note("colosseum result: " + Hud(runtime, (std::string(kColosseumResult) + "/Result").c_str()) + ", " +
                std::to_string(result.stars) + " stars, cows " + std::to_string(result.cows) + ", enemies " +
                std::to_string(result.enemies) + ", score " + std::to_string(result.score) + ", " + result.level +
                ", experience " + std::to_string(result.exp));
    runner.WaitForShown("Canvas/MainMenuButton", true, 10);
    if (runner.WaitForShown("Canvas/InformationWindow/Window/Buttons/A", true, 10)) runner.AnswerWindow(0);
    runner.PressWhenReady("Canvas/MainMenuButton");
    result.backInMenu = runner.WaitForScene("MainMenu_Scene", 120) && runner.WaitForShown("Canvas/MainPanel/Play");
    return result;
}

}  // namespace vexor
