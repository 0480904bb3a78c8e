// libFuzzer target for the MS-NRBF reader, built apart from the gcc build by scripts/fuzz_nrbf.sh.
//
// Any input must read to a document or to an error inside the input, never crash or read out of bounds; a document
// that reads must write, and what is written must read back and write the same bytes again. The save decoder runs on
// every input too, both ways, which must agree. Built with VEXOR_NRBF_SEED_WRITER, the file is instead a program that
// writes a seed corpus from our own encoder into the folder it is given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "engine/serialization/nrbf_reader.h"
#include "engine/serialization/nrbf_writer.h"
#include "game/progress/save_data.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "nrbf fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // The save decoder's direct path decodes only what its document path decodes, and to the same record.
    const vexor::SaveDataResult decoded = vexor::DecodeSaveDataByDocument(bytes);
    if (const std::optional<vexor::SaveDataView> direct = vexor::DecodeSaveDataDirect(bytes)) {
        if (!decoded) Broken("the direct save decode accepts a stream the document path refuses");
        if (direct->ToSaveData() != *decoded.record) Broken("the direct save decode gives another record");
    }

    const engine::nrbf::ReadResult read = engine::nrbf::ReadDocument(bytes);
    if (!read) {
        if (read.error.offset > size || read.error.what.empty()) Broken("an error outside the input, or without words");
        return 0;
    }
    if (read.document->StreamLength() > size) Broken("a stream longer than the input");
    const std::vector<std::uint8_t> first = engine::nrbf::WriteDocument(*read.document);
    const engine::nrbf::ReadResult again = engine::nrbf::ReadDocument(first);
    if (!again) {
        std::fprintf(stderr, "%s\n", again.error.Text().c_str());
        Broken("a written document does not read back");
    }
    if (engine::nrbf::WriteDocument(*again.document) != first) Broken("a document read back writes other bytes");
    return 0;
}

#ifdef VEXOR_NRBF_SEED_WRITER
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/serialization/nrbf_sample_document.h"
#include "tests/game/progress/save_data_sample.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    using namespace vexor;
    write("seed_full_record", EncodeSaveData(testing::FullSaveData()));
    write("seed_new_record",
          EncodeSaveData(SaveData::New({"VXR_A", "VXR_B", "VXR_C", "CHR_D"}, "2031-01-01 00:00:00", testing::kZeroDate)));
    write("seed_every_record_kind", engine::nrbf::WriteDocument(engine::nrbf::testing::SampleDocument()));
    return 0;
}
#endif
