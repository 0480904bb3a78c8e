#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"
#include "game/core/information_window_client.h"

namespace engine {
class Runtime;
}

namespace vexor {

/// The start-up scene's controller: checks the device, fetches the player's cloud save on the very first start
/// (then loads the scene again, now over the fetched local file), checks the app version on the server and hands
/// over to "Login_Scene".
///
/// Prefs: "FirstTimeInstall" (1 until a cloud save has been fetched once, then 0) and "HasGoogleSaveGame" (the
/// first-start fetch's result, written only). On the first start a sign-in that fails counts as a fetch that
/// failed (FIRST_LOAD_GPG_DONE 0): the local save is kept and the start-up goes on; the fetch is tried again at the
/// next start. The start-up routine runs once per load of the scene, however often DATA_INIT_READY comes.
///
/// Windows: 0 a newer version ("UPDATE" opens `appStoreUrl`, "SKIP" goes on to the login), 1 the Play Games app
/// is missing ("OK" opens `playGamesStoreUrl`). Each answer is logged ("masuk", "Done") and hides the window.
class StartUpManager : public engine::Component {
public:
    static constexpr const char* kPlayGamesPackage = "com.google.android.play.games";
    static constexpr int kUpdateWindowID = 0;
    static constexpr int kPlayGamesWindowID = 1;

    // Configured.
    std::string appStoreUrl = "https://play.google.com/store/apps/details?id=id.brivanta.vexornebula";
    std::string playGamesStoreUrl = "https://play.google.com/store/apps/details?id=com.google.android.play.games";

    // State.
    bool endCheckUsername = false;  ///< The cloud step is finished.
    bool alreadyLoadInit = false;   ///< The start-up routine has begun in this scene.
    InformationWindowClient infoWindow{this};

    /// Configures and activates the game services as the game uses them: saved games, e-mail and ID token
    /// requested, logging on. Without game services it logs an error.
    static void ConfigureGameServices(engine::Runtime& runtime);

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine StartUpRoutine();
    engine::Routine VersionCheck();
    void LoadLogin();

    void OnDataInitReady(DvSender sender, const DvPayload& e);
    void OnFirstLoadDone(DvSender sender, const DvPayload& e);
    void OnInfoWindowResponse(DvSender sender, const DvPayload& e);
};

}  // namespace vexor
