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

xdotool key --window "$wid" --delay 100 r
for _ in $(seq 100); do
    grep -q "Watching Replay : $name" "$work/Files/Debug.txt" && break
    sleep 0.1
done
grep -q "Watching Replay : $name" "$work/Files/Debug.txt" || fail "R did not start the replay"
sleep 2
import -window "$wid" "$out/replay_watching.png"
# The banner's red title at the foot of the screen.
red=$(/usr/bin/convert "$out/replay_watching.png" -crop 400x40+200+525 -fill black +opaque 'rgb(255,90,90)' \
    -fuzz 20% -fill white -opaque 'rgb(255,90,90)' -format '%[fx:int(mean*w*h)]' info:)
[ "$red" -gt 50 ] || fail "no replay banner on screen ($red red pixels)"

xdotool key --window "$wid" --delay 100 Escape
sleep 2
kill -0 "$pid" 2>/dev/null || fail "Escape during the replay ended the program"
import -window "$wid" "$out/replay_title_after.png"
[ "$(table_row_pixels "$out/replay_title_after.png" 1)" -gt 20 ] || fail "the title screen did not come back"
grep -q "Replay stopped\|Replay not played" "$work/Files/Debug.txt" && fail "the replay failed: $(grep Replay "$work/Files/Debug.txt")"
[ "$(md5sum < "$scores")" = "$before" ] || fail "watching changed scores.dat"
replays=("$work/Files/042/replays/"*.vrp)
[ "${#replays[@]}" -eq 1 ] || fail "watching wrote a replay"

sleep 1
quit_from_title_screen
echo "replay e2e: passed"
