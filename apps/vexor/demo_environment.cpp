/*
 * Sets up what a demo session needs around the game: a data folder, built content, camera videos
 * and, unless an address is given, a server in this process. The constructor does all of this in
 * order and stops at the first failure with the reason in error_. GameOptions then turns the
 * stored results into the game's set-up, so the game and the built-in server share one token
 * secret and one launch time. During the session SetServerNow moves the server's clock, and
 * RemoveDataFolder or the destructor ends the server.
 */
#include "apps/vexor/demo_environment.h"

#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <random>
#include <system_error>
#include <vector>

#include "apps/vexor/content_validators.h"
#include "engine/assets/content_builder.h"
#include "game/online/server_settings.h"
#include "server/promoter_server.h"
#include "server/server_clock.h"
#include "server/server_settings.h"
#include "tools/kivet_cards/kivet_card.h"

namespace vexor::app {
namespace {

/// A fresh secret for this run only: 32 bytes from the system's random source, as hex.
std::string FreshSecret() {
    std::random_device source;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string secret;
    for (int i = 0; i < 32; ++i) {
        // Keeps the low byte of each draw and writes it as two digits, high half first: 0xa7 gives
        // "a7". The 32 draws make 64 characters.
        const unsigned byte = source() & 0xffu;
        secret += kHex[byte >> 4];
        secret += kHex[byte & 0xfu];
    }
    return secret;
}

/// The demo's local time for the server (the game's simulated calendar), with Unix time from the machine so that
/// the ID tokens the game services sign now are valid now.
class DemoServerClock final : public server::ServerClock {
public:
    explicit DemoServerClock(engine::DateTime now) : now_(now) {}
    void Set(engine::DateTime now) {
        // The same mutex guards LocalNow, so a reader on another thread never sees a half-written
        // time.
        std::lock_guard lock(mutex_);
        now_ = now;
    }
    engine::DateTime LocalNow() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    std::int64_t UnixSeconds() const override { return static_cast<std::int64_t>(std::time(nullptr)); }

private:
    mutable std::mutex mutex_;
    engine::DateTime now_;
};

}  // namespace

// Holds the clock and the server that is constructed with it. Members are destroyed in reverse
// order, so the clock must stay declared before promoter to outlive it. The optional lets the
// clock exist first and the server be built in a second step.
struct DemoEnvironment::Server {
    explicit Server(engine::DateTime now) : clock(now) {}
    DemoServerClock clock;
    std::optional<server::PromoterServer> promoter;
};

DemoEnvironment::DemoEnvironment(const DemoEnvironmentOptions& options, std::ostream& log)
    : contentSource_(options.contentSource), now_(options.now), apiKey_(options.apiKey) {
    std::error_code ec;
    dataFolder_ = options.dataFolder;
    if (dataFolder_.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "vexor-demo-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards. A failed lookup of the temporary folder is caught first, before anything is
        // created.
        if (ec || !mkdtemp(pattern.data())) {
            error_ = "cannot make a fresh data folder under the temporary folder";
            return;
        }
        dataFolder_ = pattern;
        // Set only once the folder exists, because RemoveDataFolder deletes the whole tree on the
        // strength of this flag.
        temporary_ = true;
    }
    // Also makes a given data folder that does not exist yet, as the parent of the game folder;
    // one that already exists is no error.
    std::filesystem::create_directories(gameFolder(), ec);
    if (ec) {
        error_ = "cannot make the data folder " + gameFolder().string() + ": " + ec.message();
        return;
    }
    if (temporary_)
        log << "data folder: a fresh temporary one, removed at the end (--data-dir keeps one)\n";
    else
        log << "data folder: " << dataFolder_.string() << "\n";

    // The content of this build, built where the built-in server serves it or the game reads it from disk.
    const bool needBuiltContent = options.content.empty();
    const std::filesystem::path builtContent = dataFolder_ / "content";
    if (needBuiltContent) {
        engine::ContentBuildOptions build;
        build.sourceFolder = options.contentSource;
        build.outFolder = builtContent;
        build.dataValidators = ContentValidators();
        const engine::ContentBuildReport report = engine::BuildContent(build);
        if (!report.ok) {
            error_ = "the content of " + options.contentSource.string() + " does not build";
            if (!report.errors.empty()) error_ += ": " + report.errors.front();
            return;
        }
        log << "content: " << report.manifest.labels.size() << " labels, " << report.assetCount << " assets\n";
    }

    // Made before the server starts, so a failure leaves nothing running.
    std::string cameraError;
    // The id stands in as the name when the card list cannot be read or has no such card; neither
    // case ends the set-up.
    std::string cardName = options.cameraCardId;
    std::vector<cards::CardEntry> cardList;
    if (cards::ReadCardList(contentSource_.string(), cardList, cameraError)) {
        for (const auto& card : cardList)
            if (card.id == options.cameraCardId) cardName = card.name;
    }
    // Drops the reason of a failed list read, so that the message below can only carry the
    // camera's own.
    cameraError.clear();
    if (!MakeDemoCamera(dataFolder_ / "camera", options.cameraCardId, cardName, camera_, cameraError)) {
        error_ = "the demo's camera cannot be made: " + cameraError;
        return;
    }
    log << "camera: a video of the printed Kivet card " << options.cameraCardId << ", then the poster\n";
    log << "front camera: a video of a drawn face\n";

    if (options.serverUrl.empty()) {
        server::ServerSettings settings;
        settings.apiKey = ServerSettings::Builtin().api_key;
        // The one copy in tokenSecret_ goes both to the server here and to the game in
        // GameOptions; the two must match for the server to accept the game's ID tokens.
        tokenSecret_ = FreshSecret();
        settings.idTokenSecret = tokenSecret_;
        settings.gameDataFile = options.contentSource / "data" / "game_data.json";
        server::ServerOptions serverOptions;
        serverOptions.settings = std::move(settings);
        std::filesystem::create_directories(dataFolder_ / "server", ec);
        serverOptions.databaseFile = dataFolder_ / "server" / "promoter.db";
        // With content named in the options nothing was built, so the server gets no content
        // folder.
        if (needBuiltContent) serverOptions.contentFolder = builtContent;
        server_ = std::make_unique<Server>(options.now);
        try {
            // The constructor reports failure by exception and Start by its return value; both end
            // in error_ with server_ reset, so later calls find no half-made server. The empty
            // callback discards the text it is handed.
            server_->promoter.emplace(std::move(serverOptions), server_->clock, [](std::string_view) {});
        } catch (const std::exception& e) {
            error_ = std::string("the built-in server cannot start: ") + e.what();
            server_.reset();
            return;
        }
        std::string startError;
        if (!server_->promoter->Start(0, &startError)) {
            error_ = "the built-in server cannot start: " + startError;
            server_.reset();
            return;
        }
        builtIn_ = true;
        entersCompetition_ = true;
        // Port 0 lets the system pick a free port, so the address is read only after Start has
        // succeeded.
        serverUrl_ = server_->promoter->BaseAddress();
        log << "server: the built-in reference server on a free loopback port\n";
    } else {
        serverUrl_ = options.serverUrl;
        // Paths are appended with their own slash, so all trailing ones go: an address ending in
        // "8080//" ends in "8080".
        while (!serverUrl_.empty() && serverUrl_.back() == '/')
            serverUrl_.pop_back();
        tokenSecret_ = options.tokenSecret;
        // Must be worked out before the next step fills an empty tokenSecret_, though compete
        // alone already makes it true.
        entersCompetition_ = !tokenSecret_.empty() || options.compete;
        // Tokens the server may refuse: it decides on the entry.
        if (tokenSecret_.empty() && options.compete) tokenSecret_ = FreshSecret();
        log << "server: " << serverUrl_ << "\n";
    }

    // Named content wins over both other sources, even when the built-in server runs.
    if (!options.content.empty()) {
        contentLocation_ = options.content;
        log << "content from: " << contentLocation_ << "\n";
    } else if (builtIn_) {
        contentLocation_ = serverUrl_ + "/content";
        log << "content from: the built-in server\n";
    } else {
        contentLocation_ = builtContent.string();
        log << "content from: this build's content, built into the data folder\n";
    }
}

// The server is stopped and destroyed before the folder goes, since its database file lies inside.
// A folder given by the caller is kept, and errors while deleting are ignored.
void DemoEnvironment::RemoveDataFolder() {
    if (server_ && server_->promoter) server_->promoter->Stop();
    server_.reset();
    if (!temporary_) return;
    std::error_code ignored;
    std::filesystem::remove_all(dataFolder_, ignored);
}

// Defined here because Server is only declared in the header, and unique_ptr needs the full type
// to delete it. It leaves the data folder in place, even a temporary one; removing that takes a
// call to RemoveDataFolder.
DemoEnvironment::~DemoEnvironment() {
    if (server_ && server_->promoter) server_->promoter->Stop();
}

GameRuntimeOptions DemoEnvironment::GameOptions(std::uint64_t seed) const {
    GameRuntimeOptions game;
    game.dataFolder = gameFolder();
    game.packagedFolder = contentSource_;
    game.audioFolder = contentSource_ / "audio";
    game.cameraFile = camera_.video;
    game.frontCameraFile = camera_.faceVideo;
    game.server.baseUrl = serverUrl_;
    game.content = contentLocation_;
    game.tokenSecret = tokenSecret_;
    // An empty key leaves the default of GameRuntimeOptions untouched.
    if (!apiKey_.empty()) game.server.api_key = apiKey_;
    // This is the launch time; SetServerNow does not change now_, so later calls still hand out
    // the same start.
    game.now = now_;
    game.seed = seed;
    return game;
}

void DemoEnvironment::SetServerNow(engine::DateTime now) {
    // Does nothing with another server, or once RemoveDataFolder has ended the built-in one.
    if (server_) server_->clock.Set(now);
}

}  // namespace vexor::app
