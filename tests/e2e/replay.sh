#!/usr/bin/env bash
# The real program under Xvfb: a game played with injected keys leaves a replay; R on the title
# screen watches it (the log line, a frame with the replay's banner), Escape returns to the title
# screen, and the score file and the replays are as they were. Pictures go to <build>/e2e/.
set -euo pipefail
bash "$(dirname "$0")/lib/run_session.sh" "${1:?usage: replay.sh BUILD_DIR}" replay
