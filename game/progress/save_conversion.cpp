/*
 * Translates between the in-memory `PlayerData` and the flat `SaveData` record, where each
 * character or map field is an array of its own. Both directions match characters by position in
 * the built-in character list, so that order ties a record to its characters. Writing starts from
 * a fresh record and overwrites it; reading starts from default progress and fills in what the
 * record holds.
 */
#include "game/progress/save_conversion.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/progress/character_list.h"

namespace vexor {
namespace {

/// Our own stored form, or the culture text of a save written by the game's earlier releases.
engine::DateTime ParseStored(const std::string& text, const char* what, engine::Log* log) {
    // The stored form is tried first and the culture form only when that fails. Unreadable text
    // costs just this one date, not the whole load.
    if (auto parsed = engine::DateTime::FromStoredText(text)) return *parsed;
    if (auto parsed = engine::DateTime::FromCultureText(text)) return *parsed;
    if (log) log->Warning(std::string("save record: unreadable ") + what + " \"" + text + "\", using the zero date");
    return engine::DateTime::Zero();
}

// Lets a short array in a record fall back per element instead of being read past its end.
template <class T>
T At(const std::vector<T>& values, std::size_t i, T fallback) {
    return i < values.size() ? values[i] : fallback;
}

}  // namespace

SaveData ProcessedSaveData(const PlayerData& player, engine::Log* log) {
    if (log) log->Info("processing save");
    const auto& ids = CharacterList::Builtin().ids();
    // `New` sizes the character arrays to `ids` and the map arrays to the slot count, so the
    // indexed writes below stay in range. The zero dates are placeholders.
    SaveData save =
        SaveData::New(ids, engine::DateTime::Zero().ToStoredText(), engine::DateTime::Zero().ToStoredText());
    save._gID = player.gID;
    save._playerName = player.playerName;
    save._playerEmail = player.playerEmail;
    save._playerAge = player.playerAge;
    save._registerAsContestant = player.registerAsContestant;
    // The smaller count bounds both sides. Characters of the list that the player lacks keep the
    // values `New` gave them.
    const std::size_t n = std::min(player.kivetsDatas.size(), ids.size());
    for (std::size_t i = 0; i < n; ++i) {
        const PlayerVexorData& d = player.kivetsDatas[i].second;
        save._vexorEnergy[i] = d.energy;
        save._vexorGYM[i] = d.gymEnergy;
        save._vexorLV[i] = d.lv;
        save._vexorEXP[i] = d.exp;
        save._unlockedKivets[i] = d.unlocked;
        save._sendedKivets[i] = d.sended;
        save._lastScanned[i] = d.last_scan.ToStoredText();
    }
    for (std::size_t j = 0; j < SaveData::kMapSlots; ++j) {
        const PlayerMainMapData& m = player.mainMapData[j];
        save._unlockedMap[j] = m.mapUnlocked;
        save._bosBattleStar01[j] = m.bosBattleStar01;
        save._bosBattleStar02[j] = m.bosBattleStar02;
        save._bosBattleStar03[j] = m.bosBattleStar03;
        save._vexorGymStar[j] = m.vexorGymStar;
        save._vexorGymEnergy[j] = m.vexorGymEnergy;
        save._vexorGymUnlocked[j] = m.vexorGymUnlocked;
        save._vexorMiniGameStar[j] = m.vexorMiniGameStar;
        save._vexorMiniGameEnergy[j] = m.vexorMiniGameEnergy;
    }
    return save;
}

PlayerData PlayerDataFromSave(const SaveData& save, engine::Log* log) {
    PlayerData player;
    player.SetLog(log);
    player.saveTimeStamp = ParseStored(save._saveTimeStamp, "time stamp", log);
    player.saveVersion = save._saveVersion;
    player.gID = save._gID;
    player.playerName = save._playerName;
    player.playerEmail = save._playerEmail;
    player.playerAge = save._playerAge;
    if (save._saveVersion >= 2) player.registerAsContestant = save._registerAsContestant;

    const auto& ids = CharacterList::Builtin().ids();
    // The energy array's length stands for the number of stored characters. Another array may be
    // shorter: with 10 energies but 8 levels, characters 8 and 9 get level 1 through `At`.
    const std::size_t stored = save._vexorEnergy.size();
    if (stored != ids.size() && log)
        log->Warning("save record holds " + std::to_string(stored) + " characters, the game knows " +
                     std::to_string(ids.size()) + "; matching by position");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        PlayerVexorData d;
        if (i < stored) {
            d.energy = At(save._vexorEnergy, i, 0);
            d.lv = At(save._vexorLV, i, 1);
            d.exp = At(save._vexorEXP, i, 0);
            d.unlocked = At<bool>(save._unlockedKivets, i, false);
            d.sended = At<bool>(save._sendedKivets, i, false);
            d.last_scan = ParseStored(At(save._lastScanned, i, std::string()), "last scan", log);
            if (save._saveVersion >= 4) d.gymEnergy = At(save._vexorGYM, i, 3);
        }
        // Runs for each id, stored or not, so the entries follow the list order that
        // `ProcessedSaveData` relies on when it writes by index.
        player.kivetsDatas.Add(ids[i], d);
    }
    for (std::size_t j = 0; j < SaveData::kMapSlots; ++j) {
        // `mainMapData` is indexed with the slot count of `SaveData`, so that count must not
        // exceed `PlayerData::kMapSlots`.
        PlayerMainMapData& m = player.mainMapData[j];
        m.mapUnlocked = At<bool>(save._unlockedMap, j, false);
        m.bosBattleStar01 = At(save._bosBattleStar01, j, 0);
        m.bosBattleStar02 = At(save._bosBattleStar02, j, 0);
        m.bosBattleStar03 = At(save._bosBattleStar03, j, 0);
        m.vexorGymStar = At(save._vexorGymStar, j, 0);
        m.vexorGymEnergy = At(save._vexorGymEnergy, j, 0);
        m.vexorGymUnlocked = At<bool>(save._vexorGymUnlocked, j, false);
        m.vexorMiniGameStar = At(save._vexorMiniGameStar, j, 0);
        m.vexorMiniGameEnergy = At(save._vexorMiniGameEnergy, j, 0);
    }
    return player;
}

}  // namespace vexor
