// The game master's sends to the promoter's server and the answers to their retry windows.
#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/runtime.h"
#include "engine/web/http_operation.h"
#include "game/core/game_master.h"
#include "game/online/server_api.h"

namespace vexor {
namespace {

constexpr const char* kContacting = "Menghubungi Server ";
constexpr const char* kNotRegistered = "Kamu harus terdaftar dalam kompetisi untuk mengirimkan score. CODE: ER01";
constexpr const char* kNoToken =
    "Gagal menghubungi server. Pastikan kamu terkoneksi dengan internet ketika mulai bermain. CODE: ER02";
constexpr const char* kScoreSent = "Score berhasil terkirim";
constexpr const char* kNightClosed =
    "Waktu bermain kamu sudah melebihi jam 10 malam, skor - mu tidak dihitung oleh sistem. Saatnya kamu istirahat!";
constexpr const char* kRefused = "Gagal mengirimkan score.\n Pastikan kamu terhubung dengan internet. \n \n CODE: ER03";
// The status code is appended directly: 500 ends the text with "CODE: ER500", and a send that had
// no operation ends it with "CODE: ER0".
constexpr const char* kFailedPrefix = "Gagal mengirimkan score.\nPastikan kamu terhubung dengan internet.\n \n CODE: ER";
constexpr const char* kLevelFailed = "Gagal mengirimkan score.\nPastikan kamu terhubung dengan internet.";

// Empty text counts as blank, since `all_of` holds for an empty range. The `unsigned char`
// parameter matters: `isspace` is undefined for the negative values a plain `char` can take.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

// A null operation is a failure with code 0, so it matches neither 404 nor 403 and takes the
// general retry path.
bool Failed(const std::shared_ptr<engine::HttpOperation>& op) { return !op || !op->Succeeded(); }
int Code(const std::shared_ptr<engine::HttpOperation>& op) { return op ? op->statusCode() : 0; }

}  // namespace

std::shared_ptr<engine::HttpOperation> GameMaster::PostScore(int gameID, int score) {
    auto* api = runtime().FindService<ServerApi>();
    if (!api) {
        runtime().log().Error("no server client: the score of game " + std::to_string(gameID) + " is not sent");
        return nullptr;
    }
    // The id and token are read at the moment of posting, so a retry goes out with the current
    // ones.
    const std::string gid = playerData ? playerData->gID : std::string();
    return api->Post(SendScoreForm(gid, accessToken, gameID, score, appVersion));
}

engine::Routine GameMaster::SendScoreToServer(int gameID, int userScore) {
    if (dravimoorMode) co_return;
    ShowPlainWindow(kContacting);
    // Parked before the first wait, because the answer to window 51 comes after this routine has
    // ended, and `OnInfoWindowResponse` restarts it from these two fields. Endings without a retry
    // clear them; those that open window 51 keep them.
    tempGameID = gameID;
    tempScore = userScore;
    const std::string gid = playerData ? playerData->gID : std::string();
    const std::string token = accessToken;
    co_await engine::WaitForRealSeconds(1);
    if (Blank(gid)) {
        ShowOkWindow(kNotRegistered);
        ClearTemps();
        co_return;
    }
    if (Blank(token)) {
        ShowOkWindow(kNoToken);
        ClearTemps();
        co_return;
    }
    co_await engine::NextFrame{};
    ShowPlainWindow("Mengirimkan score ke Server ");
    auto op = PostScore(gameID, userScore);
    if (op) co_await engine::WaitForOperation(op);
    if (!Failed(op)) {
        ClearTemps();
        ShowOkWindow(kScoreSent);
    } else if (Code(op) == 404) {
        // A 404 is answered with the closed-at-night text and no RETRY button, so nothing needs to
        // stay parked.
        ClearTemps();
        ShowOkWindow(kNightClosed);
    } else if (Code(op) == 403) {
        ShowInfoWindow(51, 0, kRefused, "RETRY", "CANCEL", true);
    } else {
        ShowInfoWindow(51, 0, kFailedPrefix + std::to_string(Code(op)), "RETRY", "CANCEL", true);
    }
}

// Posts up to four scores one after another and notes each result in `mainGameErrorList`: entries
// 0 to 2 for the bosses, 3 for the level. If only boss slot 1 fails, the list is {false, true,
// false, false}, window 52 opens, and RETRY posts game `areaID` + 2 alone.
engine::Routine GameMaster::MainGameSendScoreToServer(int areaID, int inGameScore) {
    // The retry flag belongs to this one send: taken at once, so no ending (the night closing, a failed retry whose
    // window is cancelled) leaves it set for the next level's send, which would then skip its new score.
    const bool retry = std::exchange(isSendScoreRetry, false);
    if (dravimoorMode) co_return;
    ShowPlainWindow(kContacting);
    const std::string gid = playerData ? playerData->gID : std::string();
    if (Blank(gid)) {
        ShowOkWindow(kNotRegistered);
        ClearTemps();
        co_return;
    }
    if (Blank(accessToken)) {
        ShowOkWindow(kNoToken);
        ClearTemps();
        co_return;
    }
    co_await engine::WaitForRealSeconds(1);
    ShowPlainWindow("Mengirimkan score ke server ");

    // Boss slots first (all of them, or on a retry only those that failed), then the level score.
    for (int slot = 0; slot < 3; ++slot) {
        if (retry && !mainGameErrorList[static_cast<std::size_t>(slot)]) continue;
        // With `areaID` 10 the bosses are games 11, 12 and 13 and the level itself is 10, the same
        // numbering as `getGameIDForBoss`.
        auto op = PostScore(areaID + slot + 1, coreMapStatus.bossScore[static_cast<std::size_t>(slot)]);
        if (op) co_await engine::WaitForOperation(op);
        // Written on success too, so a full send overwrites marks left by an earlier cancelled
        // one, and a retry clears those it mends.
        mainGameErrorList[static_cast<std::size_t>(slot)] = Failed(op);
    }
    if (!retry) {
        tempGameID = areaID;
        tempScore = inGameScore;
    }
    if (!retry || mainGameErrorList[3]) {
        auto op = PostScore(tempGameID, tempScore);
        if (op) co_await engine::WaitForOperation(op);
        if (!Failed(op)) {
            mainGameErrorList[3] = false;
        } else if (Code(op) == 404) {
            // Ends the whole send without a retry, so boss failures noted above are dropped as
            // well.
            mainGameErrorList.fill(false);
            ClearTemps();
            ShowOkWindow(kNightClosed);
            co_return;
        } else {
            mainGameErrorList[3] = true;
        }
    }
    const bool anyFailed = std::any_of(mainGameErrorList.begin(), mainGameErrorList.end(), [](bool f) { return f; });
    if (anyFailed) {
        ShowInfoWindow(52, 0, kLevelFailed, "RETRY", "CANCEL", true);
    } else {
        ClearTemps();
        ShowOkWindow(kScoreSent);
    }
}

// `cid` is taken by value so that the text lives in the routine's frame across the waits.
engine::Routine GameMaster::SendKivetsToServer(std::string cid) {
    if (dravimoorMode) co_return;
    runtime().log().Info("DEBUG SENDING KIVETS");
    co_await engine::NextFrame{};
    auto* api = runtime().FindService<ServerApi>();
    std::shared_ptr<engine::HttpOperation> op;
    if (api) {
        const std::string name = playerData ? playerData->playerName : std::string();
        // The scanned id goes to the server unchanged; the substitution further down serves only
        // the local look-up of the points.
        op = api->Post(RegisterKivetForm(userKey, name, cid));
        co_await engine::WaitForOperation(op);
    }
    if (Failed(op)) {
        runtime().log().Info("DEBUG: error mengirim kivets");
        co_return;
    }
    // The villain scanned as one Kivet is announced with the value of its first form.
    const CharacterData* data = GetCharData(cid == "BOS_MORDAK" ? std::string("BOS_MORDAK_A") : cid);
    // An id missing from the table still gets the confirmation, with 0 points.
    const int value = data ? data->charScanVal : 0;
    AppendInfoWindow("\n\nKivets mu telah berhasil didaftarkan!\nKamu mendapatkan score sebesar " +
                     std::to_string(value) + " poin.");
}

void GameMaster::OnInfoWindowResponse(DvSender, const DvPayload& e) {
    const auto* answer = e.TryGet<DvIntPair>();
    if (!answer || answer->second != 0) return;  // Only "RETRY" (button A) does anything.
    // -1 in the temps means no score is parked. A score of 0 is valid and can be retried.
    if (answer->first == 51 && tempGameID >= 0 && tempScore >= 0) {
        StartRoutine(SendScoreToServer(tempGameID, tempScore), "SendScoreToServer");
    } else if (answer->first == 52) {
        // Raised before the routine starts, because the routine takes and lowers the flag as its
        // first step; without it all four scores would be posted again.
        isSendScoreRetry = true;
        StartRoutine(MainGameSendScoreToServer(tempGameID, tempScore), "MainGameSendScoreToServer");
    }
}

}  // namespace vexor
