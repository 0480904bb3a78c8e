/*
 * Describes the save record as data, so that code handling it can loop over one table instead of
 * naming each member. A row ties a stream name to the same member in the owning record and in the
 * view, and adds the group it belongs to. The two pointer variants list their alternatives in the
 * same order, and a compile-time check holds the rows to that. The type constants at the end give
 * the stream type for each of the six kinds of member.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/serialization/nrbf_document.h"
#include "game/progress/save_data.h"

/// The member table of the save record, shared by its document codec (save_data.cpp) and its direct decoder
/// (save_data_direct_decoder.cpp); internal to game_progress.
namespace vexor::detail {

// Merges several callables into one overload set, so that `std::visit` can pick the right one by
// the type of pointer a variant holds.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Deduces the base list from the callables given in braces, since the types of lambdas cannot be
// written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Tells what a pointer's type cannot: two lists with the same element type may run along different
// things, one entry per character or one per map.
enum class Group { Single, PerCharacter, PerMap };

using FieldPointer = std::variant<std::int32_t SaveData::*, bool SaveData::*, std::string SaveData::*,
                                  std::vector<std::int32_t> SaveData::*, std::vector<bool> SaveData::*,
                                  std::vector<std::string> SaveData::*>;

/// The same members in a SaveDataView, alternative for alternative.
using ViewPointer = std::variant<std::int32_t SaveDataView::*, bool SaveDataView::*, std::string_view SaveDataView::*,
                                 Int32Elements SaveDataView::*, BooleanElements SaveDataView::*,
                                 std::span<const std::string_view> SaveDataView::*>;

// One row of the table. A new member needs its name, both pointers and its group, placed where the
// record declares it.
struct Field {
    std::string_view name;
    // The active alternative is also the member's kind: index 0 is an `int32` and index 3 a vector
    // of them.
    FieldPointer pointer;
    ViewPointer view;
    Group group;
};

/// The members in the order the record declares them; the stream's member names.
inline constexpr Field kFields[] = {
    {"_saveVersion", &SaveData::_saveVersion, &SaveDataView::_saveVersion, Group::Single},
    {"_saveTimeStamp", &SaveData::_saveTimeStamp, &SaveDataView::_saveTimeStamp, Group::Single},
    {"_gID", &SaveData::_gID, &SaveDataView::_gID, Group::Single},
    {"_playerName", &SaveData::_playerName, &SaveDataView::_playerName, Group::Single},
    {"_playerEmail", &SaveData::_playerEmail, &SaveDataView::_playerEmail, Group::Single},
    {"_playerAge", &SaveData::_playerAge, &SaveDataView::_playerAge, Group::Single},
    {"_registerAsContestant", &SaveData::_registerAsContestant, &SaveDataView::_registerAsContestant, Group::Single},
    {"_kivetsID", &SaveData::_kivetsID, &SaveDataView::_kivetsID, Group::PerCharacter},
    {"_vexorEnergy", &SaveData::_vexorEnergy, &SaveDataView::_vexorEnergy, Group::PerCharacter},
    {"_vexorGYM", &SaveData::_vexorGYM, &SaveDataView::_vexorGYM, Group::PerCharacter},
    {"_vexorLV", &SaveData::_vexorLV, &SaveDataView::_vexorLV, Group::PerCharacter},
    {"_vexorEXP", &SaveData::_vexorEXP, &SaveDataView::_vexorEXP, Group::PerCharacter},
    {"_unlockedKivets", &SaveData::_unlockedKivets, &SaveDataView::_unlockedKivets, Group::PerCharacter},
    {"_sendedKivets", &SaveData::_sendedKivets, &SaveDataView::_sendedKivets, Group::PerCharacter},
    {"_lastScanned", &SaveData::_lastScanned, &SaveDataView::_lastScanned, Group::PerCharacter},
    {"_unlockedMap", &SaveData::_unlockedMap, &SaveDataView::_unlockedMap, Group::PerMap},
    {"_bosBattleStar01", &SaveData::_bosBattleStar01, &SaveDataView::_bosBattleStar01, Group::PerMap},
    {"_bosBattleStar02", &SaveData::_bosBattleStar02, &SaveDataView::_bosBattleStar02, Group::PerMap},
    {"_bosBattleStar03", &SaveData::_bosBattleStar03, &SaveDataView::_bosBattleStar03, Group::PerMap},
    {"_vexorGymStar", &SaveData::_vexorGymStar, &SaveDataView::_vexorGymStar, Group::PerMap},
    {"_vexorGymEnergy", &SaveData::_vexorGymEnergy, &SaveDataView::_vexorGymEnergy, Group::PerMap},
    {"_vexorGymUnlocked", &SaveData::_vexorGymUnlocked, &SaveDataView::_vexorGymUnlocked, Group::PerMap},
    {"_vexorMiniGameStar", &SaveData::_vexorMiniGameStar, &SaveDataView::_vexorMiniGameStar, Group::PerMap},
    {"_vexorMiniGameEnergy", &SaveData::_vexorMiniGameEnergy, &SaveDataView::_vexorMiniGameEnergy, Group::PerMap},
};

// Compares kinds by variant index, so `_saveVersion` must give 0 on both sides. It does not
// compare names, so a new row has to name the same member three times.
constexpr bool SameMembers() {
    for (const Field& field : kFields) {
        if (field.pointer.index() != field.view.index()) return false;
    }
    return true;
}
// A new alternative must go at the same position in both variants, or equal indices no longer mean
// equal kinds.
static_assert(SameMembers(), "every member has the same kind in SaveData and SaveDataView");

// `Primitive` only says that the value is stored inline, so the second argument is needed to tell
// which primitive it is.
inline constexpr auto kInt32 =
    engine::nrbf::MemberType::Of(engine::nrbf::BinaryType::Primitive, engine::nrbf::PrimitiveType::Int32);
inline constexpr auto kBoolean =
    engine::nrbf::MemberType::Of(engine::nrbf::BinaryType::Primitive, engine::nrbf::PrimitiveType::Boolean);
// Strings need no second argument, as the format defines no further type information for them.
inline constexpr auto kString = engine::nrbf::MemberType::Of(engine::nrbf::BinaryType::String);
// As with single values, a primitive array must also name its element type.
inline constexpr auto kInt32Array =
    engine::nrbf::MemberType::Of(engine::nrbf::BinaryType::PrimitiveArray, engine::nrbf::PrimitiveType::Int32);
inline constexpr auto kBooleanArray =
    engine::nrbf::MemberType::Of(engine::nrbf::BinaryType::PrimitiveArray, engine::nrbf::PrimitiveType::Boolean);
inline constexpr auto kStringArray = engine::nrbf::MemberType::Of(engine::nrbf::BinaryType::StringArray);

}  // namespace vexor::detail
