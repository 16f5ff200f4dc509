#!/usr/bin/env bash
# Runs one end-to-end session under its own Xvfb server on a fresh copy of the program, as a
# player's first start finds it: no log, setup file, scores or screenshots.
#   run_session.sh BUILD_DIR NAME [GAME]
# runs lib/NAME_session.sh WORK OUT, where WORK is the copy (removed afterwards) and OUT is
# <build>/e2e/, where sessions keep their pictures. GAME is the command of the series' game the
# session plays (vantor unless given); the session finds it as $SERIES_GAME. Exits with the
# session's status.
#   run_session.sh PACKAGE.deb NAME
# installs the package the way a player finds it, without touching the machine: extracted with
# dpkg-deb into a fresh folder that is then made read-only, /usr/games/vantor as `vantor` on the
# PATH (a link to the extracted executable), a fresh HOME, and an unprivileged user (nobody, when
# run as root, for whom the read-only folder really is read-only). WORK is the extracted
# opt/vantor/; OUT is e2e/ beside the package.
set -euo pipefail
session="$(cd "$(dirname "$0")" && pwd)/$2_session.sh"
[ -f "$session" ] || { echo "no session $session" >&2; exit 2; }
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export SERIES_GAME=${3:-vantor}
xvfb=(xvfb-run -a -s "-screen 0 1600x1200x24")

if [ -d "$1" ]; then
    build=$(cd "$1" && pwd)
    work=$(mktemp -d /tmp/vantor-e2e-XXXXXX)
    trap 'rm -rf "$work"' EXIT
    cp "$build/$SERIES_GAME" "$work/"
    cp -r "$build/Files" "$work/"
    rm -f "$work/Files/Debug.txt" "$work/Files/Setup.ini" "$work/Files/"*.png "$work/Files/"*/scores.dat
    rm -rf "$work/Files/"*/replays
    mkdir -p "$build/e2e"
    "${xvfb[@]}" bash "$session" "$work" "$build/e2e"
    exit
fi

deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -f "$deb" ] || { echo "no build folder or package $1" >&2; exit 2; }
out="$(dirname "$deb")/e2e"
mkdir -p "$out"
scratch=$(mktemp -d /tmp/vantor-package-XXXXXX)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
dpkg-deb -x "$deb" "$scratch/root"
[ "$(readlink "$scratch/root/usr/games/vantor")" = /opt/vantor/vantor ] ||
    { echo "FAIL: /usr/games/vantor is no link to /opt/vantor/vantor" >&2; exit 1; }
mkdir "$scratch/games" "$scratch/home" "$scratch/out"
ln -s "$scratch/root/opt/vantor/vantor" "$scratch/games/vantor"
# The scripts too, since the checked-out tree may be closed to that user.
cp -r "$(dirname "$session")" "$scratch/lib"
chmod -R a-w "$scratch/root" "$scratch/lib"
as_player=()
if [ "$(id -u)" = 0 ]; then
    chown nobody: "$scratch/home" "$scratch/out"
    as_player=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
status=0
(cd / && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$scratch/home" \
    PATH="$scratch/games:$PATH" "${as_player[@]}" "${xvfb[@]}" \
    bash "$scratch/lib/$(basename "$session")" "$scratch/root/opt/vantor" "$scratch/out") || status=$?
cp -r "$scratch/out/." "$out/"
exit $status
