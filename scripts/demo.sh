#!/usr/bin/env bash
# Sets up, builds the optimised binaries, and runs the main job: `vexor demo` (extra arguments are passed on).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec build/release/apps/vexor/vexor demo "$@"
