#!/usr/bin/env bash
# Runs inside Xvfb, but starts the program with the display hidden from it.
set -euo pipefail
work=$1
out=$2
pid=""
fail() { echo "FAIL: $*" >&2; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; exit 1; }

status=0
(cd / && timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$work/vantor") \
    > "$out/no_display_stdout.txt" 2> "$out/no_display_stderr.txt" || status=$?
[ "$status" -ne 124 ] || fail "still running after 30 s without a display"
[ "$status" -ne 0 ] || fail "exit status 0 without a display"
[ "$(wc -l < "$out/no_display_stderr.txt")" -eq 1 ] || fail "standard error: $(cat "$out/no_display_stderr.txt")"
grep -q "No display found.*xvfb-run" "$out/no_display_stderr.txt" || fail "no hint: $(cat "$out/no_display_stderr.txt")"
log=$(tr -d '\r' < "$work/Files/Debug.txt")
[ "$(head -n 1 <<<"$log")" = "Halvik's Brisklow Engine" ] || fail "log has no header"
tail -n 1 <<<"$log" | grep -q "^No display found" || fail "log does not end with the reason: $(tail -n 3 <<<"$log")"

# Named explicitly, SDL's off-screen driver runs the game as the tests do.
rm -f "$work/Files/Debug.txt"
(cd / && exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen "$work/vantor") > /dev/null 2>&1 &
pid=$!
for _ in $(seq 600); do
    grep -q "Finished Loading" "$work/Files/Debug.txt" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || fail "the off-screen program ended"
    sleep 0.1
done
grep -q "Finished Loading" "$work/Files/Debug.txt" || fail "the off-screen program did not finish loading"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
echo "no display e2e: passed"
