#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"
ctest --preset ci -j "$(nproc)"
# The save-file reader is fuzzed for a bounded time on every run.
bash scripts/fuzz_nrbf.sh 30 >build/fuzz-nrbf.log 2>&1 || { tail -40 build/fuzz-nrbf.log; exit 1; }
tail -1 build/fuzz-nrbf.log
# The benchmark programs must keep running; a very short pass checks that they do.
build/ci/bench/vexor_bench --benchmark_min_time=0.001 >/dev/null
echo "benchmarks: ran"
