#!/usr/bin/env bash
# Runs inside Xvfb: Glint played with the mouse through xdotool. Every click and move is checked
# on a window grab before the next step: the level label clicked turns yellow, the paddle goes
# where the pointer goes, the launched ball leaves the paddle. Then Escape, "Quit", a name, and
# Escape on the title screen.
set -euo pipefail
work=$1
out=$2
fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null; exit 1; }
# shellcheck source=game_driver.sh
source "$(dirname "$0")/game_driver.sh"

start_program "$out/glint_stdout.txt"

hold() { xdotool keydown --window "$wid" "$1"; sleep 0.2; xdotool keyup --window "$wid" "$1"; }
shot() { import -window "$wid" "$out/glint_$1.png"; }
# Pixels of a region (WxH+X+Y) of a grab in a colour range, as fx tests on r, g, b (0..1).
count() {
    local n
    n=$(/usr/bin/convert "$out/glint_$1.png" -crop "$2" -fx "$3" -format '%[fx:mean*w*h]' info:)
    echo "${n%%.*}"
}
# A click: the button is held a tenth of a second, longer than a frame.
click_at() {
    xdotool mousemove --window "$wid" "$1" "$2"
    sleep 0.15
    xdotool mousedown --window "$wid" 1
    sleep 0.1
    xdotool mouseup --window "$wid" 1
}
yellow='r>0.8&&g>0.8&&b<0.3'
cyan='r<0.5&&g>0.7&&b>0.85'

# The title screen lists the levels under the modes, the first one chosen (yellow).
shot title
[ "$(count title 36x16+310+526 "$yellow")" -gt 15 ] || fail "the first level is not shown chosen"
click_at 372 533          # "Prism", the second level
sleep 0.4
shot level_chosen
[ "$(count level_chosen 40x16+354+526 "$yellow")" -gt 15 ] || fail "the click did not choose \"Prism\""
[ "$(count level_chosen 36x16+310+526 "$yellow")" -lt 5 ] || fail "\"Dawn\" is still chosen after the click"

hold z                    # the start control
sleep 1.2

# The paddle's cyan ends follow the pointer, to the left and to the right of the field (the
# field's cyan edges, at the window's sides, are left out of the counts).
paddle_band=740x14+30+546
xdotool mousemove --window "$wid" 150 400
sleep 0.8
shot paddle_left
left=$(count paddle_left 370x14+30+546 "$cyan")
right=$(count paddle_left 370x14+400+546 "$cyan")
[ "$left" -gt 20 ] && [ "$right" -lt 5 ] || fail "the paddle did not follow the pointer left ($left left, $right right)"
xdotool mousemove --window "$wid" 650 400
sleep 0.8
shot paddle_right
left=$(count paddle_right 370x14+30+546 "$cyan")
right=$(count paddle_right 370x14+400+546 "$cyan")
[ "$right" -gt 20 ] && [ "$left" -lt 5 ] || fail "the paddle did not follow the pointer right ($left left, $right right)"
[ "$(count paddle_right "$paddle_band" "$cyan")" -gt 20 ] || fail "no paddle"

# The ball waits on the paddle (white in the band above it) until the click launches it.
ball_band=740x12+30+532
[ "$(count paddle_right "$ball_band" 'r>0.93&&g>0.93&&b>0.93')" -gt 10 ] || fail "no ball waiting on the paddle"
click_at 650 400
sleep 0.4
shot launched
[ "$(count launched "$ball_band" 'r>0.93&&g>0.93&&b>0.93')" -lt 4 ] || fail "the click did not launch the ball"
[ "$(count launched 800x420+0+60 'r>0.93&&g>0.93&&b>0.93')" -gt 10 ] || fail "no ball in flight after the click"

# F11 in play saves the game's own picture into Files/.
xdotool key --window "$wid" --delay 100 F11
for _ in $(seq 20); do compgen -G "$work/Files/Glint 43 (Screenshot_*.png" >/dev/null && break; sleep 0.25; done
picture=$(compgen -G "$work/Files/Glint 43 (Screenshot_*.png" | head -1) || fail "no screenshot after F11"
cp "$picture" "$out/glint_f11.png"

# Leave through the pause menu: Escape, Down to "Quit", Space; "Game Over", then name entry.
hold Escape
sleep 0.6
shot paused
[ "$(count paused 140x40+85+255 "$yellow")" -gt 40 ] || fail "no pause menu on Escape"
hold Down
sleep 0.3
hold space
sleep 3.0
shot name_entry
[ "$(count name_entry 400x60+200+220 'r<0.3&&g>0.7&&b<0.3')" -gt 100 ] || fail "no name entry after Quit"
xdotool type --window "$wid" --delay 80 "Gil"
xdotool key --window "$wid" --delay 100 Return
sleep 1.5
shot title_again
quit_from_title_screen

record=$(head -1 "$work/Files/043/scores.dat" | tr -d '\r')
check_score_file_whole "$work/Files/043/scores.dat"
[[ "$(echo "$record" | cut -d'|' -f2)" == *Gil ]] || fail "no record for the game: '$record'"
[ "$(echo "$record" | cut -d'|' -f8)" = "1" ] || fail "the game left from the pause menu is not marked as quit: '$record'"
[ "$(echo "$record" | cut -d'|' -f5)" = "1" ] || fail "the record is not in the category of the level clicked: '$record'"
echo "glint mouse e2e: passed"
