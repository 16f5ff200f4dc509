#!/usr/bin/env bash
# Installs the series' Debian packages on this machine with dpkg, as a player's system gets them,
# and takes them away again (CI runs it as root; it changes /opt and /usr):
#   installed_packages.sh PACKAGE.deb...     every package of one build: the games and the shared one
# - every game starts from /usr/games as an unprivileged player (starts_session.sh);
# - the shared package cannot be removed while a game needs it;
# - removing one game takes all of its files and leaves every other game installed and starting;
# - once every game is removed the shared package goes too, and nothing of the series is left;
# - no removal touches the player's own folder.
# Pictures of the title screens are kept in e2e/installed/ beside the packages.
set -euo pipefail
[ "$#" -gt 0 ] || { echo "usage: installed_packages.sh PACKAGE.deb..." >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "dpkg needs root: run as root (CI does)"

declare -A deb_of
games=()
shared=()
for deb in "$@"; do
    deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
    package=$(dpkg-deb -f "$deb" Package)
    deb_of[$package]=$deb
    # A game is a package with its command on the PATH.
    if dpkg-deb -c "$deb" | grep " \./usr/games/$package -> " > /dev/null; then
        games+=("$package")
    else
        shared+=("$package")
    fi
done
[ "${#games[@]}" -gt 0 ] || fail "no game among the packages"
[ "${#shared[@]}" -gt 0 ] || fail "no shared package among the packages"
out="$(dirname "${deb_of[${games[0]}]}")/e2e/installed"
mkdir -p "$out"

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
scratch=$(mktemp -d /tmp/vantor-installed-XXXXXX)
cleanup() {
    local package
    for package in "${games[@]}" "${shared[@]}"; do
        if installed "$package"; then dpkg -r "$package" > /dev/null || true; fi
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
for package in "${games[@]}" "${shared[@]}"; do
    ! installed "$package" || fail "$package is already installed: remove it first"
done

# The player: nobody, with a fresh HOME; the scripts copied where nobody can read them.
chmod 755 "$scratch"
mkdir "$scratch/home" "$scratch/out"
cp -r "$here" "$scratch/lib"
chown nobody: "$scratch/home" "$scratch/out"
player_folder=$scratch/home/.local/share/halvik
starts() {
    local command=$1
    (cd / && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$scratch/home" \
        PATH="/usr/games:$PATH" GAME_COMMAND="$command" SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
        setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
        xvfb-run -a -s "-screen 0 1600x1200x24" \
        bash "$scratch/lib/starts_session.sh" "$series_dir" "$scratch/out") ||
        fail "$command does not start from its package"
    cp "$scratch/out/${command}_title.png" "$out/"
}
# The player's folder, file by file with its contents.
player_state() { (cd "$player_folder" && find . -type f -exec md5sum {} + | sort -k 2); }
# Removes the packages; fails when the player's folder changed on the way.
remove() {
    local before
    before=$(player_state)
    dpkg -r "$@" > "$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -r $* failed"; }
    [ "$(player_state)" = "$before" ] || fail "removing $* changed the player's folder"
}
# Fails when a file of the package is still on the machine.
check_gone() {
    local package=$1 path
    while read -r path; do
        [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after removing $package"
    done < <(dpkg-deb -c "${deb_of[$package]}" | grep -v '^d' | sed -E 's/^([^ ]+ +){5}\.//; s/ -> .*$//')
}

debs=()
for package in "${shared[@]}" "${games[@]}"; do debs+=("${deb_of[$package]}"); done
dpkg -i "${debs[@]}" > "$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i failed"; }
series_dir=$(dirname "$(readlink "/usr/games/${games[0]}")")
for game in "${games[@]}"; do
    [ "$(readlink "/usr/games/$game")" = "$series_dir/$game" ] || fail "/usr/games/$game is no link into $series_dir"
    starts "$game"
done
echo "installed: ${shared[*]} ${games[*]}; every game starts"

# The shared package stays while a game needs it.
for package in "${shared[@]}"; do
    if dpkg -r "$package" > "$scratch/dpkg.log" 2>&1; then fail "$package was removed while games need it"; fi
    installed "$package" || fail "$package is gone"
done

# Each game removed in turn: the others are still installed and start.
if [ "${#games[@]}" -gt 1 ]; then
    for game in "${games[@]}"; do
        remove "$game"
        check_gone "$game"
        for other in "${games[@]}"; do
            [ "$other" = "$game" ] && continue
            installed "$other" || fail "removing $game removed $other"
            starts "$other"
        done
        dpkg -i "${deb_of[$game]}" > "$scratch/dpkg.log" 2>&1 ||
            { cat "$scratch/dpkg.log" >&2; fail "dpkg -i ${deb_of[$game]} failed"; }
        echo "$game removed: the other games still start"
    done
else
    echo "one game only: no other game to start once it is removed"
fi

# Every game removed, then the shared package: nothing of the series is left, the player's files are.
remove "${games[@]}"
for package in "${shared[@]}"; do installed "$package" || fail "$package went with the games"; done
remove "${shared[@]}"
for package in "${games[@]}" "${shared[@]}"; do check_gone "$package"; done
[ ! -e "$series_dir" ] || fail "$series_dir is left: $(find "$series_dir" | head -n 5 | tr '\n' ' ')"
[ -s "$player_folder/Files/Setup.ini" ] || fail "the player's setup is gone"
echo "installed packages: passed"
