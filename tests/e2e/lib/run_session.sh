#!/usr/bin/env bash
# Runs one end-to-end session under its own Xvfb server on a fresh copy of the program, as a
# player's first start finds it: no log, setup file, scores or screenshots.
#   run_session.sh BUILD_DIR NAME [GAME]
# runs lib/NAME_session.sh WORK OUT, where WORK is the copy (removed afterwards) and OUT is
# <build>/e2e/, where sessions keep their pictures; $E2E_TOOLS is the build folder, for the
# helper programs built with the tests. GAME is the command of the series' game the session
# plays (vantor unless given); the session finds it as $GAME_COMMAND. Exits with the session's
# status.
#   run_session.sh PACKAGE.deb NAME
# installs a game's package the way a player finds it, without touching the machine: extracted
# with dpkg-deb, with the packages of the series it depends on (found beside it), into a fresh
# folder that is then made read-only, /usr/games/<command> as `<command>` on the PATH (a link to
# the extracted executable), a fresh HOME, and an unprivileged user (nobody, when run as root,
# for whom the read-only folder really is read-only). WORK is the extracted series folder
# (opt/halvik/); OUT is e2e/ beside the package. The session finds the game's command in
# GAME_COMMAND, and the recorded replays of tests/replays/ in replays/ beside itself.
set -euo pipefail
session="$(cd "$(dirname "$0")" && pwd)/$2_session.sh"
[ -f "$session" ] || { echo "no session $session" >&2; exit 2; }
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export GAME_COMMAND=${3:-vantor}
xvfb=(xvfb-run -a -s "-screen 0 1600x1200x24")

if [ -d "$1" ]; then
    build=$(cd "$1" && pwd)
    work=$(mktemp -d /tmp/vantor-e2e-XXXXXX)
    trap 'rm -rf "$work"' EXIT
    cp "$build/$GAME_COMMAND" "$work/"
    cp -r "$build/Files" "$work/"
    rm -f "$work/Files/Debug.txt" "$work/Files/Setup.ini" "$work/Files/"*.png "$work/Files/"*/scores.dat
    rm -rf "$work/Files/"*/replays
    mkdir -p "$build/e2e"
    # The build's test helpers (close_window) for the session.
    E2E_TOOLS=$build "${xvfb[@]}" bash "$session" "$work" "$build/e2e"
    exit
fi

deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -f "$deb" ] || { echo "no build folder or package $1" >&2; exit 2; }
out="$(dirname "$deb")/e2e"
mkdir -p "$out"
scratch=$(mktemp -d /tmp/vantor-package-XXXXXX)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
command=$(dpkg-deb -f "$deb" Package)
dpkg-deb -x "$deb" "$scratch/root"
# The packages of the same version it depends on: the series' shared part.
for needed in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -n 's/^ *\([a-z0-9.+-]*\) (= \(.*\))$/\1_\2/p'); do
    found=("$(dirname "$deb")/$needed"_*.deb)
    [ -f "${found[0]}" ] || { echo "FAIL: $command needs ${needed/_/ }, not found beside $deb" >&2; exit 1; }
    dpkg-deb -x "${found[0]}" "$scratch/root"
done
target=$(readlink "$scratch/root/usr/games/$command" || true)
[[ "$target" == /opt/*/"$command" ]] ||
    { echo "FAIL: /usr/games/$command is no link to /opt/<series>/$command: '$target'" >&2; exit 1; }
series_dir=$(dirname "$target")
mkdir "$scratch/games" "$scratch/home" "$scratch/out"
ln -s "$scratch/root$target" "$scratch/games/$command"
# The scripts and the recorded replays too, since the checked-out tree may be closed to that user.
cp -r "$(dirname "$session")" "$scratch/lib"
cp -r "$(dirname "$session")/../../replays" "$scratch/lib/replays"
chmod -R a-w "$scratch/root" "$scratch/lib"
as_player=()
if [ "$(id -u)" = 0 ]; then
    chown nobody: "$scratch/home" "$scratch/out"
    as_player=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
status=0
(cd / && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$scratch/home" \
    PATH="$scratch/games:$PATH" GAME_COMMAND="$command" "${as_player[@]}" "${xvfb[@]}" \
    bash "$scratch/lib/$(basename "$session")" "$scratch/root$series_dir" "$scratch/out") || status=$?
cp -r "$scratch/out/." "$out/"
exit $status
