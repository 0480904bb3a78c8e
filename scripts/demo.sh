#!/usr/bin/env bash
# Sets up, builds the `vexor` program (optimised) and runs the main job: `vexor demo` (extra arguments are passed on).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup.sh
program=build/release/apps/vexor/vexor
log=build/demo-build.log
mkdir -p build
echo "demo: building $program (the first build takes a few minutes; its log is $log)"
# The compiler's output goes to the log; a terminal sees one progress line that counts the build steps.
progress() {
    local line
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        if [[ -t 1 && $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            printf '\rdemo: step %s of %s' "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
        fi
    done
    [[ -t 1 ]] && printf '\r\033[K'
    return 0
}
: >"$log"
if ! { cmake --preset release && cmake --build --preset release --target vexor -j "$(nproc)"; } 2>&1 | progress; then
    tail -n 40 "$log" >&2
    echo "demo: the build failed; the whole log is $log" >&2
    exit 1
fi
echo "demo: the program is $program (\"$program demo --help\" lists the demo's options)"
exec "$program" demo "$@"
