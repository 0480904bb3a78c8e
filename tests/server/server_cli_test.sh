#!/usr/bin/env bash
# `vexor server` as a process: it says where it listens, answers, stops cleanly on SIGTERM and SIGINT, keeps its
# records across the restart, and refuses bad start-up options with one line.
set -euo pipefail
vexor="$1"
dir="$(mktemp -d)"
pid=""
cleanup() {
    if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$dir"
}
trap cleanup EXIT

start() {
    # Emptied first: the wait below must not read the listening line of the server started before.
    : >"$dir/out"
    "$vexor" server --port 0 --db "$dir/promoter.db" --settings "$dir/settings.json" >"$dir/out" 2>"$dir/err" &
    pid=$!
    # Waits for the line itself; the bound (60 s) only ends a run whose server never comes up.
    for _ in $(seq 600); do
        if grep -q '^listening on http://127.0.0.1:[0-9]*$' "$dir/out"; then break; fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    address="$(sed -n 's/^listening on //p' "$dir/out")"
    if [[ -z "$address" ]]; then
        echo "no listening line; output: $(cat "$dir/out")" >&2
        cat "$dir/err" >&2
        exit 1
    fi
}

stop() {
    kill "-$1" "$pid"
    local status=0
    wait "$pid" || status=$?
    pid=""
    [[ $status -eq 0 ]] || { echo "exit status $status after SIG$1" >&2; cat "$dir/err" >&2; exit 1; }
}

echo '{"characterDatas": [{"charCID": "VXR_ASTRA", "charScanVal": 100}]}' >"$dir/game_data.json"
printf '{"app_version": 9, "api_key": "%s", "id_token_secret": "a-secret-for-the-cli-test", "game_data_file": "game_data.json"}' \
    "$(printf 'k%.0s' $(seq 64))" >"$dir/settings.json"

start
python3 - "$address" <<'PY'
import sys, urllib.request, urllib.parse, urllib.error
base = sys.argv[1]
assert urllib.request.urlopen(base + "/version.txt").read() == b"9"
body = urllib.parse.urlencode({"cid": "10001", "user_name": "cli player", "app_version": "9"}).encode()
assert urllib.request.urlopen(base + "/API", body).status == 200
PY
stop TERM
grep -q 'POST /API cid=10001 200' "$dir/err"

start
python3 - "$address" <<'PY'
import json, sys, urllib.request, urllib.parse, urllib.error
base = sys.argv[1]
body = urllib.parse.urlencode({"cid": "10001", "user_name": "cli player"}).encode()
try:
    urllib.request.urlopen(base + "/API", body)
    raise SystemExit("the name was free again after the restart")
except urllib.error.HTTPError as e:
    assert e.code == 422, e.code
login = urllib.parse.urlencode({"cid": "10002", "user_name": "cli player"}).encode()
data = json.load(urllib.request.urlopen(base + "/API", login))["data"]
assert data["user_name"] == "cli player" and len(data["user_key"]) == 64
PY
stop INT

fails() {
    if "$vexor" server "$@" >"$dir/out" 2>"$dir/err"; then echo "started with $*" >&2; exit 1; fi
    [[ $(wc -l <"$dir/err") -eq 1 ]] || { echo "no one-line reason for $*" >&2; cat "$dir/err" >&2; exit 1; }
}
echo '{"api_key": "short"}' >"$dir/bad.json"
fails --port 0 --db "$dir/promoter.db" --settings "$dir/bad.json"
fails --port 0 --db "$dir/promoter.db" --settings "$dir/settings.json" --tls-cert "$dir/cert.pem"
fails --port 0 --db "$dir/no/such/folder/promoter.db" --settings "$dir/settings.json"
echo "server command: ok"
