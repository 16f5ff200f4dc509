#!/usr/bin/env bash
# Runs inside Xvfb: a game, its replay watched with R and left with Escape, then the exit.
set -euo pipefail
work=$1
out=$2
fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; exit 1; }
source "$(dirname "$0")/game_driver.sh"

start_program "$out/replay_stdout.txt"
play_until_name_entry 90
# The name's r must not reach the title screen as the replay key.
enter_name "Grace"
scores="$work/Files/042/scores.dat"
before=$(md5sum < "$scores")
replays=("$work/Files/042/replays/"*.vrp)
[ "${#replays[@]}" -eq 1 ] && [ -f "${replays[0]}" ] || fail "not one replay after one game: ${replays[*]}"
name=$(basename "${replays[0]}")
grep -q "Watching Replay" "$work/Files/Debug.txt" && fail "a replay started by itself after name entry"

# R is counted as a press whenever it comes, and starting a replay twice would not show: it is
# pressed once, and the log waited for.
until_shown "xdotool key --window $wid --delay 100 r" "grep -q 'Watching Replay : $name' '$work/Files/Debug.txt'" \
    10 "R did not start the replay" 1
# The banner's red title at the foot of the screen, in the picture $1, taken now.
banner_pixels() {
    import -window "$wid" "$1"
    /usr/bin/convert "$1" -crop 400x40+200+525 -fill black +opaque 'rgb(255,90,90)' \
        -fuzz 20% -fill white -opaque 'rgb(255,90,90)' -format '%[fx:int(mean*w*h)]' info:
}
until_shown : '[ "$(banner_pixels "$out/replay_watching.png")" -gt 50 ]' 10 "no replay banner on screen" 1

# Escape stops the replay; pressed again on the title screen it would leave the program, so it
# is pressed once and the title screen waited for: the banner gone and the game in the table.
title_back() {
    [ "$(banner_pixels "$out/replay_title_after.png")" -lt 10 ] &&
        [ "$(table_row_pixels "$out/replay_title_after.png" 1)" -gt 20 ]
}
until_shown "xdotool key --window $wid --delay 100 Escape" title_back 15 "the title screen did not come back" 1
kill -0 "$pid" 2>/dev/null || fail "Escape during the replay ended the program"
grep -q "Replay stopped\|Replay not played" "$work/Files/Debug.txt" && fail "the replay failed: $(grep Replay "$work/Files/Debug.txt")"
[ "$(md5sum < "$scores")" = "$before" ] || fail "watching changed scores.dat"
replays=("$work/Files/042/replays/"*.vrp)
[ "${#replays[@]}" -eq 1 ] || fail "watching wrote a replay"

sleep 1
quit_from_title_screen
echo "replay e2e: passed"
