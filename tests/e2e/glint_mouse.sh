#!/usr/bin/env bash
# Glint in the real program under Xvfb, played with the mouse: a click on the title screen
# chooses a level, the paddle follows the pointer, a click launches the ball, and the game is
# left through the pause menu, name entry and the title screen; the record holds the level and
# is marked as quit. Pictures go to <build>/e2e/.
set -euo pipefail
exec bash "$(dirname "$0")/lib/run_session.sh" "${1:?usage: glint_mouse.sh BUILD_DIR}" glint_mouse glint
