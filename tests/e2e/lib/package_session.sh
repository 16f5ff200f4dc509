#!/usr/bin/env bash
# Runs inside Xvfb, as a player with a fresh HOME, on the game extracted from the Debian package
# into a read-only folder (run_session.sh PACKAGE.deb package): `vantor` from the PATH starts it;
# a game is played, with an F11 screenshot on the way, and named; the game is left through the
# thanks page. Everything it writes lands in the player's data folder, and the next start reads
# the setup and the scores back from there.
set -euo pipefail
work=$1
out=$2
fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; exit 1; }
program=vantor
player_files=$HOME/.local/share/vantor/Files
probe_picture=$out/probe.png
# shellcheck source=game_driver.sh
source "$(dirname "$0")/game_driver.sh"
[ ! -w "$work/Files" ] || fail "the installed Files/ is writable: the test needs a read-only install"

start_program "$out/package_first_stdout.txt"
grep -qF "$player_files" "$player_files/Debug.txt" || fail "the log does not name the player's folder"
# Screenshots go to the player's folder: one early in the game, waited for here, since a craft
# left standing may be lost by the time the formation comes (the safe zone wanders off it); then
# the picture the AppStream entry shows, if the game still runs: the first formation fading in,
# fire to the right and then to the left into it, F11.
screenshots() { ls "$player_files/"Vantor\ 42\ \(Screenshot_*\).png 2>/dev/null || true; }
# The start control held over a few frames: the title screen reads it once a frame.
xdotool keydown --window "$wid" z
sleep 0.3
xdotool keyup --window "$wid" z
sleep 2
xdotool key --window "$wid" --delay 100 F11
for _ in $(seq 200); do [ -n "$(screenshots)" ] && break; sleep 0.1; done
[ -n "$(screenshots)" ] || fail "no screenshot in the player's folder; the log says: $(tr -d '\r' <"$player_files/Debug.txt" | grep 'Screenshot' | tr '\n\t' '  ')"
sleep 6
xdotool keydown --window "$wid" x
sleep 1.5
xdotool keyup --window "$wid" x
xdotool keydown --window "$wid" c
sleep 1.5
xdotool key --window "$wid" --delay 100 F11
xdotool keyup --window "$wid" c
play_until_name_entry 60
enter_name "Oona Package"
quit_from_title_screen

scores="$player_files/042/scores.dat"
check_score_file_whole "$scores"
[ "$(grep -c '|' "$scores")" -eq 2 ] || fail "scores.dat does not hold exactly one game"
[ "$(head -n 1 "$scores" | tr -d '\r' | cut -d'|' -f2)" = "Oona Package" ] || fail "no record of the game"
[ -s "$player_files/Setup.ini" ] || fail "Setup.ini not kept"
shot=$(screenshots | tail -1)
[ "$(/usr/bin/convert "$shot" -format '%wx%h' info:)" = "800x600" ] || fail "screenshot is not 800x600"
cp "$shot" "$out/package_screenshot.png"
closing=$(tr -d '\r' < "$player_files/Debug.txt" | tail -n 5)
[ "$closing" = $'Closing Up\n\nBye!\n\nPlay again, soon!!' ] || fail "log does not end with the closing lines"
mv "$player_files/Debug.txt" "$out/package_first_Debug.txt"

# The next start reads the kept setup and shows the kept game in the results table.
start_program "$out/package_second_stdout.txt"
grep -q $'^\tReading Setup File' "$player_files/Debug.txt" || fail "the second start did not read the kept setup"
import -window "$wid" "$out/package_second_title.png"
[ "$(table_row_pixels "$out/package_second_title.png" 1)" -gt 20 ] || fail "the kept game is not in the results table"
quit_from_title_screen
[ "$(grep -c '|' "$scores")" -eq 2 ] || fail "the second run changed the kept scores"
echo "package e2e: passed"
