#!/usr/bin/env bash
# Write load on the promoter server: registrations and score posts at 32, 256 and 2,000 connections.
#   bench/server_load.sh BUILD_DIR sqlite     one server in the benchmark's process on a fresh SQLite file, and then
#                                             board reads over HTTP (1,000,000 players, 10,000 contestants)
#   bench/server_load.sh BUILD_DIR postgres   two `vexor server` processes on one fresh PostgreSQL database, the
#                                             clients spread over both (as behind a load balancer)
# Further arguments go to vexor_bench (e.g. --benchmark_filter=BM_ServerScorePosts/20000/256). On PostgreSQL the
# board reads (1,000,000 players, 10,000 contestants) run afterwards on a database of their own.
# The PostgreSQL cluster is a throw-away one in a temporary folder (run as "nobody" when this runs as root), with
# the server's durable defaults (fsync on, synchronous commits); it is stopped and removed at the end.
set -euo pipefail
build="${1:?usage: server_load.sh BUILD_DIR sqlite|postgres [vexor_bench arguments]}"
backend="${2:?usage: server_load.sh BUILD_DIR sqlite|postgres [vexor_bench arguments]}"
shift 2
bench=("$build/bench/vexor_bench" --benchmark_filter='BM_Server(Registrations|ScorePosts)' "$@")
boards=("$build/bench/vexor_bench" --benchmark_filter='BM_BoardRead/.*/postgres:1' "$@")

if [[ "$backend" == sqlite ]]; then
    exec "$build/bench/vexor_bench" --benchmark_filter='BM_Server(Registrations|ScorePosts|BoardReads)' "$@"
fi
[[ "$backend" == postgres ]] || { echo "server_load: the backend is sqlite or postgres, not $backend" >&2; exit 2; }

bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
[[ -x "$bin/initdb" ]] || { echo "server_load: no PostgreSQL server binaries (scripts/setup.sh installs them)" >&2; exit 1; }
folder="$(mktemp -d /tmp/vexor-load-XXXXXX)"
run_as=()
if [[ $(id -u) -eq 0 ]]; then
    run_as=(runuser -u nobody --)
    chown nobody "$folder"
fi
servers=()
cleanup() {
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null || true; done
    "${run_as[@]}" "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$folder"
}
trap cleanup EXIT

port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
"${run_as[@]}" "$bin/initdb" -D "$folder/data" -U vexor --auth=trust -E UTF8 --no-locale >"$folder/initdb.log" 2>&1 ||
    { cat "$folder/initdb.log" >&2; exit 1; }
"${run_as[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 120 \
    -o "-c listen_addresses='' -k $folder -p $port -c max_connections=400 -c shared_buffers=512MB" start >/dev/null
url="postgresql:///vexor?host=$folder&port=$port&user=vexor"
"$bin/psql" -q "postgresql:///postgres?host=$folder&port=$port&user=vexor" -c "CREATE DATABASE vexor"

# The benchmark enters its contestants with ID tokens signed by this secret (a benchmark's own, never a real one);
# scores are taken at any hour. Four threads a server, as the in-process one has: the writes hold none, and more
# only contend for the cores that the database, the other server and the load share here.
cat >"$folder/settings.json" <<'JSON'
{"id_token_secret": "bench-secret-of-the-game-services", "worker_threads": 4,
 "night_closing": {"from": "00:00", "until": "00:00"}}
JSON
ports=()
for i in 1 2; do
    "$build/apps/vexor/vexor" server --port 0 --db "$url" --settings "$folder/settings.json" \
        >"$folder/vexor$i.out" 2>"$folder/vexor$i.err" &
    servers+=($!)
    for _ in $(seq 1 600); do
        grep -q "listening on" "$folder/vexor$i.out" 2>/dev/null && break
        kill -0 "${servers[-1]}" 2>/dev/null || { cat "$folder/vexor$i.err" >&2; exit 1; }
        sleep 0.1
    done
    ports+=("$(sed -n 's/.*127\.0\.0\.1:\([0-9]*\).*/\1/p' "$folder/vexor$i.out" | head -n 1)")
done
echo "server_load: two servers on ports ${ports[*]} sharing $url" >&2
VEXOR_BENCH_SERVER_PORTS="$(IFS=,; echo "${ports[*]}")" "${bench[@]}"
"$bin/psql" -q "postgresql:///postgres?host=$folder&port=$port&user=vexor" -c "CREATE DATABASE boards"
VEXOR_BENCH_POSTGRES_URL="postgresql:///boards?host=$folder&port=$port&user=vexor" "${boards[@]}"
