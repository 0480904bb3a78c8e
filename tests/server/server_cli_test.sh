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
# Without settings, started from another folder: the game data of this checkout says which Kivets exist, and the
# start-up notes say how to set what is missing.
: >"$dir/out"
(cd / && exec "$vexor" server --port 0 --db "$dir/defaults.db" >"$dir/out" 2>"$dir/err") &
pid=$!
for _ in $(seq 100); do grep -q '^listening on' "$dir/out" && break; sleep 0.1; done
address="$(sed -n 's/^listening on //p' "$dir/out")"
[[ -n "$address" ]] || { echo "no listening line without settings" >&2; cat "$dir/err" >&2; exit 1; }
grep -q 'no api_key set: .*set "api_key" .* in the --settings file' "$dir/err"
grep -q 'no id_token_secret set: .*set "id_token_secret"' "$dir/err"
if grep -q 'no game data file' "$dir/err"; then echo "the checkout's game data was not found" >&2; exit 1; fi
python3 - "$address" <<'PY'
import json, sys, urllib.request, urllib.parse, urllib.error
base = sys.argv[1]
def post(fields):
    try:
        with urllib.request.urlopen(base + "/API", urllib.parse.urlencode(fields).encode()) as r:
            return r.status, json.load(r)
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode()
assert post({"cid": "10001", "user_name": "kivet checker"})[0] == 200
status, answer = post({"cid": "10002", "user_name": "kivet checker"})
key = answer["data"]["user_key"]
status, answer = post({"cid": "20001", "user_key": key, "user_kivet": "VXR_NO_SUCH_ROBOT"})
assert status == 400 and "not a Kivet" in answer, (status, answer)
assert post({"cid": "20001", "user_key": key, "user_kivet": "VXR_UNIT_B"})[0] == 200
PY
stop TERM

fails() {
    local code=0
    "$vexor" server "$@" >"$dir/out" 2>"$dir/err" || code=$?
    [[ $code -ne 0 ]] || { echo "started with $*" >&2; exit 1; }
    [[ $(wc -l <"$dir/err") -eq 1 ]] || { echo "no one-line reason for $*" >&2; cat "$dir/err" >&2; exit 1; }
}
fails_saying() {
    local want="$1"
    shift
    fails "$@"
    grep -qF -- "$want" "$dir/err" || { echo "no \"$want\" for $*:" >&2; cat "$dir/err" >&2; exit 1; }
}
echo '{"api_key": "short"}' >"$dir/bad.json"
fails_saying "api_key must be 64 letters and digits" --port 0 --db "$dir/promoter.db" --settings "$dir/bad.json"
fails_saying "--tls-cert and --tls-key go together" \
    --port 0 --db "$dir/promoter.db" --settings "$dir/settings.json" --tls-cert "$dir/cert.pem"
fails_saying "$dir/no/such/folder/promoter.db" \
    --port 0 --db "$dir/no/such/folder/promoter.db" --settings "$dir/settings.json"
fails_saying "--db $dir is a folder" --port 0 --db "$dir" --settings "$dir/settings.json"
printf 'this is not a database, only some text that is long enough to look like a header of one\n%.0s' $(seq 20) \
    >"$dir/garbage.db"
fails_saying "$dir/garbage.db" --port 0 --db "$dir/garbage.db" --settings "$dir/settings.json"

# A port another process holds (the system picks it, this test keeps it open) is refused with the reason.
python3 - "$dir/held" <<'PY' &
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen()
open(sys.argv[1] + ".tmp", "w").write(str(s.getsockname()[1]))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
time.sleep(600)
PY
holder=$!
trap 'kill $holder 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 100); do [[ -s "$dir/held" ]] && break; sleep 0.1; done
port="$(cat "$dir/held")"
fails_saying "cannot listen on 127.0.0.1:$port: address already in use" \
    --port "$port" --db "$dir/promoter.db" --settings "$dir/settings.json"
kill $holder
echo "server command: ok"
