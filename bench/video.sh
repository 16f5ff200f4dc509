#!/usr/bin/env bash
# Replays exported to video: how much faster than real time each export runs, what each stage
# costs per frame, the file's size per minute and the picture's fidelity (PSNR of the frame in
# the middle of the game against the same frame as drawn, in YUV 4:2:0).
#
#   bench/video.sh          environment: VANTOR_REPLAY (build/vantor-replay), REPLAYS (the golden
#                           replays of tests/replays), SIZES ("default 800x600 1280x960"),
#                           QUALITIES ("fast good"), CODECS ("": each quality's own; or "vp8 vp9")
#
# Each replay is first played by the plain checker, the baseline measured in the same run: the
# game's own cost without drawing or encoding. Then one line per export: replay, size, quality,
# codec, seconds, times faster than real time, MB per minute, PSNR, then the --stats lines.
# The machine's load average is printed at the start and the end: other work on the machine
# slows the exports (the stage costs are processor time, which it changes far less).
# Not part of `make test`.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
VANTOR_REPLAY=${VANTOR_REPLAY:-$repo/build/vantor-replay}
REPLAYS=${REPLAYS:-$(ls "$repo"/tests/replays/*.vrp)}
SIZES=${SIZES:-default 800x600 1280x960}
QUALITIES=${QUALITIES:-fast good}
CODECS=${CODECS:-}
work=$(mktemp -d /tmp/vantor-video-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

seconds_since() {
    awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }'
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-16s %-9s %-7s %-5s %8s %8s %8s %7s\n' replay size quality codec seconds x_real MB/min PSNR
for replay in $REPLAYS; do
    frames=$("$VANTOR_REPLAY" --info "$replay" | sed -n 's/.*frames=\([0-9]*\).*/\1/p')
    started=$(date +%s.%N)
    "$VANTOR_REPLAY" "$replay" > /dev/null
    taken=$(seconds_since "$started")
    printf '%-16s %-9s %-7s %-5s %8s %8s\n' "$(basename "$replay" .vrp)" checker - - "$taken" \
        "$(awk -v f="$frames" -v s="$taken" 'BEGIN { printf "%.1f", f / 60 / s }')"
    middle=$((frames / 2))
    for size in $SIZES; do
        for quality in $QUALITIES; do
            for codec in ${CODECS:-own}; do
                words=(--quality "$quality" --stats --still "$middle" "$work/still.png")
                [ "$size" = default ] || words+=(--size "$size")
                [ "$codec" = own ] || words+=(--codec "$codec")
                started=$(date +%s.%N)
                "$VANTOR_REPLAY" "$replay" --video "$work/out.webm" "${words[@]}" > /dev/null 2> "$work/err.txt" ||
                    { echo "export failed: $(cat "$work/err.txt")" >&2; exit 1; }
                taken=$(seconds_since "$started")
                name=$(ffprobe -v error -select_streams v -show_entries stream=codec_name -of csv=p=0 "$work/out.webm")
                psnr=$(ffmpeg -i "$work/out.webm" -i "$work/still.png" -lavfi \
                    "[0:v]select=eq(n\,$((middle - 1))),setpts=0,format=yuv420p[a];[1:v]setpts=0,format=yuv420p[b];[a][b]psnr" \
                    -f null - 2>&1 | sed -n 's/.*PSNR.*average:\([0-9.inf]*\).*/\1/p')
                printf '%-16s %-9s %-7s %-5s %8s %8s %8s %7s\n' "$(basename "$replay" .vrp)" "$size" "$quality" \
                    "$name" "$taken" "$(awk -v f="$frames" -v s="$taken" 'BEGIN { printf "%.2f", f / 60 / s }')" \
                    "$(awk -v b="$(stat -c %s "$work/out.webm")" -v f="$frames" \
                        'BEGIN { printf "%.1f", b / 1e6 / (f / 60 / 60) }')" "${psnr:-?}"
                grep -E '^(processor|wall) ms' "$work/err.txt" | sed 's/^/    /'
            done
        done
    done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
