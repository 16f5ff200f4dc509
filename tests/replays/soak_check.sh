#!/usr/bin/env bash
# The soak's scripted player plays a number of games through its input alone (the three
# difficulties, slow-system mode, songs, pauses); every replay they leave must play back to its
# record through each vantor-replay given, so builds by different compilers replay alike.
#   tests/replays/soak_check.sh SOAK GAMES VANTOR_REPLAY...
set -u
soak=${1:?usage: soak_check.sh SOAK GAMES VANTOR_REPLAY...}
games=${2:?usage: soak_check.sh SOAK GAMES VANTOR_REPLAY...}
shift 2
[ $# -gt 0 ] || { echo "usage: soak_check.sh SOAK GAMES VANTOR_REPLAY..." >&2; exit 64; }
kept=$(mktemp -d /tmp/vantor-soak-replays-XXXXXX)
trap 'rm -rf "$kept"' EXIT
(cd "$(dirname "$soak")" && "./$(basename "$soak")" --games "$games" --keep-replays "$kept" > "$kept/soak.log") ||
    { tail -n 3 "$kept/soak.log"; echo "the soak failed"; exit 1; }
count=$(ls "$kept"/*.vrp 2>/dev/null | wc -l)
[ "$count" -eq "$games" ] || { echo "$count replays for $games games"; exit 1; }
status=0
for replay in "$@"; do
    matched=0
    started=$(date +%s.%N)
    for file in "$kept"/*.vrp; do
        if output=$("$replay" "$file" 2>&1); then
            matched=$((matched + 1))
        else
            echo "$replay $(basename "$file"): $output"
            status=1
        fi
    done
    seconds=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
    frames=$(for file in "$kept"/*.vrp; do "$replay" --info "$file" | sed -n 's/.*frames=\([0-9]*\).*/\1/p'; done |
        awk '{ s += $1 } END { print s }')
    echo "$replay: $matched of $count replays match ($frames frames in $seconds s)"
done
exit $status
