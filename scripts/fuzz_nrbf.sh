#!/usr/bin/env bash
# Fuzzes the MS-NRBF reader for a bounded time with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
# Built with clang into build/fuzz-nrbf, apart from the gcc build; the seed corpus comes from our own encoder.
# Usage: scripts/fuzz_nrbf.sh [SECONDS]   (default 60). Exits non-zero when the fuzzer finds a fault.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -eq 0 ]]; then
    echo "fuzz_nrbf: the time must be a whole number of seconds above 0, not '$seconds'" >&2
    exit 2
fi
out=build/fuzz-nrbf
mkdir -p "$out/corpus"
sources=(engine/serialization/nrbf_*.cpp game/progress/save_data.cpp game/progress/save_data_direct_decoder.cpp)
common=(-std=c++20 -g -O1 -I. -Wall -Wextra -Wno-unused-parameter)

clang++ "${common[@]}" -DVEXOR_NRBF_SEED_WRITER tests/fuzz/nrbf_reader_fuzz.cpp "${sources[@]}" -o "$out/nrbf_seed_writer"
"$out/nrbf_seed_writer" "$out/corpus"

clang++ "${common[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
    tests/fuzz/nrbf_reader_fuzz.cpp "${sources[@]}" -o "$out/nrbf_reader_fuzz"
UBSAN_OPTIONS=print_stacktrace=1 "$out/nrbf_reader_fuzz" -max_total_time="$seconds" -max_len=16384 \
    -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus"
echo "fuzz_nrbf: no fault in ${seconds} s"
