#include "apps/vexor/demo_journey.h"

#include <optional>
#include <string>

#include "apps/vexor/demo_collection_journey.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_query.h"
#include "game/core/game_master.h"
#include "game/progress/player_data.h"
#include "game/scenes/city_journeys.h"
#include "game/scenes/gym_journeys.h"
#include "game/scenes/journey_runner.h"

namespace vexor::app {
namespace {

constexpr const char* kUserNameInput = "Canvas/Forms/RegisterUserName/UserNameInput";
constexpr const char* kMonthInput = "Canvas/Forms/RegisterAge/MonthInput";
constexpr const char* kYearInput = "Canvas/Forms/RegisterAge/YearInput";
constexpr const char* kFormOK = "Canvas/Forms/OK";
constexpr const char* kPanel = "Canvas/InfoPanel/Panel";
constexpr const char* kPanelOK = "Canvas/InfoPanel/Panel/OK";

/// The selected robot's energy, or -1 when there is none.
int SelectedEnergy() {
    const GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) return -1;
    const PlayerVexorData* robot = master->playerData->kivetsDatas.Find(master->selectedCID);
    return robot ? robot->energy : -1;
}

/// A robot's name as the player reads it, or its id when the game data has no record of it.
std::string RobotName(const std::string& cid) {
    const GameMaster* master = GameMaster::instance;
    if (!master) return cid;
    const auto data = master->characterDatas.find(cid);
    return data == master->characterDatas.end() || data->second.charName.empty() ? cid : data->second.charName;
}

struct RobotItem {
    std::string path;  ///< The robot panel's item.
    std::string name;
};

/// The robot panel's item of a robot that still has energy; none when no robot has.
std::optional<RobotItem> RobotWithEnergy(const engine::Runtime& runtime) {
    const GameMaster* master = GameMaster::instance;
    if (!master || !master->playerData) return std::nullopt;
    for (const std::string& cid : master->characterOrder) {
        const auto data = master->characterDatas.find(cid);
        const PlayerVexorData* robot = master->playerData->kivetsDatas.Find(cid);
        if (data == master->characterDatas.end() || !robot || robot->energy <= 0) continue;
        for (int page = 0; page < 64; ++page) {
            std::string path = "Canvas/CharacterPanel/Pages/Content/Page" + std::to_string(page) + "/" +
                               data->second.charName;
            if (engine::UIQuery::IsShown(runtime, path)) return RobotItem{path, data->second.charName};
        }
    }
    return std::nullopt;
}

void PlayCity(engine::Runtime& runtime, JourneyRunner& runner, int before);
void GymAndOptions(engine::Runtime& runtime, JourneyRunner& runner);

/// From the main menu: the city with a robot and no power-up (a robot with energy left, or the refusal when none
/// has), the scan of the camera's card (with `options.scanCardId`), the deck and the boards, a gym game, and the
/// options.
void PlayMainMenu(engine::Runtime& runtime, JourneyRunner& runner, const DemoJourneyOptions& options,
                  DemoJourneyResult& result) {
    runner.Note("play the city: map, no power-up, a robot, start");
    runner.PressWhenReady("Canvas/MainPanel/Play");
    runner.Choose("Canvas/MapPanel/Map1", "the first map");
    runner.Choose("Canvas/PowerUpPanel/Skip", "no power-up");
    runner.WaitForShown("Canvas/CharacterPanel/Play");
    // The panel picks a first robot once its list is built.
    runner.WaitUntil([] { return GameMaster::instance && !GameMaster::instance->selectedCID.empty(); },
                     "a robot to be picked");
    if (runner.ok()) {
        const std::string picked = RobotName(GameMaster::instance->selectedCID);
        if (SelectedEnergy() > 0) {
            runner.Tell("keeps the robot the panel picked, " + picked);
        } else if (const auto robot = RobotWithEnergy(runtime)) {
            runner.Choose(robot->path, "the robot " + robot->name + " (" + picked + " has no energy left)");
        }
    }
    const int before = SelectedEnergy();
    runner.PressWhenReady("Canvas/CharacterPanel/Play");
    if (before <= 0) {
        // Every robot has spent its energy: the start is refused and the robot panel stays.
        runner.Note("no robot has energy left: the start is refused");
        runner.WaitForWindow("Brivanta Energy untuk Vexor ini sudah habis");
        runner.PressWhenReady("Canvas/InformationWindow/Window/Close");
        runner.PressWhenReady("Canvas/CharacterPanel/Back");
        runner.PressWhenReady("Canvas/PowerUpPanel/Back");
        runner.PressWhenReady("Canvas/MapPanel/Back");
        runner.WaitForShown("Canvas/MainPanel/Play");
    } else {
        PlayCity(runtime, runner, before);
    }
    if (!options.scanCardId.empty()) result.scan = ScanKivetCard(runtime, runner, options.scanCardId);
    VisitDeckAndLeaderboards(runtime, runner, options.scanCardId);
    GymAndOptions(runtime, runner);
}

/// The city level, entered with `before` energy, played by the city bot, and the way back.
void PlayCity(engine::Runtime& runtime, JourneyRunner& runner, int before) {
    if (!runner.WaitForScene("VexorCoreGame_Level1", 120)) return;
    const int after = SelectedEnergy();
    runner.Note(GameMaster::instance->selectedCID + " energy " + std::to_string(before) + " -> " +
                std::to_string(after));
    runner.Expect(after == before - 1, "the start to spend one energy of the robot");
    PlayCityLevel(runtime, runner);
    runner.WaitForScene("MainMenu_Scene", 120);
    runner.WaitForShown("Canvas/MainPanel/Play");
}

/// A gym game on the gym path, then the options.
void GymAndOptions(engine::Runtime& runtime, JourneyRunner& runner) {
    runner.Note("a gym game");
    runner.PressWhenReady("Canvas/MainPanel/Gym");
    runner.Choose("Canvas/GymPanel/Dance", "the dance game");
    runner.PressWhenReady("Canvas/CharacterPanel/Play");
    if (!runner.WaitForScene("BrivantaGym_VexorDance", 120)) return;
    PlayDanceGym(runtime, runner);

    runner.Note("the options");
    runner.PressWhenReady("Canvas/MainPanel/Options");
    runner.WaitForShown("Canvas/OptionsPanel/Options/RegisterButton");
}

bool HasUserName() {
    const GameMaster* master = GameMaster::instance;
    return master && master->playerData && !master->playerData->playerName.empty();
}

/// The login of a player without a user name: register it, then enter the competition with a birth date.
void RegisterNewPlayer(JourneyRunner& runner, const DemoJourneyOptions& options) {
    runner.Note("register the user name");
    runner.WaitForText("Masukkan username kamu");
    runner.Type(kUserNameInput, options.userName);
    runner.PressWhenReady(kFormOK);
    runner.WaitForText("telah Berhasil");
    runner.PressWhenReady(kPanelOK);

    runner.WaitForText("Masukkan bulan dan tahun lahir kamu");
    runner.WaitForShown(kPanel, false);
    if (!options.enterCompetition) {
        runner.Note(
            "skip the competition: the secret this server checks ID tokens with is not known "
            "(give its --settings, or --compete to let it decide)");
        runner.PressWhenReady("Canvas/Forms/Lewati");
        return;
    }
    runner.Note("enter the competition");
    runner.Type(kMonthInput, std::to_string(options.birthMonth));
    runner.Type(kYearInput, std::to_string(options.birthYear));
    runner.PressWhenReady(kFormOK);
    runner.WaitForText("Hubungkan sekarang?");
    runner.PressWhenReady(kPanelOK);
    // The server decides: the entry is taken, or refused with a code, after which the player goes on without it.
    bool entered = false;
    runner.WaitUntil(
        [&] {
            entered = runner.Shows("Registrasi kompetisi telah berhasil");
            return entered || runner.Shows("Gagal melakukan");
        },
        "the server's answer to the competition entry", 60);
    runner.PressWhenReady(kPanelOK);
    if (runner.ok() && !entered) {
        runner.Note("the competition entry was refused: go on without it");
        runner.PressWhenReady("Canvas/Forms/Lewati");
    }
}

}  // namespace

DemoJourneyResult PlayDemoJourney(engine::Runtime& runtime, JourneyRunner& runner, const DemoJourneyOptions& options) {
    DemoJourneyResult result;
    runner.Note("launch");
    runtime.LoadScene("StartUp_Scene");
    if (!runner.WaitForScene("Login_Scene", 120)) return result;

    result.returning = HasUserName();
    if (result.returning) {
        runner.Note("returning player " + GameMaster::instance->playerData->playerName + ": log in");
    } else {
        RegisterNewPlayer(runner, options);
    }
    runner.Note("to the main menu");
    if (!runner.WaitForScene("MainMenu_Scene", 300)) return result;
    runner.WaitForShown("Canvas/MainPanel/Play");
    PlayMainMenu(runtime, runner, options, result);
    result.summary = result.returning ? "returning player logged in and played from the main menu"
                                      : "first start registered, logged in and played from the main menu";
    return result;
}

}  // namespace vexor::app
