/*
 * Runs the start-up scene through notifications and coroutines. DATA_INIT_READY starts
 * StartUpRoutine, which settles the save data, waits for endCheckUsername on a first start and
 * then runs VersionCheck, which loads the login scene or shows the update window. On a first start
 * the routine requests the cloud save and waits, while OnFirstLoadDone either reloads the scene or
 * sets the flag that lets the routine go on. Answers to the windows come back through
 * OnInfoWindowResponse.
 */
#include "game/online/start_up_manager.h"

#include "engine/core/runtime.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/services/game_services.h"
#include "engine/web/http_operation.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/online/server_api.h"

namespace vexor {

namespace {
constexpr char kFirstTimeInstall[] = "FirstTimeInstall";
constexpr char kHasGoogleSaveGame[] = "HasGoogleSaveGame";
}  // namespace

// Only configures and activates; the sign-in itself is requested by StartUpRoutine, and only on a
// first start.
void StartUpManager::ConfigureGameServices(engine::Runtime& runtime) {
    auto* services = runtime.FindService<engine::GameServices>();
    if (!services) {
        runtime.log().Error("the runtime has no game services: no sign-in and no cloud save");
        return;
    }
    engine::GameServicesConfiguration configuration;
    configuration.savedGames = true;
    configuration.requestEmail = true;
    configuration.requestIdToken = true;
    configuration.logging = true;
    services->Activate(configuration);
}

void StartUpManager::Awake() {
    ConfigureGameServices(runtime());
}

// Every observer added here is removed in OnDisable with the same handler and message. Keep the
// two lists in step, or the shared center would hold a handler bound to a disabled component.
void StartUpManager::OnEnable() {
    auto& center = DvNotificationCenter::instance();
    center.AddObserver(DvHandler::Of<&StartUpManager::OnInfoWindowResponse>(this),
                       DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
    center.AddObserver(DvHandler::Of<&StartUpManager::OnDataInitReady>(this), DvMessageCenter::DATA_INIT_READY);
    center.AddObserver(DvHandler::Of<&StartUpManager::OnFirstLoadDone>(this), DvMessageCenter::FIRST_LOAD_GPG_DONE);
}

void StartUpManager::OnDisable() {
    auto& center = DvNotificationCenter::instance();
    center.RemoveObserver(DvHandler::Of<&StartUpManager::OnInfoWindowResponse>(this),
                          DvMessageCenter::INFOWINDOW_BUTTON_RESPONSE);
    center.RemoveObserver(DvHandler::Of<&StartUpManager::OnDataInitReady>(this), DvMessageCenter::DATA_INIT_READY);
    center.RemoveObserver(DvHandler::Of<&StartUpManager::OnFirstLoadDone>(this), DvMessageCenter::FIRST_LOAD_GPG_DONE);
}

void StartUpManager::Start() {
    if (auto* device = runtime().FindService<engine::Device>()) {
        device->SetNeverSleep(true);
        device->SetTargetFrameRate(60);
    }
}

// A missing Play Games app returns before alreadyLoadInit is set, so a later DATA_INIT_READY
// repeats the check and can still start the routine. The integrity check only logs. Without a
// device service both checks are skipped.
void StartUpManager::OnDataInitReady(DvSender, const DvPayload&) {
    auto* device = runtime().FindService<engine::Device>();
    if (device && !device->IsAppInstalled(kPlayGamesPackage)) {
        infoWindow.ShowInfoWindow(kPlayGamesWindowID, 0,
                                  "HP mu belum terinstall Goole Play Games nih, install dulu yuk!", "OK", false);
        return;
    }
    if (device && !device->CheckDeviceIntegrity()) runtime().log().Warning("the device-integrity check did not pass");
    if (alreadyLoadInit) return;
    // Set before the routine starts, so another DATA_INIT_READY during its run does not start a
    // second one.
    alreadyLoadInit = true;
    StartRoutine(StartUpRoutine(), "StartUpRoutine");
}

engine::Routine StartUpManager::StartUpRoutine() {
    auto& log = runtime().log();
    log.Info("Start init");
    if (GameMaster::instance) log.Info("HAS GAME MASTER");
    co_await engine::NextFrame{};

    auto* prefs = runtime().FindService<engine::Prefs>();
    if (!prefs) log.Error("the runtime has no prefs: the first-start cloud fetch is skipped");
    // The default of 1 makes a missing entry count as a first start. Without prefs the routine
    // takes the local branch.
    if (prefs && prefs->GetInt(kFirstTimeInstall, 1) == 1) {
        log.Info("OPEN AND LOAD GOOGLE DATA SAVE");
        auto* services = runtime().FindService<engine::GameServices>();
        std::shared_ptr<engine::SignInOperation> signIn;
        // signIn stays null without game services; the test below treats that like a failed
        // sign-in.
        if (services) {
            signIn = services->SignIn({});
            co_await engine::WaitForOperation(signIn);
        }
        if (signIn && signIn->result() == engine::SignInStatus::Success && GameMaster::instance &&
            GameMaster::instance->saveManager) {
            GameMaster::instance->TryLoadSaveGPGYoga();
        } else {
            // Nothing will be fetched: count it as a failed fetch, so the start-up goes on with the local save.
            log.Info("sign-in failed: the local save is kept");
            // Takes the same way as a finished fetch: OnFirstLoadDone records the 0 and sets
            // endCheckUsername. Posting before the wait loses nothing, because the wait tests a
            // flag that stays set.
            DvNotificationCenter::instance().PostNotification(DvMessageCenter::FIRST_LOAD_GPG_DONE, this, DvPayload(0));
        }
        // After a successful fetch the flag stays false here, since OnFirstLoadDone loads the
        // scene anew. That scene's routine then finds FirstTimeInstall at 0 and takes the local
        // branch.
        co_await engine::WaitUntil([this] { return endCheckUsername; });
    } else {
        if (GameMaster::instance) GameMaster::instance->LoadPlayerData();
        log.Info("AFTER RELOAD SCENE");
        endCheckUsername = true;
    }
    co_await engine::NextFrame{};
    co_await VersionCheck();
}

// Only an int32 payload of 1 counts as fetched; another number, another type or an empty payload
// counts as failed.
void StartUpManager::OnFirstLoadDone(DvSender, const DvPayload& e) {
    const auto* fetched = e.TryGet<std::int32_t>();
    const int p = fetched && *fetched == 1 ? 1 : 0;
    auto* prefs = runtime().FindService<engine::Prefs>();
    if (prefs) prefs->SetInt(kHasGoogleSaveGame, p);
    if (p == 1 && prefs) {
        // Must be written before the scene is loaded again, or the new routine would still read 1
        // and fetch once more.
        prefs->SetInt(kFirstTimeInstall, 0);
        runtime().log().Info("START RELOAD");
        runtime().LoadScene("StartUp_Scene");
        return;
    }
    endCheckUsername = true;
}

// A missing server client, a failed request and an unreadable version file all lead to the login,
// so a server fault does not hold the player here. Only a newer version shows the window, and the
// routine ends there; the answer carries on.
engine::Routine StartUpManager::VersionCheck() {
    auto* api = runtime().FindService<ServerApi>();
    if (!api) {
        runtime().log().Error("the runtime has no server client: no version check");
        LoadLogin();
        co_return;
    }
    auto op = api->GetVersion();
    co_await engine::WaitForOperation(op);
    // Without a game master the version is 0, so any positive server version counts as newer. With
    // version 3, a file saying 3 goes to the login and 4 shows the window.
    const int appVersion = GameMaster::instance ? GameMaster::instance->appVersion : 0;
    if (!op->Succeeded()) {
        runtime().log().Info("version check failed: " + op->error());
        LoadLogin();
        co_return;
    }
    const auto newest = ParseVersionFile(op->body());
    if (!newest) runtime().log().Warning("version file: " + newest.error());
    // The failed parse is tested first, so *newest is read only when it holds a value.
    if (!newest || *newest <= appVersion) {
        LoadLogin();
        co_return;
    }
    infoWindow.ShowInfoWindow(kUpdateWindowID, 0, "Brivanta Vexor Nebula ada versi baru nih! Update sekarang yuk!",
                              "UPDATE", "SKIP", false);
}

void StartUpManager::LoadLogin() {
    runtime().LoadScene("Login_Scene");
}

// The pair holds the window's id and the button's index: in the update window 0 is "UPDATE" and 1
// is "SKIP". A payload of another type is ignored and leaves the window as it is.
void StartUpManager::OnInfoWindowResponse(DvSender, const DvPayload& e) {
    const auto* answer = e.TryGet<DvIntPair>();
    if (!answer) return;
    runtime().log().Info("masuk");
    auto* device = runtime().FindService<engine::Device>();
    if (answer->first == kUpdateWindowID) {
        if (answer->second == 0) {
            if (device) device->OpenURL(appStoreUrl);
        } else if (answer->second == 1) {
            LoadLogin();
        }
    } else if (answer->first == kPlayGamesWindowID && answer->second == 0) {
        if (device) device->OpenURL(playGamesStoreUrl);
    }
    infoWindow.HideInfoWindow();
    runtime().log().Info("Done");
}

}  // namespace vexor
