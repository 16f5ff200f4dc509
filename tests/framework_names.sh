#!/usr/bin/env bash
# The framework's folders name no game of the series: not its title or command (as words, in
# any case), its data folder ("042"), its pictures and sounds by file name, or its songs. Each game
# comes as TITLE:COMMAND:FOLDER:ASSETS_DIR:SONGS_DIR, as its add_series_game call gives them.
#   tests/framework_names.sh SOURCE_ROOT GAME...
set -u
root=${1:?usage: framework_names.sh SOURCE_ROOT GAME...}
shift
[ $# -gt 0 ] || { echo "no game given" >&2; exit 2; }
folders=()
for folder in platform controls framework scores music menus; do folders+=("$root/src/$folder"); done
status=0
# OpenGL's own type names (GLint, GLuint, GLenum ...) are no game's name, whatever its title.
without_gl_types() {  # grep options, pattern; keeps the lines of "path:line:text" still naming it
    local line text
    while IFS= read -r line; do
        text=${line#*:}
        text=${text#*:}
        sed -E 's/\bGL[a-z]+\b//g' <<<"$text" | grep -q $1 -e "$2" && echo "$line"
    done
}
report() {  # what, grep options, pattern
    local what=$1 options=$2 pattern=$3 hits
    hits=$(grep -rn $options -e "$pattern" "${folders[@]}" --include='*.h' --include='*.cpp' 2>/dev/null |
        without_gl_types "$options" "$pattern")
    [ -z "$hits" ] && return
    echo "the framework names $what:" >&2
    sed "s|^$root/||" <<<"$hits" >&2
    status=1
}
for game in "$@"; do
    IFS=: read -r title command number_folder assets songs <<<"$game"
    report "the game $title" "-iw" "$title"
    report "the command $command" "-iw" "$command"
    report "the game folder $number_folder" "-w" "$number_folder"
    for file in "$assets"/*.svg "$assets"/sounds/*.sfx "$songs"/*.ini; do
        [ -e "$file" ] || continue
        name=$(basename "$file")
        case $file in
            *.svg) name=${name%.svg}.png ;;
            *.sfx) name=${name%.sfx}.wav ;;
            *.ini) name=${name%.ini} ;;
        esac
        # Every game's badge strip has the name the framework loads it by.
        [ "$name" = badges.png ] && continue
        report "the asset $name of $title" "-Fw" "$name"
    done
done
[ "$status" = 0 ] && echo "the framework names none of the $# games"
exit $status
