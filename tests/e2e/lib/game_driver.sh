#!/usr/bin/env bash
# Shared steps for the end-to-end sessions that play a game in the real program under Xvfb:
# start it, wait for the title screen, play until name entry, type a name and confirm, open the
# settings panel, click until a click shows, signal the program and time its end.
# Sourced by a session script that defines fail() and sets $work (the copied program folder).
# A click or key is never taken on trust: on a loaded machine a frame can take long enough for a
# short key press to fall between two reads of the key, and the settings panel drops a click
# counted after its own read of the frame (it reads the clicks once, at its start). Each step
# waits until what it does shows (a picture, a log line, a file) and repeats a lost input a few
# times, after a wait long enough that a slow frame is not taken for a lost input.
# A session may set $program (the command that starts the game), $player_files (the folder the
# game writes its log, setup, scores and screenshots to), $probe_picture (where window grabs
# are kept while they are measured) and WINDOW_NAME (the caption to wait for) before sourcing;
# they default to the copy's executable of $GAME_COMMAND (vantor unless run_session.sh was given
# another game), its Files/ folder, a file in the copy's folder and that game's caption.

case ${GAME_COMMAND:-vantor} in
    glint) default_window_name='^#43 : Glint 43$' ;;
    *) default_window_name='^#42 : Vantor 42$' ;;
esac
readonly WINDOW_NAME=${WINDOW_NAME:-$default_window_name}
program=${program:-$work/${GAME_COMMAND:-vantor}}
player_files=${player_files:-$work/Files}
probe_picture=${probe_picture:-$work/probe.png}

# Starts the program from another folder (it finds its own folder tree), waits for its window and
# the end of loading; sets $pid and $wid. Standard output goes to $1. SIGINT is handed on at its
# default (a script's background job would otherwise start with it ignored), as from a terminal.
start_program() {
    local stdout=$1
    (cd / && exec env --default-signal=INT "$program") > "$stdout" 2>&1 &
    pid=$!
    # A search that walks the window tree while a window goes away fails with BadWindow: try again.
    local try
    for try in 1 2 3; do
        wid=$(timeout 20 xdotool search --sync --name "$WINDOW_NAME" 2>/dev/null | head -1) || wid=
        [ -n "$wid" ] && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
        sleep 0.5
    done
    [ -n "$wid" ] || fail "no window"
    for _ in $(seq 600); do   # up to a minute: the engine test is slow on a loaded machine
        grep -q "Finished Loading" "$player_files/Debug.txt" 2>/dev/null && break
        sleep 0.1
    done
    grep -q "Finished Loading" "$player_files/Debug.txt" || fail "loading did not finish"
    sleep 3.5 # the splash stays 2.5 s, then the title slides in over 32 frames
}

# Runs the action $1 (a shell command: a click, a key) until the check $2 (a shell command)
# passes within $3 seconds of it; fails with $4 after $5 tries (3 when not given; 1 for an
# input that must not be repeated). A repeated try is reported on standard error.
until_shown() {
    local action=$1 check=$2 limit=$3 what=$4 tries=${5:-3} try
    for try in $(seq "$tries"); do
        eval "$action"
        for _ in $(seq $((limit * 10))); do
            eval "$check" && return 0
            kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting: $what"
            sleep 0.1
        done
        echo "e2e: $what: not shown after try $try" >&2
    done
    fail "$what"
}

# A checksum of the window's pixels in the region WxH+X+Y.
region_hash() {
    import -window "$wid" "$probe_picture" 2>/dev/null || { echo none; return; }
    /usr/bin/convert "$probe_picture" -crop "$1" +repage -format '%#' info:
}

# Moves the pointer to $1 $2 and clicks until the region $3 (WxH+X+Y) changes; the picture with
# the pointer resting there is the one compared, so a row's hover glow does not count.
click_until_changed() {
    local x=$1 y=$2 region=$3 what=$4 before
    xdotool mousemove --window "$wid" "$x" "$y"
    sleep 0.4
    before=$(region_hash "$region")
    until_shown "xdotool click --window $wid 1" "[ \"\$(region_hash $region)\" != '$before' ]" 3 "$what"
}

# Waits until the region $1 (WxH+X+Y) of the window looks the same in two pictures 0.3 s apart
# (a panel has finished sliding), at most ten seconds.
wait_until_still() {
    local previous="" now
    for _ in $(seq 30); do
        sleep 0.3
        now=$(region_hash "$1")
        [ "$now" = "$previous" ] && return 0
        previous=$now
    done
}

# Log lines of the program's Debug.txt equal to $1 (the log uses CR LF).
log_count() {
    tr -d '\r' < "$player_files/Debug.txt" | grep -cxF -- "$1" || true
}

# The top 320 of 960 rows (200 of 600 here) darkened above a bright green line: the open panel.
panel_open() {
    import -window "$wid" "$probe_picture" 2>/dev/null || return 1
    case "$(/usr/bin/convert "$probe_picture" -format '%[pixel:p{400,199}]' info:)" in
        srgb\(1[0-9][0-9],2[0-9][0-9],1[0-9][0-9]\)) return 0 ;;
    esac
    return 1
}

# Tab slides the settings panel down in ten frames; waits until it rests open. Tab also closes
# it, so it is pressed again only after a long wait.
open_panel() {
    until_shown "xdotool key --window $wid --delay 100 Tab" panel_open 5 "the settings panel did not open"
}

# The renderer row of the open panel: clicks it until its label changes (OpenGL, DirectX 9,
# DirectX 7 in turn).
click_renderer_row() {
    click_until_changed 25 137 180x24+10+125 "the renderer row did not change on a click"
}

# Asks the window to close, as a window manager's close button does (WM_DELETE_WINDOW).
request_close() {
    "${E2E_TOOLS:?run through run_session.sh}/close_window" "$wid" || fail "could not ask the window to close"
}

# Sends the program the signal $1 (TERM, INT) and waits for its end; sets $exit_status and, in
# milliseconds from the signal: $log_ms until the log ends with its closing line (the saves are
# done by then), $exit_ms until the program has ended (its main thread has exited: a zombie, or
# gone) and $gone_ms until the system has reclaimed the process. The last can lag on a busy
# machine while the system ends the program's remaining threads (Mesa's shader-cache writer
# finishing a write). Fails when it runs on for 10 seconds.
signal_program() {
    local signal=$1 started elapsed state closing
    started=${EPOCHREALTIME/./}
    kill "-$signal" "$pid"
    log_ms=-1 exit_ms=-1
    while :; do
        # Read first, timed after: a reading counts as late as it can be.
        closing=$(tail -n 1 "$player_files/Debug.txt" | tr -d '\r')
        state=$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null || echo gone)
        elapsed=$(((${EPOCHREALTIME/./} - started) / 1000))
        [ "$log_ms" -lt 0 ] && [ "$closing" = "Play again, soon!!" ] && log_ms=$elapsed
        [ "$exit_ms" -lt 0 ] && { [ "$state" = Z ] || [ "$state" = gone ]; } && exit_ms=$elapsed
        [ "$state" = gone ] && break
        [ "$elapsed" -lt 10000 ] || { kill -9 "$pid"; fail "still running 10 s after SIG$signal"; }
        sleep 0.01
    done
    gone_ms=$elapsed
    # The program may have closed the log and ended between the two readings of the last turn.
    [ "$log_ms" -lt 0 ] && [ "$(tail -n 1 "$player_files/Debug.txt" | tr -d '\r')" = "Play again, soon!!" ] &&
        log_ms=$exit_ms
    exit_status=0
    wait "$pid" || exit_status=$?
    pid=""
    echo "SIG$signal: exit status $exit_status; log closed after $log_ms ms, program ended after $exit_ms ms," \
        "process reclaimed after $gone_ms ms"
}

# The log ends with the exit screen's closing lines, the last thing written before it is closed.
expect_log_closed() {
    local closing
    closing=$(tr -d '\r' < "$player_files/Debug.txt" | tail -n 5)
    [ "$closing" = $'Closing Up\n\nBye!\n\nPlay again, soon!!' ] || fail "log does not end with the closing lines"
}

# Pure green pixels (the "Enter Your Name" heading) in the window's upper middle.
green_heading_pixels() {
    import -window "$wid" "$probe_picture" 2>/dev/null || { echo 0; return; }
    /usr/bin/convert "$probe_picture" -crop 500x120+150+170 -fill black +opaque 'rgb(0,255,0)' \
        -fill white -opaque 'rgb(0,255,0)' -format '%[fx:int(mean*w*h)]' info:
}

# Holds Right: on the title screen a direction starts a game, in the game it steers the craft
# out of the safe zone, where it loses health every frame until the game ends. Returns once the
# name-entry screen shows, with Right released; fails after $1 seconds.
play_until_name_entry() {
    local limit=$1 started=$SECONDS
    xdotool keydown --window "$wid" Right
    while [ "$(green_heading_pixels)" -lt 200 ]; do
        if [ $((SECONDS - started)) -gt "$limit" ]; then
            xdotool keyup --window "$wid" Right
            fail "no name entry within $limit s"
        fi
        kill -0 "$pid" 2>/dev/null || fail "the program ended during the game"
        sleep 0.5
    done
    xdotool keyup --window "$wid" Right
}

# The left end of the name on the name-entry screen, in window pixels: the name is centred, so
# it moves left as the name grows (the blinking cursor after it does not move it); "none" while
# nothing of the name's green shows on its line (an empty name, the cursor blinked off).
name_left_edge() {
    import -window "$wid" "$probe_picture" 2>/dev/null || { echo none; return; }
    local line=(-crop 800x50+0+275 +repage -fx 'g>0.7&&r<0.3&&b<0.3')
    [ "$(/usr/bin/convert "$probe_picture" "${line[@]}" -format '%[fx:mean>0?1:0]' info:)" = 1 ] ||
        { echo none; return; }
    /usr/bin/convert "$probe_picture" "${line[@]}" -format '%@' info: 2>/dev/null | cut -d+ -f2
}

# Empties the offered name. Name entry takes at most one Backspace a frame however many came,
# so each press waits for the name to shrink; the name is empty once nothing of it is left of
# the centre (x 400).
clear_name() {
    local edge
    for _ in $(seq 40); do
        edge=$(name_left_edge)
        [ "$edge" = none ] || [ "$edge" -ge 396 ] && return 0
        xdotool key --window "$wid" --delay 80 BackSpace
        for _ in $(seq 10); do
            [ "$(name_left_edge)" != "$edge" ] && break
            sleep 0.1
        done
    done
    fail "the offered name was not cleared"
}

# Types $1 (name entry takes one character a frame) and waits until the name has stopped
# growing: the same left end in three pictures in a row.
type_name() {
    local previous="" edge same=0
    xdotool type --window "$wid" --delay 120 "$1"
    for _ in $(seq 60); do
        edge=$(name_left_edge)
        if [ "$edge" != none ] && [ "$edge" = "$previous" ]; then
            same=$((same + 1))
            [ "$same" -ge 2 ] && return 0
        else
            same=0
        fi
        previous=$edge
        sleep 0.3
    done
    fail "the typed name did not settle"
}

# Replaces the offered name by $1 and confirms with Enter; waits until the title screen is back.
enter_name() {
    local name=$1
    clear_name
    type_name "$name"
    until_shown "xdotool key --window $wid --delay 100 Return" '[ "$(green_heading_pixels)" -lt 200 ]' 10 \
        "name entry did not end on Enter"
    wait_until_still 400x100+200+100 # the title screen slides in again (the title at the top)
}

# Bright pixels of best-table row $2 (1-based) in the picture $1 of an 800 x 600 window: the row's
# text lies at the panel's left edge, 17 virtual pixels (10.6 window pixels) a row.
table_row_pixels() {
    local picture=$1 row=$2
    local top=$((328 + (row - 1) * 17 * 5 / 8))
    /usr/bin/convert "$picture" -crop "200x9+598+$top" -colorspace gray -threshold 60% \
        -format '%[fx:int(mean*w*h)]' info:
}

# Checks that scores.dat is whole: CR LF lines in pairs, a record line of eight fields with
# numbers where numbers belong and a line of thirty numbers for each.
check_score_file_whole() {
    local file=$1
    [ -s "$file" ] || fail "scores.dat missing or empty"
    local lines crlf
    lines=$(wc -l < "$file")
    crlf=$(grep -c $'\r$' "$file")
    [ "$lines" -eq "$crlf" ] || fail "scores.dat has lines without CR LF"
    [ $((lines % 2)) -eq 0 ] || fail "scores.dat has an odd number of lines"
    [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "scores.dat ends inside a line"
    tr -d '\r' < "$file" | awk -F'|' '
        NR % 2 == 1 && !(NF == 8 && $1 ~ /^-?[0-9]+$/ && $4 ~ /^[0-9]+$/ && $8 ~ /^[01]$/) { bad = 1 }
        NR % 2 == 0 && !(NF == 30 && $0 ~ /^[0-9|]+$/) { bad = 1 }
        END { exit bad }' || fail "scores.dat has a damaged record: $(tr -d '\r' < "$file")"
}

# Escape on the title screen opens the thanks page, which ends at any input (Escape itself when
# it is still held as the page opens). Presses Escape again while the title screen's window is
# still there (the screen reads the key once a frame, so a short press can fall between two
# frames), and a key on the page once it is up, until the program ends; fails unless it ends
# within ten seconds with status 0.
quit_from_title_screen() {
    local page tick=0
    for _ in $(seq 40); do
        kill -0 "$pid" 2>/dev/null || break
        if xdotool getwindowname "$wid" > /dev/null 2>&1; then
            [ $((tick % 8)) -eq 0 ] && { xdotool key --window "$wid" --delay 150 Escape 2>/dev/null || true; }
        else
            page=$(xdotool search --name "$WINDOW_NAME" 2>/dev/null | head -1 || true)
            [ -n "$page" ] && { xdotool key --window "$page" --delay 100 a 2>/dev/null || true; }
        fi
        tick=$((tick + 1))
        sleep 0.25
    done
    local status=0
    timeout 5 tail --pid="$pid" -f /dev/null || fail "still running after a key on the thanks page"
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
}
