/*
 * Checks that a save record survives encoding and decoding, and that damaged or unsuitable streams
 * are refused with an exact message. A test starts from a SaveData, then either encodes it
 * straight to bytes or turns it into an nrbf document, edits that through Root, MemberOf and
 * ArrayOf, and writes it out. The bytes go to DecodeSaveData, which has two ways to read them: a
 * direct path that may decline a stream, and a document path that serves as the reference. Several
 * tests compare the two on identical bytes, so a change to one decoder must keep the other's
 * answers.
 */
#include "game/progress/save_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/serialization/nrbf_writer.h"
#include "tests/game/progress/save_data_sample.h"

namespace vexor {
namespace {

namespace nrbf = engine::nrbf;
using testing::FullSaveData;
using testing::kZeroDate;

// Returns a reference into the document, so edits through it reach the written stream. std::get
// throws if the root is not a class object, as it would after SetRoot to a string.
nrbf::ClassObject& Root(nrbf::Document& doc) {
    return std::get<nrbf::ClassObject>(*doc.Root());
}

// Finds a member by linear search and hands out a reference into the members vector, which an
// insert or erase there invalidates. An unknown name throws, so a misspelt name fails the test
// instead of leaving the document unedited.
nrbf::Member& MemberOf(nrbf::Document& doc, std::string_view name) {
    for (nrbf::Member& member : Root(doc).members) {
        if (member.name == name) return member;
    }
    throw std::logic_error("no member " + std::string(name));
}

// A class member stores just a reference id for an array; the array is an object of its own in the
// document. This follows the id, and std::get throws if the member holds something other than a
// reference, such as a Null set earlier.
nrbf::ArrayObject& ArrayOf(nrbf::Document& doc, std::string_view name) {
    return std::get<nrbf::ArrayObject>(*doc.Find(std::get<nrbf::Reference>(MemberOf(doc, name).value).id));
}

// Counts matches in raw bytes, stepping one byte past each hit, so overlapping matches count too:
// "aa" occurs twice in "aaa". The string copy keeps zero bytes, because it is built from iterators
// and not from a C string.
std::size_t Occurrences(const std::vector<std::uint8_t>& bytes, std::string_view text) {
    const std::string haystack(bytes.begin(), bytes.end());
    std::size_t count = 0;
    for (std::size_t at = haystack.find(text); at != std::string::npos; at = haystack.find(text, at + 1))
        ++count;
    return count;
}

TEST(SaveData, NewRecordHoldsTheNewGameDefaults) {
    // The ids mix three prefixes because the starting energy differs between them: 1 for the three
    // VXR_ ids and 0 for the BOS_ and CHR_ ones. The other per-character lists start uniform, with
    // one entry for each of the five ids.
    const SaveData data = SaveData::New({"VXR_A", "VXR_B", "VXR_C", "BOS_D", "CHR_E"}, "now", kZeroDate);
    EXPECT_EQ(data._saveVersion, 4);
    EXPECT_EQ(data._saveTimeStamp, "now");
    EXPECT_EQ(data._gID, "");
    EXPECT_EQ(data._playerAge, -1);
    EXPECT_FALSE(data._registerAsContestant);
    EXPECT_EQ(data._kivetsID, (std::vector<std::string>{"VXR_A", "VXR_B", "VXR_C", "BOS_D", "CHR_E"}));
    EXPECT_EQ(data._vexorEnergy, (std::vector<std::int32_t>{1, 1, 1, 0, 0}));
    EXPECT_EQ(data._vexorGYM, std::vector<std::int32_t>(5, 0));
    EXPECT_EQ(data._vexorLV, std::vector<std::int32_t>(5, 1));
    EXPECT_EQ(data._vexorEXP, std::vector<std::int32_t>(5, 0));
    EXPECT_EQ(data._unlockedKivets, std::vector<bool>(5, false));
    EXPECT_EQ(data._sendedKivets, std::vector<bool>(5, false));
    EXPECT_EQ(data._lastScanned, std::vector<std::string>(5, kZeroDate));
    EXPECT_EQ(data._unlockedMap, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(data._vexorGymUnlocked, (std::vector<bool>{true, false, false, false}));
    for (const auto* stars : {&data._bosBattleStar01, &data._bosBattleStar02, &data._bosBattleStar03,
                              &data._vexorGymStar, &data._vexorMiniGameStar}) {
        EXPECT_EQ(*stars, std::vector<std::int32_t>(4, 0));
    }
    EXPECT_EQ(data._vexorGymEnergy, std::vector<std::int32_t>(4, 3));
    EXPECT_EQ(data._vexorMiniGameEnergy, std::vector<std::int32_t>(4, 3));
}

TEST(SaveData, FullRecordRoundTrips) {
    const SaveData data = FullSaveData();
    for (std::string_view library : {kSaveDataLibrary, std::string_view("Other, Version=2.1.0.0")}) {
        const std::vector<std::uint8_t> bytes = EncodeSaveData(data, library);
        // The library name must appear exactly once, which also shows that the name passed in, and
        // not a fixed one, reached the stream.
        EXPECT_EQ(Occurrences(bytes, library), 1u);
        const SaveDataResult decoded = DecodeSaveData(bytes);
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(*decoded.record, data);
    }
}

TEST(SaveData, EqualTextsAreWrittenOnceAndReadBackThroughReferences) {
    SaveData data = SaveData::New(testing::SampleCharacterIds(), "2031-01-01 00:00:00", kZeroDate);
    // Puts one text in two plain members and one array element, so sharing has to work across both
    // kinds of place. The zero date goes further: New repeats it for 55 characters, yet the bytes
    // may hold it once.
    data._gID = "shared-name";
    data._playerName = "shared-name";
    data._kivetsID[7] = "shared-name";
    const std::vector<std::uint8_t> bytes = EncodeSaveData(data);
    EXPECT_EQ(Occurrences(bytes, "shared-name"), 1u);
    EXPECT_EQ(Occurrences(bytes, kZeroDate), 1u);
    const SaveDataResult decoded = DecodeSaveData(bytes);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(*decoded.record, data);
}

TEST(SaveData, MembersMatchByNameInAnyOrderAndUnknownOnesAreIgnored) {
    const SaveData data = FullSaveData();
    nrbf::Document doc = SaveDataDocument(data);
    auto& members = Root(doc).members;
    std::reverse(members.begin(), members.end());
    // The extra member lands in the middle of the list, so the decoder has to step over its
    // eight-byte value correctly to read the members behind it.
    members.insert(
        members.begin() + 5,
        nrbf::Member{"_futureField", nrbf::MemberType::Of(nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Int64),
                     nrbf::Primitive{std::int64_t{9}}});
    const SaveDataResult decoded = DecodeSaveData(nrbf::WriteDocument(doc));
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(*decoded.record, data);
}

TEST(SaveData, NullTextsReadAsEmpty) {
    const SaveData data = FullSaveData();
    nrbf::Document doc = SaveDataDocument(data);
    MemberOf(doc, "_gID").value = nrbf::Null{};
    // Index 3 is a multiple of three, so this character is unlocked and had a real scan date. The
    // empty text read back therefore comes from the null, while index 0 shows that its neighbours
    // keep their dates.
    ArrayOf(doc, "_lastScanned").elements[3] = nrbf::Null{};
    const SaveDataResult decoded = DecodeSaveData(nrbf::WriteDocument(doc));
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.record->_gID, "");
    EXPECT_EQ(decoded.record->_lastScanned[3], "");
    EXPECT_EQ(decoded.record->_lastScanned[0], data._lastScanned[0]);
}

TEST(SaveData, BytesAfterTheMessageEndAreIgnored) {
    std::vector<std::uint8_t> bytes = EncodeSaveData(FullSaveData());
    for (std::uint8_t b : {0x00, 0x0B, 0xFF, 0x06, 0x01})
        bytes.push_back(b);
    const SaveDataResult decoded = DecodeSaveData(bytes);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(*decoded.record, FullSaveData());
}

/// The direct path and the document path on one stream: the direct path decodes only what the document path
/// decodes, to the same record, and DecodeSaveData answers exactly what the document path answers.
void ExpectSameDecode(std::span<const std::uint8_t> bytes, const std::string& label) {
    const SaveDataResult reference = DecodeSaveDataByDocument(bytes);
    const std::optional<SaveDataView> direct = DecodeSaveDataDirect(bytes);
    // The direct path may decline a stream the document path accepts, so an empty result is no
    // failure here. The reverse is: a direct success needs a reference success with an equal
    // record.
    if (direct) {
        ASSERT_TRUE(reference) << label << ": decoded directly, refused by the document path: " << reference.error;
        ASSERT_EQ(direct->ToSaveData(), *reference.record) << label;
    }
    // Comparing both the optional record and the error text covers refused streams too, where the
    // records are empty and the messages must match word for word.
    const SaveDataResult decoded = DecodeSaveData(bytes);
    ASSERT_EQ(decoded.record, reference.record) << label;
    ASSERT_EQ(decoded.error, reference.error) << label;
}

TEST(SaveData, UsualLayoutsTakeTheDirectPath) {
    const SaveData full = FullSaveData();
    nrbf::Document withNulls = SaveDataDocument(full);
    MemberOf(withNulls, "_gID").value = nrbf::Null{};
    ArrayOf(withNulls, "_lastScanned").elements[3] = nrbf::Null{};
    // Two neighbouring nulls form a run, unlike the single null in _lastScanned above, so both
    // shapes pass through the direct path.
    ArrayOf(withNulls, "_kivetsID").elements[20] = nrbf::Null{};
    ArrayOf(withNulls, "_kivetsID").elements[21] = nrbf::Null{};
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } kStreams[] = {
        {"full record", EncodeSaveData(full)},
        {"other library", EncodeSaveData(full, "Other, Version=2.1.0.0")},
        {"new record", EncodeSaveData(SaveData::New(testing::SampleCharacterIds(), "2031-01-01 00:00:00", kZeroDate))},
        {"null texts and a null run", nrbf::WriteDocument(withNulls)},
        {"no characters", EncodeSaveData(SaveData::New({}, "", ""))},
    };
    for (const auto& stream : kStreams) {
        std::optional<SaveDataView> direct = DecodeSaveDataDirect(stream.bytes);
        // Getting the right record is not enough here: a fallback would hide a direct path that
        // has begun to decline ordinary streams, so its success is asserted by itself.
        ASSERT_TRUE(direct) << stream.name;
        const SaveDataView moved = std::move(*direct);  // its string arrays still view their texts
        EXPECT_EQ(moved.ToSaveData(), *DecodeSaveDataByDocument(stream.bytes).record) << stream.name;
    }
}

TEST(SaveData, DirectPathAgreesWithTheDocumentPathOnDamagedStreams) {
    const std::vector<std::uint8_t> bytes = EncodeSaveData(FullSaveData());
    for (std::size_t size = 0; size <= bytes.size(); ++size)
        ExpectSameDecode(std::span(bytes.data(), size), "prefix of " + std::to_string(size));
    // Every byte changed, in turn a little, a lot and entirely: record types, ids, counts, lengths, texts, values.
    const std::uint8_t kFlips[] = {0x01, 0x80, 0xFF};
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // The position picks the flip, so byte 4 gets kFlips[1], 0x80. Each round starts from a
        // fresh copy, which keeps the damage to a single byte.
        const std::uint8_t flip = kFlips[at % std::size(kFlips)];
        std::vector<std::uint8_t> changed = bytes;
        changed[at] ^= flip;
        ExpectSameDecode(changed, "byte " + std::to_string(at) + " ^ " + std::to_string(flip));
        // A fatal assertion inside ExpectSameDecode returns from that helper only. Without this
        // check the loop would go on and could report a failure for many later bytes.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(SaveData, OtherLayoutsFallBackToTheDocumentPath) {
    const SaveData data = FullSaveData();
    nrbf::Document reordered = SaveDataDocument(data);
    std::swap(Root(reordered).members[2], Root(reordered).members[3]);
    nrbf::Document sharedArray = SaveDataDocument(data);
    // Copies the reference, not the numbers, so both members name one array object. The two lists
    // differ in the sample (index 0 holds 0 and 3), so reading the wrong array would show.
    MemberOf(sharedArray, "_vexorGYM").value = MemberOf(sharedArray, "_vexorEnergy").value;
    SaveData shared = data;
    shared._vexorGYM = shared._vexorEnergy;
    const struct {
        const char* name;
        nrbf::Document document;
        SaveData expected;
    } kCases[] = {
        {"members in another order", std::move(reordered), data},
        {"two members sharing one array", std::move(sharedArray), shared},
    };
    for (const auto& each : kCases) {
        const std::vector<std::uint8_t> bytes = nrbf::WriteDocument(each.document);
        // Pins the split between the paths: the direct one must decline these layouts, and
        // DecodeSaveData must still return the full record.
        EXPECT_FALSE(DecodeSaveDataDirect(bytes)) << each.name;
        const SaveDataResult decoded = DecodeSaveData(bytes);
        ASSERT_TRUE(decoded) << each.name << ": " << decoded.error;
        EXPECT_EQ(*decoded.record, each.expected) << each.name;
    }
}

TEST(SaveData, TruncatedAtEveryByteGivesAnError) {
    const std::vector<std::uint8_t> bytes = EncodeSaveData(FullSaveData());
    // Stops one byte short of the full length, since the complete stream does decode.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const SaveDataResult decoded = DecodeSaveData(std::span(bytes.data(), size));
        ASSERT_FALSE(decoded) << "a prefix of " << size << " bytes decoded";
        // Searching backwards from position 0 can match at the start only, so this is a
        // starts-with test. The rest of the message varies with the cut.
        ASSERT_EQ(decoded.error.rfind("not a readable save stream: ", 0), 0u) << decoded.error;
    }
}

// One way to spoil a good record, with the exact error it must give. The name becomes part of the
// test name, so it must be unique and limited to characters GoogleTest accepts there.
struct BadRecord {
    const char* name;
    std::function<void(nrbf::Document&)> change;
    const char* error;
};

class UndecodableRecord : public ::testing::TestWithParam<BadRecord> {};

TEST_P(UndecodableRecord, IsRefusedWithAClearError) {
    const SaveData data = FullSaveData();
    nrbf::Document doc = SaveDataDocument(data);
    GetParam().change(doc);
    const SaveDataResult decoded = DecodeSaveData(nrbf::WriteDocument(doc));
    ASSERT_FALSE(decoded) << "decoded";
    EXPECT_EQ(decoded.error, GetParam().error);
}

// Adds an array of zeros that nothing refers to yet and returns its reference, for planting where
// a text belongs.
nrbf::Reference AddInts(nrbf::Document& doc, std::size_t count) {
    nrbf::ArrayObject array;
    array.elementType = nrbf::MemberType::Of(nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Int32);
    array.elements.assign(count, nrbf::Primitive{0});
    return nrbf::Reference{doc.Add(std::move(array))};
}

// Each entry breaks one rule and leaves the rest of the record valid, so the expected message can
// come from that rule alone. Cutting 4 bytes from a packed array removes one Int32: 55 entries
// become 54, and 4 become 3.
const BadRecord kBadRecords[] = {
    {"WrongClass", [](nrbf::Document& doc) { Root(doc).name = "OtherData"; },
     "wrong class: expected SaveData, found OtherData"},
    {"RootIsAString", [](nrbf::Document& doc) { doc.SetRoot(doc.Add(nrbf::StringObject{"SaveData"})); },
     "wrong class: the stream holds a String, expected SaveData"},
    {"MissingMember",
     [](nrbf::Document& doc) {
         auto& members = Root(doc).members;
         // Index 10 has to be _vexorLV, as the expected error names it; a new member order in the
         // document means a new index here.
         members.erase(members.begin() + 10);
     },
     "member _vexorLV is missing"},
    {"Int32MemberHoldsAString",
     [](nrbf::Document& doc) {
         const nrbf::Reference text{doc.Add(nrbf::StringObject{"4"})};
         MemberOf(doc, "_saveVersion") =
             nrbf::Member{"_saveVersion", nrbf::MemberType::Of(nrbf::BinaryType::String), text};
     },
     "member _saveVersion has type String, expected Int32"},
    {"BooleanMemberHoldsAnInt32",
     [](nrbf::Document& doc) {
         auto& member = MemberOf(doc, "_registerAsContestant");
         member.type = nrbf::MemberType::Of(nrbf::BinaryType::Primitive, nrbf::PrimitiveType::Int32);
         member.value = nrbf::Primitive{1};
     },
     "member _registerAsContestant has type Int32, expected Boolean"},
    {"StringMemberHoldsAnArray",
     [](nrbf::Document& doc) {
         // The member keeps its declared String type and just its reference changes, so the
         // decoder must look at the object it finds, not at the declaration.
         const nrbf::Reference ints = AddInts(doc, 2);
         MemberOf(doc, "_gID").value = ints;
     },
     "member _gID has type Int32[], expected String"},
    {"Int64Array",
     [](nrbf::Document& doc) {
         // The array's packed field only views its bytes, and the document is written after this
         // lambda returns, so the storage is static. Its 55 x 8 bytes keep the count at 55 and
         // leave the element type as the sole fault.
         static const std::string kLongs(55 * 8, '\0');
         auto& array = ArrayOf(doc, "_vexorEnergy");
         array.elementType.primitiveType = nrbf::PrimitiveType::Int64;
         array.packed = kLongs;
     },
     "member _vexorEnergy has type Int64[], expected Int32[]"},
    {"ObjectArrayOfIds",
     [](nrbf::Document& doc) {
         ArrayOf(doc, "_kivetsID").elementType = nrbf::MemberType::Of(nrbf::BinaryType::Object);
     },
     "member _kivetsID has type Object[], expected String[]"},
    {"TwoDimensionalArray",
     [](nrbf::Document& doc) {
         auto& array = ArrayOf(doc, "_vexorLV");
         array.shape = nrbf::BinaryArrayType::Rectangular;
         // 5 x 11 is still 55 elements, so the count fits and only the shape can be refused.
         array.lengths = {5, 11};
     },
     "member _vexorLV has type Int32[,], expected Int32[]"},
    {"NullArray", [](nrbf::Document& doc) { MemberOf(doc, "_unlockedMap").value = nrbf::Null{}; },
     "member _unlockedMap is null"},
    {"ElementThatIsNotAString",
     [](nrbf::Document& doc) {
         const nrbf::Reference ints = AddInts(doc, 1);
         ArrayOf(doc, "_lastScanned").elements[2] = ints;
     },
     "member _lastScanned element 2 has type Int32[], expected String"},
    {"ShortPerCharacterArray", [](nrbf::Document& doc) { ArrayOf(doc, "_vexorEXP").packed.remove_suffix(4); },
     "member _vexorEXP has 54 elements, _kivetsID has 55"},
    {"LongPerCharacterArray",
     [](nrbf::Document& doc) { ArrayOf(doc, "_sendedKivets").elements.emplace_back(nrbf::Primitive{true}); },
     "member _sendedKivets has 56 elements, _kivetsID has 55"},
    {"PerMapArrayOfThree", [](nrbf::Document& doc) { ArrayOf(doc, "_vexorGymStar").packed.remove_suffix(4); },
     "member _vexorGymStar has 3 elements, expected 4"},
};

INSTANTIATE_TEST_SUITE_P(SaveData, UndecodableRecord, ::testing::ValuesIn(kBadRecords),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveData, UnreadableStreamSaysWhereItFailed) {
    // The six bytes end inside the header id, which would fill bytes 5 to 8. Only byte 5 exists,
    // hence "1 left at byte 5".
    const std::uint8_t garbage[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF};
    const SaveDataResult decoded = DecodeSaveData(garbage);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error, "not a readable save stream: truncated header id: needs 4 bytes, 1 left at byte 5");
}

}  // namespace
}  // namespace vexor
