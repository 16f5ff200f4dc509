#!/usr/bin/env bash
# Plays every replay of a folder (this one unless given) through a game's replay checker; each
# must match the game as it is.
#   tests/replays/check.sh CHECKER [FOLDER]
set -u
replay=${1:?usage: check.sh CHECKER [FOLDER]}
here=${2:-$(cd "$(dirname "$0")" && pwd)}
status=0
count=0
for file in "$here"/*.vrp; do
    [ -e "$file" ] || continue
    count=$((count + 1))
    output=$("$replay" "$file" 2>&1)
    code=$?
    echo "$(basename "$file"): $output"
    case $code in
        0) ;;
        3) echo "  recorded under other game rules: record the replays again (tests/replays/README)"; status=1 ;;
        *) echo "  does not play back as recorded (exit status $code)"; status=1 ;;
    esac
done
[ "$count" -ge 6 ] || { echo "only $count replays in $here"; status=1; }
[ "$status" = 0 ] || echo "See tests/replays/README: raise the game's logic version and re-record when the rules changed on purpose."
exit $status
