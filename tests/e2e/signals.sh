#!/usr/bin/env bash
# The real program under Xvfb: SIGTERM with a setting changed in the open settings panel, SIGINT
# during name entry, and SIGTERM on the thanks page that the window's close request opened. Each
# signal ends the program within a second with status 0, the setup file and the scores saved and
# the log closed, and never waits on the thanks page.
set -euo pipefail
exec bash "$(dirname "$0")/lib/run_session.sh" "${1:?usage: signals.sh BUILD_DIR}" signals
