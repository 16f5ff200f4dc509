#!/usr/bin/env bash
# The engine test of every renderer, side by side under one Xvfb server: the real program starts
# on a fresh copy of its folder tree with the renderer (and mode) in its setup file; the script
# waits for the end of loading and reads the engine test's results from Debug.txt. Then a busy
# game runs on the same renderer and mode within the budget that start gave (frame_bench), and
# shows whether the renderer holds it. Rounds are interleaved (0, 1, 2, 0, 1, 2, ...), so drift
# of the machine's load hits every renderer alike.
#
#   bench/renderers.sh      environment: VANTOR_BUILD (/tmp/vantor-bench-build, a plain Release
#                           build made here when it has no vantor), BUILDS (several build folders
#                           to compare, each measured in turn within every round; default
#                           VANTOR_BUILD), ROUNDS (3), RENDERERS ("0 1 2"), MODES ("window";
#                           also "slow-fullscreen": slow-system mode on, fullscreen at the whole
#                           Xvfb screen), SCREEN (1600x1200), GAME (1: run the busy game after each
#                           start; 0: engine tests only)
#
# Prints one line per start (build, renderer, mode, the main-sprite budget the engine test logged,
# whether it forced 30 fps, seconds from start to the end of loading, and the busy game's logic
# and presented frames per second within the budget in force), then the median budget of each
# build, renderer and mode with the load of the machine. Not part of `make test`.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
VANTOR_BUILD=${VANTOR_BUILD:-/tmp/vantor-bench-build}
BUILDS=${BUILDS:-$VANTOR_BUILD}
SCREEN=${SCREEN:-1600x1200}

if [ -z "${RENDERERS_IN_XVFB:-}" ]; then
    for build in $BUILDS; do
        if [ ! -x "$build/vantor" ] || [ ! -x "$build/frame_bench" ]; then
            cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
            cmake --build "$build" -j2 --target vantor frame_bench >/dev/null
        fi
    done
    export RENDERERS_IN_XVFB=1 BUILDS SCREEN
    exec xvfb-run -a -s "-screen 0 ${SCREEN}x24" "$0" "$@"
fi

ROUNDS=${ROUNDS:-3}
RENDERERS=${RENDERERS:-"0 1 2"}
MODES=${MODES:-window}
GAME=${GAME:-1}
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
mode_size() { if [ "$1" = slow-fullscreen ]; then echo "$SCREEN"; else echo 800x600; fi; }

# write_setup DIR RENDERER MODE: the setup file a player would have for that choice.
write_setup() {
    local file=$1/Files/Setup.ini size fullscreen=False ess=""
    size=$(mode_size "$3")
    [ "$3" = slow-fullscreen ] && fullscreen=True ess="ESS=1"
    printf '%s\r\n' "[Graphics]" "Fullscreen = $fullscreen" "GFX Engine = $(engine_name "$2")" \
        "Width=${size%x*}" "Height=${size#*x}" $ess "" >"$file"
}

# logged LOG NAME: the engine test's logged value for NAME ("Main sprites", ...).
logged() { tr -d '\r' <"$1" | sed -n "s/^\t$2 : //p" | tail -1; }

# start BUILD RENDERER MODE -> RESULT ("main=N forced30=yes|no load_s=S"), LIMITS ("M,G,P" in force)
start() {
    local copy=$work/run
    rm -rf "$copy"
    mkdir -p "$copy"
    cp "$1/vantor" "$copy/"
    cp -r "$1/Files" "$copy/"
    rm -f "$copy/Files/Debug.txt" "$copy/Files/Setup.ini" "$copy/Files/"*.png "$copy/Files/042/scores.dat"
    write_setup "$copy" "$2" "$3"
    local started=$EPOCHREALTIME log=$copy/Files/Debug.txt loaded=""
    (cd / && exec "$copy/vantor") >/dev/null 2>&1 &
    pid=$!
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
    LIMITS=""
    FORCED=no
    if [ -z "$loaded" ]; then
        RESULT="failed: no 'Finished Loading' within $LIMIT_S s"
        return
    fi
    local main glow particles forced=no
    main=$(logged "$log" "Main sprites")
    glow=$(logged "$log" "Glowy Sprites")
    particles=$(logged "$log" "Particles")
    grep -q "Settings Overwritten" "$log" && forced=yes
    # The log gives the budgets before the floors; the game runs with the floors applied.
    LIMITS=$(awk -v m="$main" -v g="$glow" -v p="$particles" \
        'BEGIN { printf "%d,%d,%d", (m < 1000 ? 1000 : m), (g < 500 ? 500 : g), (p < 250 ? 250 : p) }')
    FORCED=$forced
    RESULT=$(awk -v m="$main" -v f="$forced" -v s="$started" -v e="$loaded" \
        'BEGIN { printf "main=%s forced30=%s load_s=%.1f", m, f, e - s }')
}

# busy_game BUILD RENDERER MODE -> the busy game's logic and presented frames per second
busy_game() {
    local size fullscreen=0 slow=0 line
    size=$(mode_size "$3")
    [ "$3" = slow-fullscreen ] && fullscreen=1
    [ "$FORCED" = yes ] && slow=1
    line=$(cd "$1" && ./frame_bench --renderer "$2" --scene game --limits "$LIMITS" --slow "$slow" \
        --fullscreen "$fullscreen" --size "$size" --frames 300 --warmup 60 2>/dev/null | grep '^renderer=' || true)
    [ -z "$line" ] && { echo "game=failed"; return; }
    sed -n 's/.* logic_fps=\([^ ]*\) presented_fps=\([^ ]*\) drawn=\([^ ]*\).*/game: limits='"$LIMITS"' slow='"$slow"' logic_fps=\1 presented_fps=\2 drawn=\3/p' <<<"$line"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "# engine test of every renderer: $(date -u +%FT%TZ), $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "# Xvfb screen $SCREEN; window 800x600; rounds $ROUNDS; builds: $BUILDS"
declare -A MAINS
for round in $(seq "$ROUNDS"); do
    for mode in $MODES; do
        for r in $RENDERERS; do
            for build in $BUILDS; do
                start "$build" "$r" "$mode"
                game=""
                [ "$GAME" = 1 ] && [ -n "$LIMITS" ] && game=$(busy_game "$build" "$r" "$mode")
                printf 'round=%s build=%s renderer=%s mode=%-15s %s %s\n' "$round" "$(basename "$build")" "$r" \
                    "$mode" "$RESULT" "$game"
                main=$(sed -n 's/^main=\([0-9]*\).*/\1/p' <<<"$RESULT")
                [ -n "$main" ] && MAINS[$build,$r,$mode]+="$main "
            done
        done
    done
done
echo
echo "# medians of the logged main-sprite budget, load $(cut -d' ' -f1-3 /proc/loadavg)"
for mode in $MODES; do
    for r in $RENDERERS; do
        for build in $BUILDS; do
            printf 'build=%s renderer=%s mode=%-15s main_median=%s all=%s\n' "$(basename "$build")" "$r" "$mode" \
                "$(tr ' ' '\n' <<<"${MAINS[$build,$r,$mode]:-}" | grep . | median)" "${MAINS[$build,$r,$mode]:-none}"
        done
    done
done
