#!/usr/bin/env bash
# Runs inside Xvfb, as a player with a fresh HOME, on the game extracted from the Debian packages
# into a read-only folder (run_session.sh vantor_<version>_<arch>.deb package): `vantor` from the
# PATH starts it. The player played Vantor 1.0.0, which kept its files in
# ~/.local/share/vantor/Files/: the first start moves them all into the series' folder,
# ~/.local/share/halvik/Files/, and uses them there (the kept game is in the results table and
# its replay plays on R, the kept settings are read and written back). Then a game is played,
# with an F11 screenshot on the way, and named; the game is left through the thanks page.
# Everything it writes lands in the series' folder, and the next start reads the setup and the
# scores back from there.
set -euo pipefail
work=$1
out=$2
fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; exit 1; }
program=vantor
player_files=$HOME/.local/share/halvik/Files
former_folder=$HOME/.local/share/vantor
probe_picture=$out/probe.png
# shellcheck source=game_driver.sh
source "$(dirname "$0")/game_driver.sh"
[ ! -w "$work/Files" ] || fail "the installed Files/ is writable: the test needs a read-only install"

# ---- what 1.0.0 left: its settings, one game in the score file and that game's replay ----------
# The replay is one of the recorded games of tests/replays; the score record is made from its
# header, so the results table's newest game is the one the replay holds.
former=$former_folder/Files
replay=$(find "$(dirname "$0")/replays" -maxdepth 1 -name '*.vrp' | sort | head -1)
[ -n "$replay" ] || fail "no recorded replay beside the session"
header=$("$work/vantor-replay" --info "$replay") || fail "vantor-replay cannot read $replay"
former_stamp=$(sed -n 's/.* timestamp=\([0-9]*\).*/\1/p' <<< "$header")
former_score=$(sed -n 's/^score=\([0-9]*\) .*/\1/p' <<< "$header")
[ -n "$former_stamp" ] && [ -n "$former_score" ] || fail "no timestamp or score in: $header"
mkdir -p "$former/042/replays"
cp "$replay" "$former/042/replays/$former_stamp.vrp"
printf '%s\r\n' "$former_score|Former Pilot|0|$former_stamp|0|0|0|0" \
    "$(printf '0|%.0s' $(seq 29))0" > "$former/042/scores.dat"
printf '%s\r\n' '[Graphics]' 'Fullscreen = False' 'GFX Engine = OpenGL' 'Width=800' 'Height=600' '' \
    '[Audio]' 'Master = 50' 'Sound = 50' 'Music = 37' > "$former/Setup.ini"
( cd "$former" && find . -type f -exec md5sum {} + | sort -k 2 ) > "$out/former_files.md5"

start_program "$out/package_first_stdout.txt"
grep -qF "$player_files" "$player_files/Debug.txt" || fail "the log does not name the player's folder"
# Every file of 1.0.0's folder is in the series' folder, unchanged, and nothing is left behind.
grep -qF "Moved the files of $former/ to $player_files/" "$player_files/Debug.txt" ||
    fail "the log does not tell of the move: $(tr -d '\r' <"$player_files/Debug.txt" | head -n 8 | tr '\n\t' '  ')"
(cd "$player_files" && md5sum --quiet -c "$out/former_files.md5") ||
    fail "1.0.0's files are not all in $player_files"
[ ! -e "$former_folder" ] || fail "1.0.0's folder is still there: $(cd "$former_folder" && find . | tr '\n' ' ')"
grep -q $'^\tReading Setup File' "$player_files/Debug.txt" || fail "the first start did not read 1.0.0's setup"
# The kept game is in the results table, and R plays its replay from the new place.
import -window "$wid" "$out/package_first_title.png"
[ "$(table_row_pixels "$out/package_first_title.png" 1)" -gt 20 ] || fail "1.0.0's game is not in the results table"
xdotool key --window "$wid" --delay 100 r
for _ in $(seq 50); do grep -q '^Watching Replay' "$player_files/Debug.txt" && break; sleep 0.1; done
tr -d '\r' < "$player_files/Debug.txt" | grep -qx "Watching Replay : $former_stamp.vrp" ||
    fail "R did not play 1.0.0's replay: $(tr -d '\r' <"$player_files/Debug.txt" | grep -i 'replay' | tr '\n\t' '  ')"
sleep 1
xdotool key --window "$wid" --delay 100 Escape
sleep 2.5 # the title slides in again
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
[ "$(grep -c '|' "$scores")" -eq 4 ] || fail "scores.dat does not hold exactly 1.0.0's game and the new one"
tr -d '\r' < "$scores" | grep -q '^[0-9]*|Oona Package|' || fail "no record of the game"
tr -d '\r' < "$scores" | grep -q "^$former_score|Former Pilot|0|$former_stamp|" || fail "1.0.0's game is lost"
[ -f "$player_files/042/replays/$former_stamp.vrp" ] || fail "1.0.0's replay is lost"
[ "$(find "$player_files/042/replays" -name '*.vrp' | wc -l)" -eq 2 ] || fail "the new game's replay is not kept"
[ -s "$player_files/Setup.ini" ] || fail "Setup.ini not kept"
tr -d '\r' < "$player_files/Setup.ini" | grep -qx 'Music = 37' || fail "1.0.0's music volume is not kept"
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
[ "$(grep -c '|' "$scores")" -eq 4 ] || fail "the second run changed the kept scores"
[ ! -e "$former_folder" ] || fail "1.0.0's folder came back"
echo "package e2e: passed"
