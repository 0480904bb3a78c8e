#!/usr/bin/env bash
# The save commands of the vexor tool on real files: a new record dumps as JSON, broken files fail with one line.
set -euo pipefail
vexor="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

"$vexor" save new "$dir/gdt.dv" >/dev/null
"$vexor" save dump "$dir/gdt.dv" >"$dir/dump.json"
python3 - "$dir/dump.json" <<'PY'
import json, sys
record = json.load(open(sys.argv[1]))
names = list(record)
assert names[0] == "_saveVersion" and names[-1] == "_vexorMiniGameEnergy" and len(names) == 24, names
assert record["_saveVersion"] == 4 and record["_playerAge"] == -1
assert record["_registerAsContestant"] is False
assert len(record["_kivetsID"]) == 55 and record["_vexorEnergy"][:4] == [1, 1, 1, 0]
assert record["_unlockedMap"] == [True, False, False, False]
PY

# An existing file is kept unless --force is given.
printf 'keep me' >"$dir/other.dv"
code=0
"$vexor" save new "$dir/other.dv" >"$dir/out" 2>"$dir/err" || code=$?
[[ $code -eq 1 && $(cat "$dir/other.dv") == "keep me" ]] || { echo "save new replaced a file without --force" >&2; exit 1; }
grep -q -- "exists; give --force to replace it" "$dir/err"
"$vexor" save new --force "$dir/other.dv" >/dev/null
"$vexor" save dump "$dir/other.dv" >/dev/null

fails() {
    local what="$1" file="$2"
    if "$vexor" save dump "$file" >"$dir/out" 2>"$dir/err"; then
        echo "dump of $what succeeded" >&2; exit 1
    fi
    [[ $(wc -l <"$dir/err") -eq 1 ]] || { echo "dump of $what did not say why in one line" >&2; cat "$dir/err" >&2; exit 1; }
    # The file is named once, however the reading failed.
    [[ $(grep -o -F -- "$file" "$dir/err" | wc -l) -eq 1 ]] || { echo "dump of $what named the file twice" >&2; cat "$dir/err" >&2; exit 1; }
}
printf 'garbage' >"$dir/garbage.dv"
head -c 100 "$dir/gdt.dv" >"$dir/truncated.dv"
: >"$dir/empty.dv"
fails "a garbage file" "$dir/garbage.dv"
fails "a truncated file" "$dir/truncated.dv"
fails "an empty file" "$dir/empty.dv"
fails "a missing file" "$dir/missing.dv"
mkfifo "$dir/pipe.dv"
# A FIFO with no writer would block a reader for ever: it is refused before it is opened for reading.
if timeout 30 "$vexor" save dump "$dir/pipe.dv" >"$dir/out" 2>"$dir/err"; then
    echo "dump of a FIFO succeeded" >&2; exit 1
fi
grep -q "not a regular file" "$dir/err" || { echo "dump of a FIFO did not say why" >&2; cat "$dir/err" >&2; exit 1; }

# Bytes after the end record: the record is dumped, with a warning that counts them.
cat "$dir/gdt.dv" >"$dir/tail.dv"
printf 'extra' >>"$dir/tail.dv"
"$vexor" save dump "$dir/tail.dv" >"$dir/tail.json" 2>"$dir/err"
cmp -s "$dir/tail.json" "$dir/dump.json" || { echo "a trailing tail changed the dump" >&2; exit 1; }
grep -q "warning: 5 bytes after the end record of $dir/tail.dv are ignored" "$dir/err" ||
    { echo "no warning for trailing bytes" >&2; cat "$dir/err" >&2; exit 1; }
echo "save commands: ok"
