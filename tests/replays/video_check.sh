#!/usr/bin/env bash
# Exports recorded replays of this folder to video through vantor-replay --video and checks the
# files with ffprobe and ffmpeg.
#   tests/replays/video_check.sh VANTOR_REPLAY export     streams, frames, lengths, picture, sound
#   tests/replays/video_check.sh VANTOR_REPLAY interrupt  a stopped or failed export leaves no file
set -u
replay=${1:?usage: video_check.sh VANTOR_REPLAY export|interrupt}
mode=${2:?usage: video_check.sh VANTOR_REPLAY export|interrupt}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/vantor-video-XXXXXX)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*"
    status=1
}
# The shortest golden game (526 frames, music from its first frame).
game=$here/65120068878.vrp

# A copy of a replay whose first checkpoint (frame 60) records another generator state: the game
# plays out as before, but no longer as the tape says.
make_differing() {
    python3 - "$1" "$2" << 'PYTHON'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
start = 16 + struct.unpack_from("<I", data, 12)[0]
size, packed = struct.unpack_from("<II", data, start)
tape = bytearray(zlib.decompress(data[start + 8:start + 8 + packed]))
at = tape.index(b"\x40\x43\x3c") + 3  # frame mark, checkpoint, frame 60: the generator follows
tape[at] ^= 1
packed_tape = zlib.compress(bytes(tape))
body = data[:start] + struct.pack("<II", len(tape), len(packed_tape)) + packed_tape
open(sys.argv[2], "wb").write(body + struct.pack("<I", zlib.crc32(body)))
PYTHON
}

# A copy of a replay recorded, by its header, on a 16:9 screen (1600x900 virtual): the game
# plays out otherwise from the first checkpoint on.
make_wide() {
    python3 - "$1" "$2" << 'PYTHON'
import struct, sys, zlib
data = bytearray(open(sys.argv[1], "rb").read())
at = 16
def skip_text(at):
    return at + 2 + struct.unpack_from("<H", data, at)[0]
at = skip_text(at) + 12                  # game folder, difficulty, level, flags
at = skip_text(skip_text(at)) + 16       # the names, timestamp, score
at += 12 + 30 * 4 + 12                   # badges, quit, ended at exit, best, frames, generator, parity
count = struct.unpack_from("<H", data, at)[0]
settings = list(struct.unpack_from("<%di" % count, data, at + 2))
settings[-7:-5] = [1600, 900]            # the virtual screen, among the last eight
struct.pack_into("<%di" % count, data, at + 2, *settings)
body = bytes(data[:-4])
open(sys.argv[2], "wb").write(body + struct.pack("<I", zlib.crc32(body)))
PYTHON
}

# What ffprobe says of the file's format and streams, as lines such as video_codec_name=vp8.
probe() {
    ffprobe -v error -show_entries format=format_name -of default=nw=1 "$1" | sed 's/^format_name=/format=/'
    ffprobe -v error -count_frames -select_streams v -show_entries stream=codec_name,width,height,nb_read_frames \
        -of default=nw=1 "$1" | sed 's/^/video_/'
    ffprobe -v error -select_streams a -show_entries stream=codec_name -of default=nw=1 "$1" | sed 's/^/audio_/'
}

# Seconds of decoded sound in a file.
sound_seconds() {
    ffmpeg -v error -i "$1" -map 0:a -f f32le -ac 2 -ar 48000 - | wc -c | awk '{ printf "%.4f", $1 / 8 / 48000 }'
}

# The no-file rule: neither the video nor a temporary file beside it.
expect_no_file() {
    [ ! -e "$1" ] || fail "$2: $1 was left"
    leftovers=$(find "$(dirname "$1")" -name "*.part")
    [ -z "$leftovers" ] || fail "$2: temporary files left: $leftovers"
}

check_export() {
    local expected out info frames
    expected=$("$replay" "$game" | tail -n 1)
    frames=$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' <<< "$expected")

    # Default: 960x720 (the recorded screen is 4:3), 60 frames a second, VP8 + Opus.
    out=$("$replay" "$game" --video "$work/game.webm" --still 300 "$work/still300.png" 2> "$work/err.txt")
    [ $? = 0 ] || { fail "default export failed: $(cat "$work/err.txt")"; return; }
    [ "$out" = "$expected" ] || fail "the export says '$out', the checker '$expected'"
    grep -q "frame $frames of $frames" "$work/err.txt" || fail "no progress line ending at frame $frames"
    info=$(probe "$work/game.webm")
    for want in format=matroska,webm video_codec_name=vp8 video_width=960 video_height=720 \
        "video_nb_read_frames=$frames" audio_codec_name=opus; do
        grep -qx "$want" <<< "$info" || fail "default export: expected $want in: $(tr '\n' ' ' <<< "$info")"
    done
    # The sound lasts as long as the pictures, within one frame.
    awk -v s="$(sound_seconds "$work/game.webm")" -v f="$frames" \
        'BEGIN { d = s - f / 60; exit !(d < 1 / 60 && d > -1 / 60) }' ||
        fail "sound lasts $(sound_seconds "$work/game.webm") s for $frames frames at 60 fps"
    # The music plays all through the game, to the game over a second before the end: no second
    # of it is silent.
    quietest=$(ffmpeg -v error -i "$work/game.webm" -map 0:a -t $((frames / 60 - 1)) -af \
        "asetnsamples=n=48000,astats=metadata=1:reset=1,ametadata=print:key=lavfi.astats.Overall.RMS_level:file=-" \
        -f null - 2> /dev/null | sed -n 's/.*RMS_level=//p' | sort -g | head -n 1)
    awk -v q="$quietest" 'BEGIN { exit !(q != "" && q != "-inf" && q > -40) }' ||
        fail "a second of the sound is silent (quietest RMS level ${quietest:-none} dB)"
    # Picture 300 of the video against frame 300 as it was drawn, compared in YUV 4:2:0.
    psnr=$(ffmpeg -i "$work/game.webm" -i "$work/still300.png" -lavfi \
        "[0:v]select=eq(n\,299),setpts=0,format=yuv420p[a];[1:v]setpts=0,format=yuv420p[b];[a][b]psnr" \
        -f null - 2>&1 | sed -n 's/.*PSNR.*average:\([0-9.inf]*\).*/\1/p')
    awk -v p="$psnr" 'BEGIN { exit !(p != "" && (p == "inf" || p >= 35)) }' ||
        fail "frame 300 differs from what was drawn: PSNR ${psnr:-unknown} dB, at least 35 wanted"
    echo "default export: $(stat -c %s "$work/game.webm") bytes, $frames frames, frame 300 at $psnr dB"

    # A game that no longer plays out as recorded is still shown whole, and said to differ.
    make_differing "$game" "$work/differs.vrp"
    out=$("$replay" "$work/differs.vrp" --video "$work/differs.webm" --size 640x480 2> /dev/null)
    code=$?
    [ "$code" = 1 ] || fail "a differing replay exports with status $code, 1 wanted"
    grep -q "checkpoint at frame 60 differs: generator" <<< "$out" || fail "a differing replay says '$out'"
    grep -q "match=no" <<< "$out" || fail "a differing replay says '$out'"
    grep -qx "video_nb_read_frames=$frames" <<< "$(probe "$work/differs.webm")" ||
        fail "a differing replay's video is not whole: $(probe "$work/differs.webm" | tr '\n' ' ')"

    # A 16:9 screen gives 1280x720 by default.
    make_wide "$game" "$work/wide.vrp"
    "$replay" "$work/wide.vrp" --video "$work/wide.webm" --fps 30 > /dev/null 2>&1
    info=$(probe "$work/wide.webm")
    for want in video_width=1280 video_height=720 "video_nb_read_frames=$(((frames + 1) / 2))"; do
        grep -qx "$want" <<< "$info" || fail "16:9 export: expected $want in: $(tr '\n' ' ' <<< "$info")"
    done

    # 30 frames a second at another size of the same shape, good quality (VP9), of a game that
    # was paused (the pause menu's frames are the game's too).
    paused=$here/65120068961.vrp
    frames=$("$replay" "$paused" | sed -n 's/.*frames=\([0-9]*\).*/\1/p')
    "$replay" "$paused" --video "$work/half.webm" --size 640x480 --fps 30 --quality good > /dev/null 2>&1 ||
        fail "the 30 fps export failed"
    info=$(probe "$work/half.webm")
    for want in video_codec_name=vp9 video_width=640 video_height=480 "video_nb_read_frames=$(((frames + 1) / 2))"; do
        grep -qx "$want" <<< "$info" || fail "30 fps export: expected $want in: $(tr '\n' ' ' <<< "$info")"
    done

    # What it cannot make: a name without .webm, a size of another shape, an odd size.
    for words in "--video $work/x.mp4" "--video $work/x.webm --size 1280x720" "--video $work/x.webm --size 961x721" \
        "--video $work/x.webm --fps 50"; do
        # shellcheck disable=SC2086
        "$replay" "$game" $words > /dev/null 2> "$work/err.txt"
        code=$?
        [ "$code" = 64 ] || fail "'$words' exits with $code, 64 wanted"
        [ -s "$work/err.txt" ] || fail "'$words' says nothing"
    done
    expect_no_file "$work/x.webm" "refused exports"
}

check_interrupt() {
    local signal pid out code
    for signal in INT TERM; do
        out=$work/stopped.webm
        "$replay" "$game" --video "$out" > /dev/null 2> "$work/err.txt" &
        pid=$!
        # Once the temporary file grows, frames are being encoded.
        for _ in $(seq 1 300); do
            [ -n "$(find "$work" -name '*.part' -size +20k)" ] && break
            sleep 0.1
        done
        [ -n "$(find "$work" -name '*.part')" ] || fail "SIG$signal: no temporary file while exporting"
        kill -"$signal" "$pid"
        wait "$pid"
        code=$?
        [ "$code" -gt 128 ] || fail "SIG$signal: exit status $code"
        grep -q "stopped by signal" "$work/err.txt" || fail "SIG$signal: says '$(cat "$work/err.txt")'"
        expect_no_file "$out" "SIG$signal"
    done
    # A write that fails (here a file-size limit, as a full disk would) leaves nothing either.
    (
        ulimit -f 256
        "$replay" "$game" --video "$work/full.webm" > /dev/null 2> "$work/err.txt"
    )
    code=$?
    [ "$code" = 74 ] || fail "write failure: exit status $code, 74 wanted"
    grep -q "could not write" "$work/err.txt" || fail "write failure: says '$(cat "$work/err.txt")'"
    expect_no_file "$work/full.webm" "write failure"
}

case $mode in
    export) check_export ;;
    interrupt) check_interrupt ;;
    *) echo "unknown mode $mode" >&2; exit 64 ;;
esac
[ "$status" = 0 ] && echo "video $mode checks passed"
exit $status
