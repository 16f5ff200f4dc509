#!/usr/bin/env bash
# The real program with no display at all: one line on standard error that says how to run it,
# the log closed after saying the same, and a non-zero status, instead of a game running unseen.
# A video driver named in SDL_VIDEODRIVER still runs.
set -euo pipefail
bash "$(dirname "$0")/lib/run_session.sh" "${1:?usage: no_display.sh BUILD_DIR}" no_display
