#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"
ctest --preset ci -j "$(nproc)"
# The benchmark programs must keep running; a very short pass checks that they do.
build/ci/bench/vexor_bench --benchmark_min_time=0.001 >/dev/null
echo "benchmarks: ran"
