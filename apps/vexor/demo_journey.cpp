#include "apps/vexor/demo_journey.h"

#include <optional>
#include <string>

#include "apps/vexor/demo_collection_journey.h"
#include "engine/core/runtime.h"
#include "engine/platform/calendar.h"
#include "engine/ui/ui_query.h"
#include "game/core/game_master.h"
#include "game/progress/player_data.h"
#include "game/progress/progress_rules.h"
#include "game/scenes/final_journeys.h"
#include "game/scenes/city_journeys.h"
#include "game/scenes/gym_journeys.h"
#include "game/scenes/journey_runner.h"
#include "game/scenes/poster_scan_journeys.h"
#include "game/scenes/twod_journeys.h"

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
            std::string path =
                "Canvas/CharacterPanel/Pages/Content/Page" + std::to_string(page) + "/" + data->second.charName;
            if (engine::UIQuery::IsShown(runtime, path)) return RobotItem{path, data->second.charName};
        }
    }
    return std::nullopt;
}

void PlayCity(engine::Runtime& runtime, JourneyRunner& runner, int before, const CityPlan& plan,
              DemoJourneyResult& result);

/// The prepared save of `DemoJourneyOptions::scannedRobot`: the robot the panel has picked was scanned before.
void UsePreparedScannedRobot(engine::Runtime& runtime, JourneyRunner& runner) {
    if (!runner.ok()) return;
    runner.Tell("uses a prepared save: the robot " + RobotName(GameMaster::instance->selectedCID) +
                " was scanned before");
    const auto* calendar = runtime.FindService<engine::Calendar>();
    GameMaster::instance->playerData->VexorSetUnlocked(GameMaster::instance->selectedCID, true,
                                                       calendar ? calendar->Now() : engine::DateTime());
    GameMaster::instance->SavePlayerData();
}

/// On the robot panel: keeps the robot the panel picks when it has energy, else chooses one that has.
void PickRobotWithEnergy(engine::Runtime& runtime, JourneyRunner& runner) {
    runner.WaitForShown("Canvas/CharacterPanel/Play");
    // The panel picks a first robot once its list is built.
    runner.WaitUntil([] { return GameMaster::instance && !GameMaster::instance->selectedCID.empty(); },
                     "a robot to be picked");
    if (!runner.ok()) return;
    const std::string picked = RobotName(GameMaster::instance->selectedCID);
    if (SelectedEnergy() > 0) {
        runner.Tell("keeps the robot the panel picked, " + picked);
    } else if (const auto robot = RobotWithEnergy(runtime)) {
        runner.Choose(robot->path, "the robot " + robot->name + " (" + picked + " has no energy left)");
    }
}
void GymAndOptions(engine::Runtime& runtime, JourneyRunner& runner, const DemoJourneyOptions& options,
                   DemoJourneyResult& result);
void FinalBattle(engine::Runtime& runtime, JourneyRunner& runner);
void PlayTwoDGames(engine::Runtime& runtime, JourneyRunner& runner, const DemoJourneyOptions& options);
void PlayHillRaceFromTheCity(engine::Runtime& runtime, JourneyRunner& runner);
ColosseumJourneyResult PlayColosseumFromTheCity(engine::Runtime& runtime, JourneyRunner& runner,
                                                const DemoJourneyOptions& options);

/// From the main menu: the city with a robot and no power-up (a robot with energy left, or the refusal when none
/// has), the scan of the camera's card (with `options.scanCardId`), the deck and the boards, the fun zone, the
/// poster, a gym game, and the options.
void PlayMainMenu(engine::Runtime& runtime, JourneyRunner& runner, const DemoJourneyOptions& options,
                  DemoJourneyResult& result) {
    const bool bossBattle = options.bossBattle && options.prepareSaves;
    if (bossBattle) PrepareFirstMapBossesSave(runtime, runner);
    runner.Note("play the city: map, no power-up, a robot, start");
    runner.PressWhenReady("Canvas/MainPanel/Play");
    runner.Choose("Canvas/MapPanel/Map1", "the first map");
    runner.Choose("Canvas/PowerUpPanel/Skip", "no power-up");
    PickRobotWithEnergy(runtime, runner);
    if (options.scannedRobot) UsePreparedScannedRobot(runtime, runner);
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
        PlayCity(runtime, runner, before,
                 CityPlan{.bossBattle = bossBattle, .gym = options.cityGym, .miniGame = options.kartRace,
                          .raceStart = options.raceStart},
                 result);
    }
    if (!options.scanCardId.empty()) result.scan = ScanKivetCard(runtime, runner, options.scanCardId);
    VisitDeckAndLeaderboards(runtime, runner, options.scanCardId);
    if (options.funZoneAndPoster) {
        result.funZone = VisitFunZone(runtime, runner);
        result.posterCharacter = ScanThePoster(runtime, runner);
    }
    GymAndOptions(runtime, runner, options, result);
    if (options.finalBattle) FinalBattle(runtime, runner);
}

/// The city level, entered with `before` energy and played with its facilities in `plan`, and the way back.
void PlayCity(engine::Runtime& runtime, JourneyRunner& runner, int before, const CityPlan& plan,
              DemoJourneyResult& result) {
    if (!runner.WaitForScene("VexorCoreGame_Level1", 120)) return;
    const int after = SelectedEnergy();
    runner.Note(GameMaster::instance->selectedCID + " energy " + std::to_string(before) + " -> " +
                std::to_string(after));
    runner.Expect(after == before - 1, "the start to spend one energy of the robot");
    result.city = PlayCityLevel(runtime, runner, plan);
    runner.WaitForScene("MainMenu_Scene", 120);
    runner.WaitForShown("Canvas/MainPanel/Play");
}

/// The gyms of the second and third maps on the gym path, with the prepared save that opens them.
void PlayLaterGyms(engine::Runtime& runtime, JourneyRunner& runner) {
    runner.Note("the later gyms");
    PrepareLaterMapsSave(runner);
    runner.PressWhenReady("Canvas/MainPanel/Gym");
    runner.Choose("Canvas/GymPanel/PumpUp", "the pump-up game");
    runner.PressWhenReady("Canvas/CharacterPanel/Play");
    if (!runner.WaitForScene("BrivantaGym_VexorPumpUp", 120)) return;
    PlayPumpUpGym(runtime, runner);
    runner.PressWhenReady("Canvas/MainPanel/Gym");
    runner.Choose("Canvas/GymPanel/ChainReaction", "the chain reaction game");
    runner.PressWhenReady("Canvas/CharacterPanel/Play");
    if (!runner.WaitForScene("BrivantaGym_VexorChainReaction", 120)) return;
    PlayChainReactionGym(runtime, runner);
}

/// A gym game on the gym path, the later gyms, the hill race and glider and the colosseum when asked, then the
/// options.
void GymAndOptions(engine::Runtime& runtime, JourneyRunner& runner, const DemoJourneyOptions& options,
                   DemoJourneyResult& result) {
    runner.Note("a gym game");
    runner.PressWhenReady("Canvas/MainPanel/Gym");
    runner.Choose("Canvas/GymPanel/Dance", "the dance game");
    runner.PressWhenReady("Canvas/CharacterPanel/Play");
    if (!runner.WaitForScene("BrivantaGym_VexorDance", 120)) return;
    PlayDanceGym(runtime, runner);
    if (options.laterGyms) PlayLaterGyms(runtime, runner);
    if (options.playArcade) PlayTwoDGames(runtime, runner, options);
    if (options.colosseum && runner.ok()) result.colosseum = PlayColosseumFromTheCity(runtime, runner, options);

    runner.Note("the options");
    runner.PressWhenReady("Canvas/MainPanel/Options");
    runner.WaitForShown("Canvas/OptionsPanel/Options/RegisterButton");
}

/// The final battle, entered from a save prepared with the stars of the three maps (the city journey cannot earn
/// them in one run), through the FINAL map with a robot that has energy; then the fight and the way back. The
/// map progress is put back afterwards, so the demo leaves the player's maps as its journey earned them.
void FinalBattle(engine::Runtime& runtime, JourneyRunner& runner) {
    runner.Note("the final battle");
    GameMaster* master = GameMaster::instance;
    if (!runner.Expect(master && master->playerData, "the player's progress")) return;
    const auto earned = master->playerData->mainMapData;
    for (int map = 0; map < 3; ++map) {
        for (int boss = 0; boss < 3; ++boss) master->playerData->MapSetBossStar(map, boss, 3);
        master->playerData->MapSetMiniGameStar(map, 2);
        master->playerData->MapSetUnlocked(map, true);
    }
    master->playerData->MapSetUnlocked(3, true);
    master->SavePlayerData();
    runner.Tell("prepares the save with three stars for every boss and two for every mini-game, which open FINAL");
    runner.PressWhenReady("Canvas/OptionsPanel/Back");
    runner.PressWhenReady("Canvas/MainPanel/Play");
    runner.Choose("Canvas/MapPanel/Map4", "the FINAL map");
    runner.Choose("Canvas/PowerUpPanel/Skip", "no power-up");
    runner.WaitForShown("Canvas/CharacterPanel/Play");
    if (SelectedEnergy() <= 0) {
        if (const auto robot = RobotWithEnergy(runtime)) runner.Choose(robot->path, "the robot " + robot->name);
    }
    runner.PressWhenReady("Canvas/CharacterPanel/Play");
    if (!runner.WaitForScene("VexorCoreGame_FinalBattle", 120)) return;
    PlayFinalBattle(runtime, runner);
    if (!runner.WaitForScene("MainMenu_Scene", 120)) return;
    runner.WaitForShown("Canvas/MainPanel/Play");
    master = GameMaster::instance;
    if (!runner.Expect(master && master->playerData, "the player's progress")) return;
    runner.Note("final battle: the FINAL map's star kept at " +
                std::to_string(master->playerData->MapGetBossStar(3, 0)));
    master->playerData->mainMapData = earned;
    master->SavePlayerData();
    runner.Tell("puts the map progress back as the journey earned it");
}

/// The hill race, entered through the third city level's mini-game altar (on the save prepared to open that map,
/// unless the later gyms' did), then the glider from the main panel's button; both end back in the main menu.
/// Without prepared saves the hill race waits until the player's own progress opens the third map.
void PlayTwoDGames(engine::Runtime& runtime, JourneyRunner& runner, const DemoJourneyOptions& options) {
    GameMaster* master = GameMaster::instance;
    if (!runner.ok() || !master || !master->playerData) return;
    if (!options.laterGyms && options.prepareSaves) PrepareLaterMapsSave(runner);
    if (MapSlotUnlocks(*master->playerData, 2))
        PlayHillRaceFromTheCity(runtime, runner);
    else
        runner.Note("the third map is not open yet: no hill race");
    runner.Note("the glider");
    runner.PressWhenReady("Canvas/MainPanel/Glider");
    if (runner.WaitForScene("VexorMiniGame_Glider", 120)) FlyGlider(runtime, runner);
    runner.WaitForShown("Canvas/MainPanel/Play");
}

/// From the main menu: the map behind `mapButton` (told as `map`) with no power-up and a robot that has energy,
/// scanned first with `scanned` (a prepared save); answers whether the robot panel's start was pressed. When no
/// robot has energy left it goes back to the main panel.
bool StartCityMap(engine::Runtime& runtime, JourneyRunner& runner, const std::string& mapButton,
                  const std::string& map, bool scanned = false) {
    runner.PressWhenReady("Canvas/MainPanel/Play");
    runner.Choose("Canvas/MapPanel/" + mapButton, map);
    runner.Choose("Canvas/PowerUpPanel/Skip", "no power-up");
    PickRobotWithEnergy(runtime, runner);
    if (runner.ok() && SelectedEnergy() <= 0) {
        runner.Note("no robot has energy left for the city: back to the main menu");
        runner.PressWhenReady("Canvas/CharacterPanel/Back");
        runner.PressWhenReady("Canvas/PowerUpPanel/Back");
        runner.PressWhenReady("Canvas/MapPanel/Back");
        runner.WaitForShown("Canvas/MainPanel/Play");
        return false;
    }
    if (scanned) UsePreparedScannedRobot(runtime, runner);
    return runner.PressWhenReady("Canvas/CharacterPanel/Play");
}

/// From the main menu: the third map with a robot that has energy, its mini-game altar and the hill race behind it,
/// and back through the level to the main menu.
void PlayHillRaceFromTheCity(engine::Runtime& runtime, JourneyRunner& runner) {
    runner.Note("the hill race, through the third city level's mini-game altar");
    if (!StartCityMap(runtime, runner, "Map3", "the third map")) return;
    CityPlan plan;
    plan.fightFirst = false;
    plan.miniGame = true;
    if (runner.WaitForScene("VexorCoreGame_Level3", 120)) PlayCityLevel(runtime, runner, plan);
    runner.WaitForScene("MainMenu_Scene", 120);
    runner.WaitForShown("Canvas/MainPanel/Play");
}

/// From the main menu: the second map with a robot that has energy, its mini-game altar and the colosseum behind
/// it, whose run ends back in the main menu. The second map is opened by the save prepared for the later maps
/// (said in the transcript when this step prepares it); without prepared saves the colosseum waits until the
/// player's own progress opens the map.
ColosseumJourneyResult PlayColosseumFromTheCity(engine::Runtime& runtime, JourneyRunner& runner,
                                                const DemoJourneyOptions& options) {
    ColosseumJourneyResult result;
    GameMaster* master = GameMaster::instance;
    if (!runner.Expect(master && master->playerData, "the player's progress")) return result;
    if (!MapSlotUnlocks(*master->playerData, 1) && options.prepareSaves) PrepareLaterMapsSave(runner);
    if (!MapSlotUnlocks(*master->playerData, 1)) {
        runner.Note("the second map is not open yet: no colosseum");
        return result;
    }
    runner.Note("the colosseum, through the second city level's mini-game altar");
    if (!StartCityMap(runtime, runner, "Map2", "the second map", options.scannedRobot)) return result;
    if (runner.WaitForScene("VexorCoreGame_Level2", 120)) result = PlayColosseumFromTheSecondMap(runtime, runner);
    return result;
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
