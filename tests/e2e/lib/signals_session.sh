#!/usr/bin/env bash
# Runs inside Xvfb: three starts of the program, each ended by a signal (see ../signals.sh).
set -euo pipefail
work=$1
out=$2
fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; exit 1; }
# shellcheck source=game_driver.sh
source "$(dirname "$0")/game_driver.sh"
setup() { tr -d '\r' < "$work/Files/Setup.ini"; }
scores="$work/Files/042/scores.dat"

# Within a second, status 0, the log closed: nothing was left to wait for, the thanks page
# included (it waits for a key, and none is sent).
expect_quick_clean_end() {
    [ "$exit_status" -eq 0 ] || fail "exit status $exit_status after SIG$1"
    [ "$log_ms" -ge 0 ] && [ "$log_ms" -lt 1000 ] || fail "SIG$1: the log was closed after $log_ms ms"
    [ "$exit_ms" -lt 1000 ] || fail "SIG$1 took $exit_ms ms to end the program"
    [ "$gone_ms" -lt 5000 ] || fail "the process was reclaimed $gone_ms ms after SIG$1"
    expect_log_closed
    [ ! -e "$work/Files/042/crash.dat" ] || fail "crash marker left behind"
}

# 1. SIGTERM over the open settings panel, the renderer row clicked but not applied: the exit
# saves the new choice (Tab, which also saves, was last pressed before it).
start_program "$out/signals_term_stdout.txt"
open_panel
setup | grep -qx "GFX Engine = OpenGL" || fail "Tab did not save the setup: $(setup | tr '\n' ' ')"
click_renderer_row
signal_program TERM
expect_quick_clean_end TERM
setup | grep -qx "GFX Engine = DX9" || fail "the changed renderer was not saved: $(setup | grep GFX)"
[ -e "$scores" ] || fail "scores.dat not written"

# 2. SIGINT (Ctrl+C) during name entry: the game is stored under the name typed so far.
start_program "$out/signals_int_stdout.txt"
grep -qx $'\tUsing DirectX 9 Driver' <(tr -d '\r' < "$work/Files/Debug.txt") || fail "the saved renderer was not used"
play_until_name_entry 60
clear_name
type_name "Sigrid"
signal_program INT
expect_quick_clean_end INT
check_score_file_whole "$scores"
record=$(head -n 1 "$scores" | tr -d '\r')
[[ "$record" =~ ^[0-9]+\|Sigrid\|0\|[0-9]+\|0\|0\|0\|0$ ]] || fail "the game in name entry was not stored: '$record'"

# 3. The window's close request still opens the thanks page, and SIGTERM ends its wait at once.
start_program "$out/signals_page_stdout.txt"
request_close
page=""
for _ in $(seq 100); do
    page=$(xdotool search --name "$WINDOW_NAME" 2>/dev/null | grep -vx "$wid" | head -1 || true)
    [ -n "$page" ] && break
    sleep 0.1
done
[ -n "$page" ] || fail "no thanks page after the close request"
geometry=$(xdotool getwindowgeometry "$page" | sed -n 's/.*Geometry: //p')
[ "$geometry" = 640x480 ] || fail "the page's window is $geometry"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the thanks page did not wait"
signal_program TERM
expect_quick_clean_end TERM
check_score_file_whole "$scores"
[ "$(head -n 1 "$scores" | tr -d '\r')" = "$record" ] || fail "the scores changed"
echo "signals e2e: passed"
