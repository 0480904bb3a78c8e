// Save records against a real .NET BinaryFormatter (Mono, running tools/nrbf_peer): it must read what we write, and
// we must read what it writes, byte for byte the way it writes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/serialization/nrbf_reader.h"
#include "engine/serialization/nrbf_writer.h"
#include "game/progress/save_data.h"
#include "tests/game/progress/save_data_sample.h"

namespace vexor {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A status of -1 means the pipe never opened. Otherwise it is what pclose returned, where 0 is a
// clean exit.
struct PeerRun {
    int status = -1;
    std::string out;
};

/// Runs the peer with `arguments` and collects its standard output; its errors go to the test's output.
PeerRun Peer(const std::string& arguments) {
    // The program paths are quoted here but the arguments go to the shell as they are, so callers
    // wrap file names with Quoted.
    const std::string command = std::string("'") + VEXOR_MONO + "' '" + VEXOR_NRBF_PEER + "' " + arguments;
    PeerRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    // Appends exactly the count that was read, so a short last block adds no leftovers from the
    // buffer. A count of 0 ends the loop.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    // Closing waits for the peer to finish, so files it writes are complete when this function
    // returns.
    run.status = pclose(pipe);
    return run;
}

// Creates the folder on each call, so both our writer and the peer can open the returned path
// without any setup.
fs::path InteropFile(const std::string& name) {
    fs::create_directories(VEXOR_INTEROP_DIR);
    return fs::path(VEXOR_INTEROP_DIR) / name;
}

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Returns void because ASSERT_TRUE needs that. A failed write ends only this helper, and the
// calling test runs on with the failure recorded.
void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// A missing file gives an empty vector, so the problem shows up later as a failed decode.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The keys must match the field names the peer reports. A field added to the record has to be
// added here as well, or the comparison does not see its value.
json ToJson(const SaveData& d) {
    return json{
        {"_saveVersion", d._saveVersion},
        {"_saveTimeStamp", d._saveTimeStamp},
        {"_gID", d._gID},
        {"_playerName", d._playerName},
        {"_playerEmail", d._playerEmail},
        {"_playerAge", d._playerAge},
        {"_registerAsContestant", d._registerAsContestant},
        {"_kivetsID", d._kivetsID},
        {"_vexorEnergy", d._vexorEnergy},
        {"_vexorGYM", d._vexorGYM},
        {"_vexorLV", d._vexorLV},
        {"_vexorEXP", d._vexorEXP},
        {"_unlockedKivets", d._unlockedKivets},
        {"_sendedKivets", d._sendedKivets},
        {"_lastScanned", d._lastScanned},
        {"_unlockedMap", d._unlockedMap},
        {"_bosBattleStar01", d._bosBattleStar01},
        {"_bosBattleStar02", d._bosBattleStar02},
        {"_bosBattleStar03", d._bosBattleStar03},
        {"_vexorGymStar", d._vexorGymStar},
        {"_vexorGymEnergy", d._vexorGymEnergy},
        {"_vexorGymUnlocked", d._vexorGymUnlocked},
        {"_vexorMiniGameStar", d._vexorMiniGameStar},
        {"_vexorMiniGameEnergy", d._vexorMiniGameEnergy},
    };
}

void ExpectSameFields(const json& ours, const json& theirs) {
    ASSERT_TRUE(theirs.is_object()) << theirs;
    // The count catches fields that only the peer has, since the loop below walks our names alone.
    EXPECT_EQ(theirs.size(), ours.size());
    for (const auto& [name, value] : ours.items()) {
        // Has to stop before the lookup below, because reading an absent key from a const json
        // object is undefined.
        ASSERT_TRUE(theirs.contains(name)) << name;
        EXPECT_EQ(value, theirs[name]) << name;
    }
}

/// Where two streams first differ, for a readable failure; "identical" when they do not.
std::string FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    // When one stream is a prefix of the other, the index stops at the shorter length. Sizes 10
    // and 12 with equal starts report byte 10.
    if (i == a.size() && i == b.size()) return "identical";
    return "first difference at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " and " +
           std::to_string(b.size());
}

json ParsePeerJson(const PeerRun& run) {
    EXPECT_EQ(run.status, 0) << run.out;
    // With exceptions off, unreadable output becomes a discarded value instead of a throw.
    // ExpectSameFields then fails on it, as it is not an object.
    return json::parse(run.out, nullptr, false);
}

// The stamp is a fixed text, so two calls give equal records. The library name test below relies
// on this when it encodes one and compares with another.
SaveData NewRecord() {
    return SaveData::New(testing::SampleCharacterIds(), "2031-01-01 08:00:00", testing::kZeroDate);
}

// The parameter picks the record and also names its file, so the two runs do not overwrite each
// other.
class BinaryFormatterReadsOurRecord : public ::testing::TestWithParam<const char*> {};

TEST_P(BinaryFormatterReadsOurRecord, EveryFieldMatches) {
    // Converted to std::string first, because comparing two char pointers would compare addresses
    // and not text.
    const SaveData data = std::string(GetParam()) == "full" ? testing::FullSaveData() : NewRecord();
    const fs::path file = InteropFile(std::string("ours_") + GetParam() + ".nrbf");
    WriteFile(file, EncodeSaveData(data));
    ExpectSameFields(ToJson(data), ParsePeerJson(Peer("dump " + Quoted(file))));
}

INSTANTIATE_TEST_SUITE_P(Interop, BinaryFormatterReadsOurRecord, ::testing::Values("full", "new"));

// The library name is part of the stream but not of the record, so a foreign one must leave all
// the fields unchanged.
TEST(Interop, BinaryFormatterReadsOurRecordUnderAnyLibraryName) {
    const fs::path file = InteropFile("ours_library.nrbf");
    WriteFile(file,
              EncodeSaveData(NewRecord(), "Somebody.Else, Version=3.2.1.0, Culture=neutral, PublicKeyToken=null"));
    ExpectSameFields(ToJson(NewRecord()), ParsePeerJson(Peer("dump " + Quoted(file))));
}

/// BinaryFormatter's layout is the one the direct path reads, and it reads it as the general reader does.
void ExpectDirectPath(const std::vector<std::uint8_t>& bytes) {
    const std::optional<SaveDataView> direct = DecodeSaveDataDirect(bytes);
    ASSERT_TRUE(direct) << "BinaryFormatter's stream did not take the direct path";
    // The document reader serves as the reference. Both paths must agree on the whole record, not
    // just both succeed.
    const SaveDataResult reference = DecodeSaveDataByDocument(bytes);
    ASSERT_TRUE(reference) << reference.error;
    EXPECT_EQ(direct->ToSaveData(), *reference.record);
}

TEST(Interop, WeReadWhatBinaryFormatterWrites) {
    const fs::path file = InteropFile("theirs.nrbf");
    // Must come before the file is read, because this run creates it. The JSON it prints is the
    // reference for the decoded fields.
    const json theirs = ParsePeerJson(Peer("write " + Quoted(file)));
    const std::vector<std::uint8_t> bytes = ReadFile(file);
    const SaveDataResult decoded = DecodeSaveData(bytes);
    ASSERT_TRUE(decoded) << decoded.error;
    ExpectSameFields(ToJson(*decoded.record), theirs);
    ExpectDirectPath(bytes);

    // Its own library name, its references to repeated strings: written back the same way, byte for byte.
    const engine::nrbf::ReadResult read = engine::nrbf::ReadDocument(bytes);
    ASSERT_TRUE(read) << read.error.Text();
    // std::get throws if the root is anything but a class object, which ends the test here.
    const auto& root = std::get<engine::nrbf::ClassObject>(*read.document->Root());
    EXPECT_EQ(root.libraryName.rfind("nrbf_peer, ", 0), 0u) << root.libraryName;
    // The name found in the stream is passed back, since it is part of the bytes and any other
    // name would make them differ.
    EXPECT_EQ(FirstDifference(EncodeSaveData(*decoded.record, root.libraryName), bytes), "identical");
}

TEST(Interop, WeReadBinaryFormatterNullRuns) {
    const fs::path file = InteropFile("theirs_nulls.nrbf");
    json theirs = ParsePeerJson(Peer("write-nulls " + Quoted(file)));
    const std::vector<std::uint8_t> bytes = ReadFile(file);
    const SaveDataResult decoded = DecodeSaveData(bytes);
    ASSERT_TRUE(decoded) << decoded.error;
    // The record holds an empty string where the stream has a null id, so the peer's nulls are
    // turned into empty strings before comparing.
    for (auto& id : theirs["_kivetsID"]) {
        if (id.is_null()) id = "";
    }
    ExpectSameFields(ToJson(*decoded.record), theirs);
    ExpectDirectPath(bytes);

    const engine::nrbf::ReadResult read = engine::nrbf::ReadDocument(bytes);
    ASSERT_TRUE(read) << read.error.Text();
    // Written back from the document and not from the record, because the record no longer tells a
    // null id from an empty one.
    EXPECT_EQ(FirstDifference(engine::nrbf::WriteDocument(*read.document), bytes), "identical");
}

TEST(Interop, PeerTimesDecodesOfAFullRecord) {
    // Kept in the build tree: the file the benchmark comparison times BinaryFormatter on.
    const fs::path file = InteropFile("full_record.nrbf");
    WriteFile(file, EncodeSaveData(testing::FullSaveData()));
    const PeerRun run = Peer("time 3 " + Quoted(file));
    // Checked first, because stod throws when the output does not start with a number.
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_GT(std::stod(run.out), 0.0) << run.out;
}

}  // namespace
}  // namespace vexor
