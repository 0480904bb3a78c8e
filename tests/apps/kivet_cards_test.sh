#!/usr/bin/env bash
# The Kivet cards the generator prints are told apart by the tracker: each card is found under its own id; and the
# target database the content ships is the one the generator writes now.
set -euo pipefail
cards="$1"
vexor="$2"
content="$3"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$cards" --content "$content" --out "$dir" >/dev/null
[[ -s "$dir/kivets.vxt" && -s "$dir/SPC_POSTER.png" ]] || { echo "no database or poster" >&2; exit 1; }
count=$(ls "$dir"/*.png | wc -l)
[[ $count -eq 56 ]] || { echo "$count pictures, not 55 cards and the poster" >&2; exit 1; }
for id in VXR_BLAZE BOS_MORDAK CHR_UNIT_A SPC_POSTER; do
    line=$("$vexor" ar track --targets "$dir/kivets.vxt" --image "$dir/$id.png" --json)
    [[ $line == "{\"frame\": 0, \"found\": true, \"name\": \"$id\","* ]] || { echo "$id: $line" >&2; exit 1; }
done
# The content build's step writes the same database, and the one the content ships is that one.
"$cards" --content "$content" --database "$dir/database.bin" >/dev/null
cmp -s "$dir/kivets.vxt" "$dir/database.bin" || { echo "--database and --out write different databases" >&2; exit 1; }
cmp -s "$dir/database.bin" "$content/ar/kivet_targets.bin" || {
    echo "content/ar/kivet_targets.bin is stale: run python3 tools/make_placeholders.py after building" >&2
    exit 1
}
echo "kivet cards: 4 cards recognised; the shipped database is current"
