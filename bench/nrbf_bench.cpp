// The save record codec on a full 55-character record. For comparison, Mono's BinaryFormatter reads the same record
// with `mono nrbf_peer.exe time N full_record.nrbf` (the peer under tools/nrbf_peer; the interop tests leave the file
// in their build folder).
#include <benchmark/benchmark.h>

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

void BM_SaveDataDecode(benchmark::State& state) {
    const std::vector<std::uint8_t> encoded = vexor::EncodeSaveData(vexor::testing::FullSaveData());
    for (auto _ : state) {
        vexor::SaveDataResult decoded = vexor::DecodeSaveData(encoded);
        if (!decoded) state.SkipWithError(decoded.error.c_str());
        benchmark::DoNotOptimize(decoded.record->_vexorEXP.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(BM_SaveDataDecode);

/// The general reader alone, on the same stream: what the decode spends before filling the record.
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
