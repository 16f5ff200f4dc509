#!/usr/bin/env bash
# Runs inside Xvfb, as a player, on any installed game of the series: the command GAME_COMMAND
# from the PATH starts it from another folder, its window shows, it finishes loading with the
# player's files in the series' folder (~/.local/share/halvik/Files/), and it ends with status 0
# through its title screen's Escape and the thanks page. A picture of the title screen is kept
# in OUT as <command>_title.png.
#   starts_session.sh WORK OUT      (WORK: the installed series folder, whose Files/ is read-only)
set -euo pipefail
work=$1
out=$2
fail() { echo "FAIL: ${GAME_COMMAND:-?}: $*" >&2; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; exit 1; }
[ -n "${GAME_COMMAND:-}" ] || fail "GAME_COMMAND names no game"
program=$GAME_COMMAND
player_files=$HOME/.local/share/halvik/Files
probe_picture=$out/probe.png
WINDOW_NAME='^#[0-9]+ : '
# shellcheck source=game_driver.sh
source "$(dirname "$0")/game_driver.sh"
[ -d "$work/Files" ] || fail "no Files/ in $work"
[ ! -w "$work/Files" ] || fail "the installed Files/ is writable: the test needs a read-only install"

start_program "$out/${GAME_COMMAND}_stdout.txt"
grep -qF "Saving To : $player_files/" "$player_files/Debug.txt" || fail "the log does not name the series' folder"
import -window "$wid" "$out/${GAME_COMMAND}_title.png"
quit_from_title_screen
echo "$GAME_COMMAND starts: passed"
