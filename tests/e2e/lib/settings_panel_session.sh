#!/usr/bin/env bash
# Runs inside Xvfb: title screen, Tab, the open panel, then the renderer row and Apply twice
# (renderer 0 -> 1 -> 2), each time waiting for the display to come back, checking the log and
# comparing the title screen with the one drawn by OpenGL.
set -euo pipefail
[ -n "${E2E_TRACE:-}" ] && set -x
work=$1
out=$2
fail() { echo "FAIL: $*"; echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; exit 1; }
title='^#42 : Vantor 42$'
log() { tr -d '\r' < "$work/Files/Debug.txt"; }
# Rule lines of the log: a display setup writes one when it starts and one when it has finished.
rules() { log | grep -c -- '^-=-=-=-=-=-=-=-=-=-=-=-=-=-$' || true; }
pixel() { /usr/bin/convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
# Root-mean-square difference of two pictures, 0 to 1, after a slight blur: the back-ends place
# anti-aliased glyph edges a pixel apart, which must not count, while a missing or moved element
# must. (The open panel over the same title screen measures about 0.11.)
difference() {
    /usr/bin/convert "$1" -blur 0x2 "$work/a.png"
    /usr/bin/convert "$2" -blur 0x2 "$work/b.png"
    /usr/bin/compare -metric RMSE "$work/a.png" "$work/b.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true
}

# shellcheck source=game_driver.sh
source "$(dirname "$0")/game_driver.sh"
start_program "$out/settings_stdout.txt"
# The pointer rests in the empty right-hand part of the title screen for the comparisons.
xdotool mousemove --window "$wid" 700 560
sleep 0.3
import -window "$wid" "$out/settings_title_opengl.png"

open_panel
xdotool mousemove --window "$wid" 25 137  # over the renderer row: it glows
sleep 0.3
import -window "$wid" "$out/settings_panel.png"
lit=$(/usr/bin/convert "$out/settings_panel.png" -crop 800x195+0+0 -fx 'g>0.6 && r<0.5 ? 1 : 0' \
    -format '%[fx:mean*w*h]' info:)
[ "${lit%.*}" -gt 2000 ] || fail "the panel shows too little green text and icons ($lit pixels)"

# Clicks the renderer row until its label changes, then Apply until the display setup starts,
# and waits until the display is back.
apply_next_renderer() {
    local before applied
    before=$(rules)
    applied=$(log_count "Applying Graphical Settings")
    click_renderer_row
    xdotool mousemove --window "$wid" 15 180
    sleep 0.3
    until_shown "xdotool click --window $wid 1" \
        "[ \$(log_count 'Applying Graphical Settings') -gt $applied ]" 3 "Apply did not start a display setup"
    # The engine test of the software renderer takes several seconds on a busy machine.
    for _ in $(seq 1200); do
        [ "$(rules)" -ge $((before + 2)) ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended during Apply"
        sleep 0.1
    done
    [ "$(rules)" -ge $((before + 2)) ] || fail "the display did not come back after Apply"
    wid=$(timeout 10 xdotool search --sync --name "$title" | head -1) || fail "no window after Apply"
    xdotool mousemove --window "$wid" 700 560
    # The panel slides away; the upper screen stands still once it has gone (the blinking hint
    # in the corner left out).
    wait_until_still 700x190+100+5
    kill -0 "$pid" 2>/dev/null || fail "the program ended after Apply"
}

apply_next_renderer
import -window "$wid" "$out/settings_title_accelerated.png"
open_panel
apply_next_renderer
import -window "$wid" "$out/settings_title_software.png"

tab=$'\t'
log > "$out/settings_log.txt"
text=$(log)
expect_in_order() {
    local rest=$text line
    for line in "$@"; do
        case "$rest" in
            *"$line"*) rest=${rest#*"$line"} ;;
            *) fail "log line missing or out of order: '$line'" ;;
        esac
    done
}
expect_in_order "${tab}Using OpenGL Driver" "${tab}Renderer in use : " "Finished Loading" \
    "Applying Graphical Settings" "${tab}Changed Graphics Mode ingame." "${tab}Using DirectX 9 Driver" \
    "${tab}Renderer in use : " "Loading : Common Objects" "Starting Engine Test" \
    "Applying Graphical Settings" "${tab}Changed Graphics Mode ingame." "${tab}Using DirectX 7 Driver" \
    "${tab}Renderer in use : software" "Loading : Common Objects" "Starting Engine Test"
names=$(log | sed -n "s/^${tab}Renderer in use : //p" | tr '\n' '|')
[ "$(echo "$names" | tr '|' '\n' | sort -u | grep -c .)" -eq 3 ] || fail "three renderers expected, got '$names'"
[ "$(log | grep -c "Switching to Default Folder")" -eq 3 ] || fail "common assets not loaded three times"
grep -q "^GFX Engine = DX7" <(tr -d '\r' < "$work/Files/Setup.ini") || fail "Setup.ini does not keep the renderer"

# The title screen looks the same on all three back-ends.
for shot in accelerated software; do
    rmse=$(difference "$out/settings_title_opengl.png" "$out/settings_title_$shot.png")
    awk -v d="$rmse" 'BEGIN { exit !(d < 0.05) }' || fail "the $shot title screen differs (RMSE $rmse)"
    echo "title screen, OpenGL against $shot: RMSE $rmse"
done
echo "renderers: $names"

# Escape opens the thanks page in a new window, which waits for any input.
quit_from_title_screen
echo "settings panel e2e: passed"
