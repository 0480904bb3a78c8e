// The save record codec on a full 55-character record. For comparison, Mono's BinaryFormatter reads the same record
// with `mono nrbf_peer.exe time N full_record.nrbf` (the peer under tools/nrbf_peer; the interop tests leave the file
// in their build folder, tests/game/progress/interop). It prints the median of its timed rounds in microseconds.
#include <benchmark/benchmark.h>

#include <optional>
#include <span>

#include "engine/serialization/nrbf_reader.h"
#include "game/progress/save_data.h"
#include "tests/game/progress/save_data_sample.h"

namespace {

void BM_SaveDataEncode(benchmark::State& state) {
    const vexor::SaveData data = vexor::testing::FullSaveData();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> encoded = vexor::EncodeSaveData(data);
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_SaveDataEncode);

/// A decode into a SaveData of its own: `record` as the game decodes (the direct path for the usual layout),
/// `by_document` through the general reader's document only, as every stream went before the direct path.
void BM_SaveDataDecode(benchmark::State& state, vexor::SaveDataResult (*decode)(std::span<const std::uint8_t>)) {
    const std::vector<std::uint8_t> encoded = vexor::EncodeSaveData(vexor::testing::FullSaveData());
    for (auto _ : state) {
        vexor::SaveDataResult decoded = decode(encoded);
        if (!decoded) state.SkipWithError(decoded.error.c_str());
        benchmark::DoNotOptimize(decoded.record->_vexorEXP.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK_CAPTURE(BM_SaveDataDecode, record, &vexor::DecodeSaveData);
BENCHMARK_CAPTURE(BM_SaveDataDecode, by_document, &vexor::DecodeSaveDataByDocument);

/// The direct path alone, reading the record in place: every check of a decode, without copying texts and elements
/// out. A stream that does not take the direct path shows as an error.
void BM_SaveDataDecodeDirect(benchmark::State& state) {
    const std::vector<std::uint8_t> encoded = vexor::EncodeSaveData(vexor::testing::FullSaveData());
    for (auto _ : state) {
        std::optional<vexor::SaveDataView> decoded = vexor::DecodeSaveDataDirect(encoded);
        if (!decoded) {
            state.SkipWithError("the record did not take the direct path");
            break;
        }
        benchmark::DoNotOptimize(decoded->_lastScanned.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(BM_SaveDataDecodeDirect);

/// Copying a full record: the allocations any decode into a SaveData of its own pays (its texts of over 15 bytes and
/// its vectors), the floor under BM_SaveDataDecode.
void BM_SaveDataCopy(benchmark::State& state) {
    const vexor::SaveData data = vexor::testing::FullSaveData();
    for (auto _ : state) {
        vexor::SaveData copy = data;
        benchmark::DoNotOptimize(copy._vexorEXP.data());
    }
}
BENCHMARK(BM_SaveDataCopy);

/// The general reader alone, on the same stream: what the by_document decode spends before filling the record.
void BM_NrbfReadDocument(benchmark::State& state) {
    const std::vector<std::uint8_t> encoded = vexor::EncodeSaveData(vexor::testing::FullSaveData());
    for (auto _ : state) {
        engine::nrbf::ReadResult read = engine::nrbf::ReadDocument(encoded);
        benchmark::DoNotOptimize(read.document->RootId());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(BM_NrbfReadDocument);

}  // namespace
