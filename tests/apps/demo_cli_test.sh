#!/usr/bin/env bash
# vexor demo on a fresh data folder plays a first start; again on the same folder, a returning player.
set -euo pipefail
vexor="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$vexor" demo --data-dir "$work/data" --now "2026-05-04 10:00:00" --user-name "Rina" > "$work/first.txt"
grep -q "first start registered" "$work/first.txt"
grep -q "Registrasi username 'Rina'telah Berhasil" "$work/first.txt"
grep -q "scene MainMenu_Scene" "$work/first.txt"

"$vexor" demo --data-dir "$work/data" --now "2026-05-05 10:00:00" > "$work/again.txt"
grep -q "returning player Rina" "$work/again.txt"
if grep -q "Registrasi" "$work/again.txt"; then echo "a returning player registered again" >&2; exit 1; fi

# Against a server of its own (which cannot check this run's ID tokens), with the content of this build.
"$vexor" server --port 0 --db "$work/server.db" > "$work/server.txt" 2> "$work/server.log" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
# Waits for the line itself; the bound (60 s) only ends a run whose server never comes up.
for _ in $(seq 600); do
    grep -q "listening on" "$work/server.txt" && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
url="$(sed -n 's/^listening on //p' "$work/server.txt")"
[[ -n "$url" ]] || { echo "the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
"$vexor" demo --data-dir "$work/own" --server "$url" --user-name "Tono" > "$work/own.txt"
grep -q "skip the competition" "$work/own.txt"
grep -q "first start registered" "$work/own.txt"

# Content read from a folder built by the content command.
"$vexor" content build --source "$(dirname "$0")/../../content" --out "$work/built" > /dev/null
"$vexor" demo --data-dir "$work/local" --content "$work/built" > "$work/local.txt"
grep -q "content from: $work/built" "$work/local.txt"
grep -q "first start registered" "$work/local.txt"

# Bad options are refused with a reason and a non-zero code.
if "$vexor" demo --data-dir "$work/other" --now "yesterday" 2> "$work/err.txt"; then exit 1; fi
grep -q -- "--now must be" "$work/err.txt"
if "$vexor" demo --data-dir "$work/other" --server "http://promo.example" 2> "$work/err.txt"; then exit 1; fi
grep -q "plain http:// is only allowed for a loopback host" "$work/err.txt"
echo "demo: first and returning start passed"
