#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serialization/nrbf_document.h"

namespace vexor {

/// The library name written into a save stream when the caller names none: the one the game's records have always
/// carried, so that a standard BinaryFormatter reading the file without a binder finds the class.
inline constexpr std::string_view kSaveDataLibrary =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

/// The save record, member for member as the stream carries it (class "SaveData"). Members 8 to 15 hold one element
/// per character, in the fixed character order; members 16 to 24 hold one element per map slot (4).
struct SaveData {
    std::int32_t _saveVersion = 4;
    std::string _saveTimeStamp;
    std::string _gID;
    std::string _playerName;
    std::string _playerEmail;
    std::int32_t _playerAge = -1;
    bool _registerAsContestant = false;
    std::vector<std::string> _kivetsID;
    std::vector<std::int32_t> _vexorEnergy;
    std::vector<std::int32_t> _vexorGYM;
    std::vector<std::int32_t> _vexorLV;
    std::vector<std::int32_t> _vexorEXP;
    std::vector<bool> _unlockedKivets;
    std::vector<bool> _sendedKivets;
    std::vector<std::string> _lastScanned;
    std::vector<bool> _unlockedMap;
    std::vector<std::int32_t> _bosBattleStar01;
    std::vector<std::int32_t> _bosBattleStar02;
    std::vector<std::int32_t> _bosBattleStar03;
    std::vector<std::int32_t> _vexorGymStar;
    std::vector<std::int32_t> _vexorGymEnergy;
    std::vector<bool> _vexorGymUnlocked;
    std::vector<std::int32_t> _vexorMiniGameStar;
    std::vector<std::int32_t> _vexorMiniGameEnergy;

    static constexpr std::size_t kMapSlots = 4;

    /// A new player's record: version 4, stamped `nowText`, no identity, age -1; one element per id of
    /// `characterIds` (energy 1 for the first three, 0 for the others; gym energy 0; level 1; last scan
    /// `zeroDateText`); map slot 0 and its gym unlocked, gym and mini-game energy 3 everywhere, no stars.
    static SaveData New(const std::vector<std::string>& characterIds, const std::string& nowText,
                        const std::string& zeroDateText);

    bool operator==(const SaveData&) const = default;
};

struct SaveDataResult {
    std::optional<SaveData> record;
    /// Why the bytes are not a save record, when `record` is empty.
    std::string error;

    explicit operator bool() const { return record.has_value(); }
};

/// The record as a document of the stream format: class "SaveData" of library `libraryName`, its 24 members typed as
/// declared, arrays as their own objects, each distinct text one string object. The document's texts are views into
/// `data` and `libraryName`, which must outlive it.
engine::nrbf::Document SaveDataDocument(const SaveData& data, std::string_view libraryName = kSaveDataLibrary);

/// The record as an MS-NRBF stream, as a standard BinaryFormatter writes it, naming `libraryName` as the class's
/// library. Equal strings are written once and referenced after that. The arrays are written as they are.
std::vector<std::uint8_t> EncodeSaveData(const SaveData& data, std::string_view libraryName = kSaveDataLibrary);

/// Reads a record from an MS-NRBF stream written by any BinaryFormatter-compatible writer: the root must be class
/// "SaveData" holding the 24 members by name, in any order, each with its type; other members are ignored. A null
/// string, or a null element of a string array, reads as "". The per-character arrays must all be as long as
/// `_kivetsID` and the per-map arrays 4 long.
SaveDataResult DecodeSaveData(std::span<const std::uint8_t> bytes);

}  // namespace vexor
