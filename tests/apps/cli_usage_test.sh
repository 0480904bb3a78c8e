#!/usr/bin/env bash
# The vexor command line: help and version on stdout with code 0; every usage error exits 2 with one line on stderr
# that names the option (or the command) at fault.
set -euo pipefail
vexor="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

# arguments | exit code | a text the output must hold (stdout for code 0, the one stderr line otherwise)
cases=(
    "|0|demo"
    "--help|0|server"
    "--version|0|vexor 0."
    "demo --help|0|--compete"
    "server --help|0|id_token_secret"
    "server --help|0|content/server_settings.example.json"
    "save new --help|0|--force"
    "fly|2|unknown command \"fly\""
    "demo --bogus|2|--bogus"
    "demo --seed many|2|--seed"
    "demo --now yesterday|2|--now"
    "demo --user-name=|2|--user-name"
    "demo --settings $dir/none.json|2|--settings goes with --server"
    "demo --server ftp://127.0.0.1:9|2|--server"
    "demo --server http://promo.example|2|plain http:// is only allowed for a loopback host"
    "demo --server http://127.0.0.1:9 --settings $dir/none.json|2|--settings"
    "demo --content $dir/none|2|--content"
    "demo --content $dir|2|holds no catalogue.json"
    "server --db $dir/x.db|2|--port"
    "server --port 70000 --db $dir/x.db|2|--port"
    "server --port 0|2|--db"
    "server --port 0 --db $dir/x.db --tls-cert $dir/c.pem|2|--tls-cert and --tls-key"
    "save|2|dump, new"
    "save dump|2|FILE"
    "save new|2|FILE"
    "content|2|build"
    "content build|2|--out"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r args want_code want_text <<<"$entry"
    read -r -a argv <<<"$args"
    code=0
    "$vexor" "${argv[@]}" >"$dir/out" 2>"$dir/err" || code=$?
    if [[ $code -ne $want_code ]]; then
        echo "vexor $args: exit code $code, not $want_code" >&2; cat "$dir/err" >&2; exit 1
    fi
    where="$dir/out"
    if [[ $want_code -ne 0 ]]; then
        where="$dir/err"
        [[ $(wc -l <"$dir/err") -eq 1 ]] || { echo "vexor $args: not one line on stderr:" >&2; cat "$dir/err" >&2; exit 1; }
        [[ ! -s "$dir/out" ]] || { echo "vexor $args: printed on stdout too" >&2; exit 1; }
    fi
    grep -qF -- "$want_text" "$where" || { echo "vexor $args: no \"$want_text\" in:" >&2; cat "$where" >&2; exit 1; }
done

# Bad options are refused before anything is made: no data folder appears.
code=0
"$vexor" demo --data-dir "$dir/data" --server "http://promo.example" 2>/dev/null || code=$?
[[ $code -eq 2 && ! -e "$dir/data" ]] || { echo "a refused demo made its data folder" >&2; exit 1; }
echo "command line: ${#cases[@]} cases passed"
