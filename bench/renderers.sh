#!/usr/bin/env bash
# The engine test of every renderer, side by side under one Xvfb server: the real program starts
# on a fresh copy of its folder tree with the renderer (and mode) in its setup file; the script
# waits for the end of loading and reads the engine test's results from Debug.txt. Rounds are
# interleaved (0, 1, 2, 0, 1, 2, ...), so drift of the machine's load hits every renderer alike.
#
#   bench/renderers.sh      environment: VANTOR_BUILD (/tmp/vantor-bench-build, a plain Release
#                           build made here when it has no vantor), ROUNDS (3), RENDERERS ("0 1 2"),
#                           MODES ("window"; also "slow-fullscreen": slow-system mode on,
#                           fullscreen at the whole Xvfb screen), SCREEN (1600x1200)
#
# Prints one line per start (renderer, mode, main-sprite budget, whether the test forced 30 fps,
# seconds from start to the end of loading), then the median budget of each renderer and mode
# with the load of the machine. Not part of `make test`: it takes a minute or more.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
VANTOR_BUILD=${VANTOR_BUILD:-/tmp/vantor-bench-build}
SCREEN=${SCREEN:-1600x1200}

if [ -z "${RENDERERS_IN_XVFB:-}" ]; then
    if [ ! -x "$VANTOR_BUILD/vantor" ]; then
        cmake -S "$repo" -B "$VANTOR_BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
        cmake --build "$VANTOR_BUILD" -j2 --target vantor >/dev/null
    fi
    export RENDERERS_IN_XVFB=1 VANTOR_BUILD SCREEN
    exec xvfb-run -a -s "-screen 0 ${SCREEN}x24" "$0" "$@"
fi

ROUNDS=${ROUNDS:-3}
RENDERERS=${RENDERERS:-"0 1 2"}
MODES=${MODES:-window}
LIMIT_S=${LIMIT_S:-120}
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null

work=$(mktemp -d /tmp/vantor-renderers-XXXXXX)
pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

engine_name() { case $1 in 0) echo OpenGL ;; 1) echo DX9 ;; 2) echo DX7 ;; esac; }

# write_setup DIR RENDERER MODE: the setup file a player would have for that choice.
write_setup() {
    local file=$1/Files/Setup.ini width=800 height=600 fullscreen=False ess=""
    if [ "$3" = slow-fullscreen ]; then
        width=${SCREEN%x*} height=${SCREEN#*x} fullscreen=True ess="ESS=1"
    fi
    printf '%s\r\n' "[Graphics]" "Fullscreen = $fullscreen" "GFX Engine = $(engine_name "$2")" \
        "Width=$width" "Height=$height" $ess "" >"$file"
}

# start RENDERER MODE -> RESULT: "main=N forced30=yes|no load_s=S" (or "failed ...")
start() {
    local copy=$work/run
    rm -rf "$copy"
    mkdir -p "$copy"
    cp "$VANTOR_BUILD/vantor" "$copy/"
    cp -r "$VANTOR_BUILD/Files" "$copy/"
    rm -f "$copy/Files/Debug.txt" "$copy/Files/Setup.ini" "$copy/Files/"*.png "$copy/Files/042/scores.dat"
    write_setup "$copy" "$1" "$2"
    local started=$EPOCHREALTIME log=$copy/Files/Debug.txt
    (cd / && exec "$copy/vantor") >/dev/null 2>&1 &
    pid=$!
    local loaded=""
    while kill -0 "$pid" 2>/dev/null; do
        if grep -q "Finished Loading" "$log" 2>/dev/null; then
            loaded=$EPOCHREALTIME
            break
        fi
        if awk -v s="$started" -v n="$EPOCHREALTIME" -v l="$LIMIT_S" 'BEGIN { exit !(n - s > l) }'; then break; fi
        sleep 0.05
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
    if [ -z "$loaded" ]; then
        RESULT="failed: no 'Finished Loading' within $LIMIT_S s"
        return
    fi
    local main forced=no
    main=$(tr -d '\r' <"$log" | sed -n 's/^\tMain sprites : //p' | tail -1)
    grep -q "Settings Overwritten" "$log" && forced=yes
    RESULT=$(awk -v m="$main" -v f="$forced" -v s="$started" -v e="$loaded" \
        'BEGIN { printf "main=%s forced30=%s load_s=%.1f", m, f, e - s }')
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "# engine test of every renderer: $(date -u +%FT%TZ), $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "# Xvfb screen $SCREEN; window 800x600; rounds $ROUNDS"
declare -A MAINS
for round in $(seq "$ROUNDS"); do
    for mode in $MODES; do
        for r in $RENDERERS; do
            start "$r" "$mode"
            printf 'round=%s renderer=%s mode=%-15s %s\n' "$round" "$r" "$mode" "$RESULT"
            main=$(sed -n 's/^main=\([0-9]*\).*/\1/p' <<<"$RESULT")
            [ -n "$main" ] && MAINS[$r,$mode]+="$main "
        done
    done
done
echo
echo "# medians, load $(cut -d' ' -f1-3 /proc/loadavg)"
for mode in $MODES; do
    for r in $RENDERERS; do
        printf 'renderer=%s mode=%-15s main_median=%s all=%s\n' "$r" "$mode" \
            "$(tr ' ' '\n' <<<"${MAINS[$r,$mode]:-}" | grep . | median)" "${MAINS[$r,$mode]:-none}"
    done
done
