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

/// Int32 elements as the stream holds them: little-endian, in place.
class Int32Elements {
public:
    Int32Elements() = default;
    Int32Elements(const std::uint8_t* bytes, std::size_t count) : bytes_(bytes), count_(count) {}

    std::size_t size() const { return count_; }
    std::int32_t operator[](std::size_t index) const {
        const std::uint8_t* at = bytes_ + 4 * index;
        return static_cast<std::int32_t>(std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
                                         std::uint32_t{at[3]} << 24);
    }
    void CopyTo(std::vector<std::int32_t>& out) const;

private:
    const std::uint8_t* bytes_ = nullptr;
    std::size_t count_ = 0;
};

/// Boolean elements as the stream holds them, one byte each (any byte but 0 is true), in place.
class BooleanElements {
public:
    BooleanElements() = default;
    BooleanElements(const std::uint8_t* bytes, std::size_t count) : bytes_(bytes), count_(count) {}

    std::size_t size() const { return count_; }
    bool operator[](std::size_t index) const { return bytes_[index] != 0; }
    void CopyTo(std::vector<bool>& out) const;

private:
    const std::uint8_t* bytes_ = nullptr;
    std::size_t count_ = 0;
};

/// A save record read in place: the members of SaveData, with texts and elements viewing the stream bytes it was read
/// from, which must outlive it; a null text reads as "". Its one allocation holds the texts of the two string arrays.
/// Move-only, because those arrays view that allocation.
struct SaveDataView {
    SaveDataView() = default;
    SaveDataView(const SaveDataView&) = delete;
    SaveDataView& operator=(const SaveDataView&) = delete;
    SaveDataView(SaveDataView&&) noexcept = default;
    SaveDataView& operator=(SaveDataView&&) noexcept = default;

    std::int32_t _saveVersion = 0;
    std::string_view _saveTimeStamp;
    std::string_view _gID;
    std::string_view _playerName;
    std::string_view _playerEmail;
    std::int32_t _playerAge = 0;
    bool _registerAsContestant = false;
    std::span<const std::string_view> _kivetsID;
    Int32Elements _vexorEnergy;
    Int32Elements _vexorGYM;
    Int32Elements _vexorLV;
    Int32Elements _vexorEXP;
    BooleanElements _unlockedKivets;
    BooleanElements _sendedKivets;
    std::span<const std::string_view> _lastScanned;
    BooleanElements _unlockedMap;
    Int32Elements _bosBattleStar01;
    Int32Elements _bosBattleStar02;
    Int32Elements _bosBattleStar03;
    Int32Elements _vexorGymStar;
    Int32Elements _vexorGymEnergy;
    BooleanElements _vexorGymUnlocked;
    Int32Elements _vexorMiniGameStar;
    Int32Elements _vexorMiniGameEnergy;

    /// The record with its own copies of every text and element.
    SaveData ToSaveData() const;

    /// Storage of the string arrays' texts; the spans above view it.
    std::vector<std::string_view> texts;
    /// Bytes of the stream up to and including its end record.
    std::size_t streamLength = 0;
};

struct SaveDataResult {
    std::optional<SaveData> record;
    /// Why the bytes are not a save record, when `record` is empty.
    std::string error;
    /// Bytes after the stream's end record: not part of the record, and a sign of a damaged or tampered file.
    std::size_t trailingBytes = 0;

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
/// Streams laid out as the writers of the format lay out a SaveData are read straight into the record; any other
/// stream goes through the general reader, which also words the error of a stream that does not decode.
SaveDataResult DecodeSaveData(std::span<const std::uint8_t> bytes);

/// DecodeSaveData through the general reader's document alone: the reference the direct path is checked against.
SaveDataResult DecodeSaveDataByDocument(std::span<const std::uint8_t> bytes);

/// The direct path alone, in place: the record when the stream has the layout the writers of the format give a
/// SaveData and decodes, nothing otherwise (a broken stream or merely another layout; DecodeSaveData reads both).
/// Checks all that DecodeSaveData checks, and whatever it decodes, DecodeSaveDataByDocument decodes to the same record.
/// The view looks into `bytes`, which must outlive it.
std::optional<SaveDataView> DecodeSaveDataDirect(std::span<const std::uint8_t> bytes);

}  // namespace vexor
