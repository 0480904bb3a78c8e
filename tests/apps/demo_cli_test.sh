#!/usr/bin/env bash
# vexor demo as a process. $2 names the part:
#   replay   the same options twice give the same transcript, byte for byte, and leave no temporary folder behind;
#            a data folder given is kept, and a second run on it plays a returning player
#   servers  against a separately started server: with its settings the competition is entered, without them it is
#            skipped, and --compete lets the server refuse it; content read from a folder the content command built
#   failure  a server that does not answer: the last line names the failed request
set -euo pipefail
vexor="$1"
part="$2"
work="$(mktemp -d)"
server=""
cleanup() {
    if [[ -n "$server" ]]; then kill "$server" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$*" >&2; exit 1; }
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"

case "$part" in
replay)
    "$vexor" demo --now "2026-05-04 10:00:00" --seed 7 --user-name "Rina" >"$work/one.txt"
    "$vexor" demo --now "2026-05-04 10:00:00" --seed 7 --user-name "Rina" >"$work/two.txt"
    cmp "$work/one.txt" "$work/two.txt" || { diff "$work/one.txt" "$work/two.txt" >&2; fail "two runs differ"; }
    [[ -z "$(ls -A "$TMPDIR")" ]] || fail "the temporary data folders were left: $(ls "$TMPDIR")"
    for line in "first start registered" "Registrasi username 'Rina'telah Berhasil" "scene MainMenu_Scene" \
        "chooses the first map" "chooses the dance game" "shows a list of"; do
        grep -qF -- "$line" "$work/one.txt" || fail "no \"$line\" in the transcript"
    done
    if grep -q "Canvas/" "$work/one.txt"; then fail "object paths in a transcript without --verbose"; fi
    "$vexor" demo --now "2026-05-04 10:00:00" --seed 7 --verbose >"$work/verbose.txt"
    grep -q "(Canvas/MainPanel/Play)" "$work/verbose.txt" || fail "no object paths with --verbose"

    "$vexor" demo --data-dir "$work/data" --now "2026-05-04 10:00:00" --user-name "Rina" >"$work/first.txt"
    grep -q "first start registered" "$work/first.txt"
    grep -qF "data folder kept: $work/data" "$work/first.txt"
    "$vexor" demo --data-dir "$work/data" --now "2026-05-05 10:00:00" >"$work/again.txt"
    grep -q "returning player Rina" "$work/again.txt"
    if grep -q "Registrasi" "$work/again.txt"; then fail "a returning player registered again"; fi
    ;;
servers)
    printf '{"api_key": "%s", "id_token_secret": "a-secret-the-demo-shares"}' \
        "$(sed -n 's/.*"api_key": "\([A-Za-z0-9]*\)".*/\1/p' "$(dirname "$0")/../../content/data/server_settings.json")" \
        >"$work/settings.json"
    "$vexor" server --port 0 --db "$work/server.db" --settings "$work/settings.json" >"$work/server.txt" \
        2>"$work/server.log" &
    server=$!
    # Waits for the line itself; the bound (60 s) only ends a run whose server never comes up.
    for _ in $(seq 600); do
        grep -q "listening on" "$work/server.txt" && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    url="$(sed -n 's/^listening on //p' "$work/server.txt")"
    [[ -n "$url" ]] || fail "the server did not start: $(cat "$work/server.log")"

    "$vexor" demo --server "$url" --settings "$work/settings.json" --user-name "Sari" >"$work/settings.txt"
    grep -q "Registrasi kompetisi telah berhasil" "$work/settings.txt" || fail "no competition entry with --settings"
    "$vexor" demo --server "$url" --user-name "Tono" >"$work/own.txt"
    grep -q "skip the competition" "$work/own.txt"
    grep -q "first start registered" "$work/own.txt"
    "$vexor" demo --server "$url" --compete --user-name "Budi" >"$work/compete.txt"
    grep -q "Gagal melakukan Registrasi" "$work/compete.txt" || fail "the server did not refuse the entry"
    grep -q "the competition entry was refused" "$work/compete.txt"
    grep -q "first start registered" "$work/compete.txt"

    "$vexor" content build --source "$(dirname "$0")/../../content" --out "$work/built" >/dev/null
    "$vexor" demo --content "$work/built" >"$work/local.txt"
    grep -qF "content from: $work/built" "$work/local.txt"
    grep -q "first start registered" "$work/local.txt"
    ;;
failure)
    # A port the system gave out and that was closed again: nothing listens there.
    port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    code=0
    "$vexor" demo --server "http://127.0.0.1:$port" >"$work/out.txt" 2>"$work/err.txt" || code=$?
    [[ $code -eq 1 ]] || fail "exit code $code against a server that is not there"
    last="$(tail -n 1 "$work/err.txt")"
    # The game goes on past a failed version check; the first step it cannot make is the registration.
    [[ "$last" == "vexor demo: failed: the request cid 10001 registration failed ("*"Couldn't connect"*"); then "* ]] ||
        fail "the last line was: $last"
    ;;
*)
    fail "unknown part $part"
    ;;
esac
echo "demo $part: passed"
