#!/usr/bin/env bash
# The layers of src/ include only downwards: platform, then controls, then framework, then scores,
# music and menus (which may use one another), then the games and the video export of replays:
# every other folder of src/ is a game, on the top floor, and no folder of the top floor includes
# another (no game includes another game, nor the export, which names no game). A header of a
# higher layer fails with the file and the line, so every game of the series keeps everything below
# it.
#   tests/include_layers.sh [source folder]
set -u
src=${1:-$(cd "$(dirname "$0")/.." && pwd)}/src
declare -A rank=([platform]=0 [controls]=1 [framework]=2 [scores]=3 [music]=3 [menus]=3 [video]=4)
for dir in "$src"/*/; do
    folder=$(basename "$dir")
    [ -n "${rank[$folder]+set}" ] || rank[$folder]=4
done
status=0
for folder in "${!rank[@]}"; do
    [ -d "$src/$folder" ] || continue
    while IFS=: read -r file line text; do
        included=$(sed -n 's/^#include "\([a-z_]*\)\/.*/\1/p' <<<"$text")
        [ -n "$included" ] && [ -n "${rank[$included]+set}" ] || continue
        if [ "${rank[$included]}" -gt "${rank[$folder]}" ]; then
            echo "${file#"$src"/}:$line: $folder/ includes $included/, a layer above it" >&2
            status=1
        elif [ "${rank[$folder]}" = 4 ] && [ "$included" != "$folder" ] && [ "${rank[$included]}" = 4 ]; then
            echo "${file#"$src"/}:$line: $folder/ includes $included/, another folder of the top floor" >&2
            status=1
        fi
    done < <(grep -rn '^#include "' "$src/$folder" --include='*.h' --include='*.cpp')
done
[ "$status" = 0 ] && echo "every include points down"
exit $status
