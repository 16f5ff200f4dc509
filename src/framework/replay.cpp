// Recording and playing back games through the platform's read tap (see replay.h). The tape is a
// sequence of entries: a read (tagged with its kind, then its value), the mark of a frame, a new
// generator state or new play settings noted after the framework's own work, and a checkpoint.
#include "framework/replay.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <iterator>
#include <utility>

#include "controls/controls.h"
#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/frame_pump.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/log.h"
#include "framework/program.h"
#include "framework/settings.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/fields.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/read_tap.h"
#include "platform/system.h"

namespace framework {
namespace {

using platform::ReadKind;

// Entries besides reads, whose tags are their kinds' numbers (1 to 18).
enum Tag : std::uint8_t { kFrameTag = 0x40, kRandomTag = 0x41, kSettingsTag = 0x42, kCheckpointTag = 0x43 };

// Key codes the playback's own controls read from the real input: Escape stops the playback, Space
// toggles the pause, and holding F runs it fast.
constexpr int kKeyEscape = 27, kKeySpace = 32, kKeyF = 70;
// Index into Settings of the effect volume. SetFast sets it to 0 while fast playback runs and puts
// the watcher's value back afterwards.
constexpr int kEffectVolume = 12;
// The speed ReplaySpeed reports while F is held in Watch mode; the banner labels this state "x4".
constexpr int kFastSpeed = 4;

// ---- the tape: tags, then unsigned LEB128 numbers, zigzag for signed ones -------------------------

class TapeWriter {
  public:
    // A tag is always one raw byte and is never LEB128-encoded, so a reader can tell entries apart
    // by peeking at a single byte.
    void Tag(std::uint8_t tag) { bytes_.push_back(tag); }
    // Writes seven bits per byte, low bits first, with the high bit set on every byte but the
    // last. For example, 300 gives 0xAC then 0x02, and any value under 128 takes one byte.
    void Unsigned(std::uint64_t value) {
        while (value >= 0x80) {
            bytes_.push_back(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        bytes_.push_back(static_cast<std::uint8_t>(value));
    }
    // Zigzag encoding keeps small magnitudes short: 0 becomes 0, -1 becomes 1, 1 becomes 2 and -2
    // becomes 3. The arithmetic shift by 63 gives all ones for a negative value, which flips the
    // doubled value.
    void Signed(std::int64_t value) {
        Unsigned((static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
    }
    // The text is stored as its size (an unsigned number) followed by its raw bytes, with no
    // terminator.
    void Text(const std::string& text) {
        Unsigned(text.size());
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    // Returns the live buffer by reference. FinishGameRecording moves the bytes out of it, and
    // StartSession replaces the whole writer before the next session.
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Reading stops at the end of the tape: a number cut short reads as not there.
class TapeReader {
  public:
    // The reader only points at the bytes, so the vector (session.tape during playback) must
    // outlive the reading. Reset also rewinds to the first entry.
    void Reset(const std::vector<std::uint8_t>* bytes) {
        bytes_ = bytes;
        pos_ = 0;
    }
    // The next entry's tag, or -1 at the end.
    int PeekTag() const { return bytes_ && pos_ < bytes_->size() ? (*bytes_)[pos_] : -1; }
    // Callers skip only after PeekTag has returned a tag, so the position stays inside the tape.
    void SkipTag() { ++pos_; }
    bool AtEnd() const { return PeekTag() < 0; }
    // Decodes what TapeWriter::Unsigned wrote. It returns false when the tape ends before a byte
    // without the high bit, or after ten bytes that all carry it; value then holds only the
    // partial bits.
    bool Unsigned(std::uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64 && bytes_ && pos_ < bytes_->size(); shift += 7) {
            const std::uint8_t byte = (*bytes_)[pos_++];
            value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) return true;
        }
        return false;
    }
    // Undoes the zigzag: raw 3 gives 1 XOR -1 = -2, and raw 2 gives 1.
    bool Signed(std::int64_t& value) {
        std::uint64_t raw = 0;
        if (!Unsigned(raw)) return false;
        value = static_cast<std::int64_t>(raw >> 1) ^ -static_cast<std::int64_t>(raw & 1);
        return true;
    }
    // Unsigned succeeds only with a buffer, so the size check can read bytes_. The size is checked
    // against the bytes left, so an oversized length fails instead of reading past the end.
    bool Text(std::string& text) {
        std::uint64_t size = 0;
        if (!Unsigned(size) || size > bytes_->size() - pos_) return false;
        text.assign(bytes_->begin() + static_cast<std::ptrdiff_t>(pos_),
                    bytes_->begin() + static_cast<std::ptrdiff_t>(pos_ + size));
        pos_ += size;
        return true;
    }

  private:
    const std::vector<std::uint8_t>* bytes_ = nullptr;
    std::size_t pos_ = 0;
};

// ---- what the game depends on besides its reads ---------------------------------------------------

// The settings that affect play: the bindings, the joystick snapshot that directions are judged
// against, slow-system mode (which frames take the pause key), the screen's shape, and the frame
// parity and pointer the frame pump hands the screens.
std::vector<std::int32_t> CapturePlaySettings() {
    // Bindings come first, in array order. The layout here must match kPlaySettingsSize and the
    // order in which ApplyPlaySettings reads the values back.
    std::vector<std::int32_t> v(std::begin(controls::ControlBindings), std::end(controls::ControlBindings));
    v.push_back(controls::JoyPortCount);
    // Ports are read from index 1 to MaxJoyPorts, so entry 0 of JoyPorts is never captured.
    for (int port = 1; port <= controls::MaxJoyPorts; ++port) {
        const controls::JoyPort& p = controls::JoyPorts[port];
        // Each port stores three integers, then its six rest positions as float bits, so they
        // compare and restore exactly.
        v.insert(v.end(), {p.enabled, p.button_count, p.hat_usable});
        for (float rest : {p.rest_x, p.rest_y, p.rest_z, p.rest_u, p.rest_v, p.rest_r})
            v.push_back(std::bit_cast<std::int32_t>(rest));
    }
    // The eight screen and pump values are stored in the same order that ApplyPlaySettings assigns
    // them.
    v.insert(v.end(), {Settings[7], VirtualWidth, VirtualHeight, FrameParity, PointerX, PointerY,
                       PrevPointerX, PrevPointerY});
    return v;
}

// Bindings, the joystick count, nine values per port, then the eight of the screen and pump.
constexpr std::size_t kPlaySettingsSize = controls::BindingCount + 1 + 9 * controls::MaxJoyPorts + 8;

// A vector of any other length is ignored whole. A short or damaged settings entry therefore
// leaves the current settings untouched rather than partly applied.
void ApplyPlaySettings(const std::vector<std::int32_t>& v) {
    if (v.size() != kPlaySettingsSize) return;
    auto next = v.begin();
    std::copy_n(next, controls::BindingCount, std::begin(controls::ControlBindings));
    next += controls::BindingCount;
    controls::JoyPortCount = *next++;
    for (int port = 1; port <= controls::MaxJoyPorts; ++port) {
        controls::JoyPort& p = controls::JoyPorts[port];
        p.enabled = *next++;
        p.button_count = *next++;
        p.hat_usable = *next++;
        for (float* rest : {&p.rest_x, &p.rest_y, &p.rest_z, &p.rest_u, &p.rest_v, &p.rest_r})
            *rest = std::bit_cast<float>(*next++);
    }
    Settings[7] = *next++;
    // The platform's virtual resolution is set again only when the recorded shape differs from the
    // current one.
    const int width = *next++, height = *next++;
    if (width != VirtualWidth || height != VirtualHeight) {
        VirtualWidth = width;
        VirtualHeight = height;
        platform::SetVirtualResolution(static_cast<float>(width), static_cast<float>(height));
    }
    // Puts back the frame parity and pointer values the frame pump had recorded, so the screens
    // see what they saw during recording.
    FrameParity = *next++;
    PointerX = *next++;
    PointerY = *next++;
    PrevPointerX = *next++;
    PrevPointerY = *next++;
}

// A checkpoint holds the generator state plus the game's digest, and is taken on every
// ReplayCheckpointFrames-th frame.
struct Checkpoint {
    std::uint32_t random = 0;
    GameDigest game;
};

// Without a digest hook the game digest stays all zero, so only the generator state can differ
// between checkpoints.
Checkpoint TakeCheckpoint() {
    Checkpoint c;
    c.random = static_cast<std::uint32_t>(platform::RndState());
    if (Game.digest) Game.digest(c.game);
    return c;
}

// ---- the session -----------------------------------------------------------------------------------

enum class Mode { Off, Recording, Playing };

// The watcher's own state, put back after a playback.
struct WatcherState {
    // The generator state and play settings from before the playback; RestoreWatcher puts them
    // back.
    int random = 0;
    std::vector<std::int32_t> play_settings;
    int game_mode = 0, level = 0, game_flags = 0, game_start_time = 0;
    // The player's name before the playback; it is empty when there is no player_name hook.
    std::string name;
};

// One process-wide session, Off, Recording or Playing. The read tap, frame counting and LiveReads
// all consult it.
struct Session {
    Mode mode = Mode::Off;
    ReplayHeader header;
    TapeWriter out;
    // The playback's bytes. `in` points into this vector, so the vector must not be replaced while
    // a playback runs.
    std::vector<std::uint8_t> tape;
    TapeReader in;
    // Clock reads are stored as differences from the previous clock read, both when writing and
    // when reading. It starts at 0 in each session, so the first clock read is stored whole.
    std::int32_t last_clock = 0;
    // The number of frames ReplayFrameStart has counted since the session began. It names the
    // frame in messages and decides when a checkpoint falls.
    std::uint32_t frames = 0;
    // The nesting count of LiveReads. While it is above 0, reads are not taped and frames are not
    // counted.
    int live_depth = 0;
    bool raw = false;      // the playback's own controls read the real input
    bool exiting = false;  // the exit screen runs
    // Taken where the outermost LiveReads began.
    int scope_random = 0;
    // When recording, ResumeTape compares against these snapshots; when playing, it falls back to
    // them where the tape notes no change.
    std::vector<std::int32_t> scope_settings;
    // Playback.
    ReplayMode play_mode = ReplayMode::Watch;
    // Set by the watcher's Space and F keys during Watch playback.
    bool paused = false, fast = false;
    int effect_volume = 0;  // the watcher's, while F mutes the effects
    // The pointer's last taped position, handed to the framework's own reads during playback.
    std::int32_t mouse_x = 0, mouse_y = 0;
    // Set by CompleteReplayedGame when the replayed game stores its record. If it is still empty
    // when the game ends, the game ended without a record.
    std::optional<ReplayRecord> replayed;
    WatcherState watcher;
    // The first checkpoint that differed, while playback goes on past differences.
    std::optional<std::pair<std::string, std::string>> first_difference;
};

Session session;
// Whether a playback goes on past a checkpoint that differs (ContinuePastDifferences).
bool continue_past_differences = false;

// How a playback ends early.
struct StoppedByWatcher {};
// message is the short headline and detail is the specifics; both are copied into the outcome.
struct Diverged {
    std::string message, detail;
};
// Thrown when the tape runs out in a recording that stopped at the exit screen. RunRecordedGame
// then judges the playback by score alone.
struct TapeEndedAtExit {};

// Names a tag for mismatch messages. Read kinds index the table, the four entry tags have their
// own names, and anything else, including -1 at the end of the tape, reads as the end of the
// recording.
std::string KindName(int tag) {
    static const char* const kNames[] = {
        "nothing",       "a key",          "a key press",   "a typed character", "the pointer",
        "the pointer",   "a mouse button", "a mouse click", "the wheel",         "a close request",
        "the joysticks", "a joystick",     "a joystick",    "a joystick hat",    "a joystick button",
        "the clock",     "the date",       "the time",      "a joystick name"};
    if (tag >= 0 && tag <= platform::LastReadKind) return kNames[tag];
    switch (tag) {
        case kFrameTag:
            return "the end of a frame";
        case kRandomTag:
        case kSettingsTag:
            return "a change of settings";
        case kCheckpointTag:
            return "a checkpoint";
        default:
            return "the end of the recording";
    }
}

// Playback ends by exception. This throws out of whatever game code made the read and unwinds to
// RunRecordedGame.
[[noreturn]] void Diverge(const std::string& detail) {
    throw Diverged{"it no longer matches this game (frame " + std::to_string(session.frames) + ")", detail};
}

// A tape that runs out is normal only when the recording stopped at the exit screen; otherwise the
// game has outlived its recording.
[[noreturn]] void TapeEnded() {
    if (session.header.ended_at_exit) throw TapeEndedAtExit{};
    Diverge("the recording ends at frame " + std::to_string(session.frames) + " while the game goes on");
}

// Used when a number or text after a tag cannot be read whole.
void Damaged() {
    Diverge("the tape is damaged at frame " + std::to_string(session.frames));
}

// Consumes the tag only when it matches. A mismatch reports both kinds, for example the game
// reading the clock where the tape holds a key press.
void ExpectTag(int tag) {
    const int next = session.in.PeekTag();
    if (next == tag) {
        session.in.SkipTag();
        return;
    }
    if (next < 0) TapeEnded();
    Diverge("frame " + std::to_string(session.frames) + ": the game read " + KindName(tag) +
            " where the recording holds " + KindName(next));
}

// Clock reads of 1000 and then 1016 are stored as 1000 and 16; every other kind stores its value
// as is.
void WriteNumber(ReadKind kind, std::int32_t value) {
    session.out.Tag(static_cast<std::uint8_t>(kind));
    if (kind == ReadKind::Clock) {
        session.out.Signed(static_cast<std::int64_t>(value) - session.last_clock);
        session.last_clock = value;
    } else {
        session.out.Signed(value);
    }
}

// Mirrors WriteNumber by adding clock differences back onto last_clock to rebuild the absolute
// reading.
std::int32_t TakeNumber(ReadKind kind) {
    ExpectTag(static_cast<int>(kind));
    std::int64_t value = 0;
    if (!session.in.Signed(value)) Damaged();
    if (kind == ReadKind::Clock) {
        value += session.last_clock;
        session.last_clock = static_cast<std::int32_t>(value);
    }
    const auto number = static_cast<std::int32_t>(value);
    // Remembers the last taped pointer position, so the framework's own reads inside a LiveReads
    // scope see the pointer where the recording had it.
    if (kind == ReadKind::MouseX) session.mouse_x = number;
    if (kind == ReadKind::MouseY) session.mouse_y = number;
    return number;
}

// What the framework's own reads see during a playback: the clock, the calendar and the
// window's close request as they are, the pointer where the recording left it, and no keys,
// buttons or joysticks, so the watcher's input cannot reach the hotkeys or the settings panel.
std::int32_t NeutralNumber(ReadKind kind, const std::function<std::int32_t()>& live) {
    switch (kind) {
        case ReadKind::Clock:
        case ReadKind::CloseRequested:
            return live();
        case ReadKind::MouseX:
            return session.mouse_x;
        case ReadKind::MouseY:
            return session.mouse_y;
        // Keys, buttons, joysticks and every other kind read as 0.
        default:
            return 0;
    }
}

// Every read the platform makes passes through this tap. A read is taped when it is outside both
// LiveReads and RawReads. Recording writes the live value, playback takes the taped value or a
// neutral one, and otherwise the read stays live.
class SessionTap final : public platform::ReadTap {
  public:
    std::int32_t Number(ReadKind kind, const std::function<std::int32_t()>& live) override {
        const bool taped = session.live_depth == 0 && !session.raw;
        if (session.mode == Mode::Recording && taped) {
            const std::int32_t value = live();
            WriteNumber(kind, value);
            return value;
        }
        // With raw set, a playback falls through to live reads; this is how the watcher's controls
        // see the real keyboard.
        if (session.mode == Mode::Playing && !session.raw)
            return taped ? TakeNumber(kind) : NeutralNumber(kind, live);
        return live();
    }
    std::string Text(ReadKind kind, const std::function<std::string()>& live) override {
        const bool taped = session.live_depth == 0 && !session.raw;
        if (session.mode == Mode::Recording && taped) {
            std::string text = live();
            session.out.Tag(static_cast<std::uint8_t>(kind));
            session.out.Text(text);
            return text;
        }
        if (session.mode == Mode::Playing && !session.raw) {
            // Outside the tape during playback, text reads give the live date and time and an
            // empty string for everything else, in step with NeutralNumber.
            if (!taped) return kind == ReadKind::Date || kind == ReadKind::Time ? live() : std::string();
            ExpectTag(static_cast<int>(kind));
            std::string text;
            if (!session.in.Text(text)) Damaged();
            return text;
        }
        return live();
    }
};

// The one tap that StartSession installs. It keeps no state of its own; everything it uses lives
// in session.
SessionTap tap;

// While one lives, the playback's own controls read the real input.
class RawReads {
  public:
    // The flag is set and cleared outright, not counted. The destructor also runs when
    // StoppedByWatcher is thrown, so a stopped playback never leaves raw reads on.
    RawReads() { session.raw = true; }
    ~RawReads() { session.raw = false; }
    RawReads(const RawReads&) = delete;
    RawReads& operator=(const RawReads&) = delete;
};

// Clears the per-session state but leaves header, tape and in alone, because callers set those
// first. The tap is installed last, so no read is taped before the state is ready.
void StartSession(Mode mode) {
    session.mode = mode;
    session.out = TapeWriter{};
    session.last_clock = 0;
    session.frames = 0;
    session.live_depth = 0;
    session.raw = session.exiting = session.paused = session.fast = false;
    session.replayed.reset();
    session.first_difference.reset();
    platform::InstallReadTap(&tap);
}

// Leaves frames, header and the tape in place, so callers can still read them after the session
// stops.
void StopSession() {
    session.mode = Mode::Off;
    session.live_depth = 0;
    session.raw = false;
    platform::InstallReadTap(nullptr);
}

// After the framework's own work: notes what it changed in the game's state, or in playback
// puts the state back as the recording had it.
void ResumeTape() noexcept {
    if (session.mode == Mode::Recording) {
        // Only changes are written; a generator state unchanged since the scope began adds nothing
        // to the tape.
        if (platform::RndState() != session.scope_random) {
            session.out.Tag(kRandomTag);
            session.out.Unsigned(static_cast<std::uint32_t>(platform::RndState()));
        }
        const std::vector<std::int32_t> now = CapturePlaySettings();
        if (now != session.scope_settings) {
            session.out.Tag(kSettingsTag);
            session.out.Unsigned(now.size());
            for (std::int32_t value : now) session.out.Signed(value);
        }
        return;
    }
    // During playback the generator and settings go back to their values from the start of the
    // scope unless the tape notes a change, which undoes whatever the framework's own work did to
    // them.
    int random = session.scope_random;
    std::uint64_t value = 0;
    if (session.in.PeekTag() == kRandomTag) {
        session.in.SkipTag();
        if (session.in.Unsigned(value)) random = static_cast<int>(value);
    }
    platform::SeedRnd(random);
    std::vector<std::int32_t> settings = session.scope_settings;
    if (session.in.PeekTag() == kSettingsTag) {
        session.in.SkipTag();
        std::uint64_t count = 0;
        session.in.Unsigned(count);
        // The count is capped at twice the expected size, so a damaged count cannot make an
        // unbounded allocation. Any count other than kPlaySettingsSize still has its values read,
        // but ApplyPlaySettings then ignores them.
        settings.assign(std::min<std::uint64_t>(count, kPlaySettingsSize * 2), 0);
        for (std::int32_t& setting : settings) {
            std::int64_t read = 0;
            session.in.Signed(read);
            setting = static_cast<std::int32_t>(read);
        }
    }
    ApplyPlaySettings(settings);
}

// ---- checkpoints -----------------------------------------------------------------------------------

// The score, then each value the game names: a float's bits unsigned, an integer signed (the
// same encoding for every game, so a game's older replays read alike).
void WriteCheckpoint() {
    // The layout is the tag, then the frame number, generator state, score, and the named values.
    // The frame number lets the reader confirm it is at the same place.
    const Checkpoint c = TakeCheckpoint();
    TapeWriter& out = session.out;
    out.Tag(kCheckpointTag);
    out.Unsigned(session.frames);
    out.Unsigned(c.random);
    out.Signed(c.game.score);
    const std::vector<DigestValue>& named = Identity().digest_values;
    // Only as many values as the identity names are written. Older tapes therefore read alike only
    // while digest_values keeps the same entries in the same order.
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (named[i].is_float) {
            out.Unsigned(static_cast<std::uint32_t>(c.game.values[i]));
        } else {
            out.Signed(c.game.values[i]);
        }
    }
}

// A checkpoint whose frame number differs from the current count means the reader and the game
// have drifted apart, and it is reported as damage.
Checkpoint ReadCheckpoint() {
    ExpectTag(kCheckpointTag);
    std::uint64_t frame = 0, random = 0;
    Checkpoint c;
    TapeReader& in = session.in;
    if (!in.Unsigned(frame) || !in.Unsigned(random) || !in.Signed(c.game.score) || frame != session.frames)
        Damaged();
    c.random = static_cast<std::uint32_t>(random);
    const std::vector<DigestValue>& named = Identity().digest_values;
    for (std::size_t i = 0; i < named.size(); ++i) {
        std::uint64_t bits = 0;
        // Floats were written unsigned and integers signed, so each value is decoded with its own
        // encoding. The float bits reach the value through uint32, as GameDigest::Set stores them.
        const bool read = named[i].is_float ? in.Unsigned(bits) : in.Signed(c.game.values[i]);
        if (!read) Damaged();
        if (named[i].is_float) c.game.values[i] = static_cast<std::uint32_t>(bits);
    }
    return c;
}

// Appends an entry like "score 120 recorded, 95 now", separated by commas from any entries before
// it.
template <typename T>
void CompareField(std::string& differs, const std::string& name, T recorded, T now) {
    if (recorded == now) return;
    if (!differs.empty()) differs += ", ";
    differs += name + " " + std::to_string(recorded) + " recorded, " + std::to_string(now) + " now";
}

// The value holds the float's 32 bits, zero-extended, so narrowing it back to uint32 recovers them
// exactly.
float AsFloat(std::int64_t bits) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
}

// Reads the recorded checkpoint before taking the current one. A difference ends the playback
// unless continue_past_differences is set; then only the first difference is kept and the game
// goes on.
void CompareCheckpoint() {
    const Checkpoint recorded = ReadCheckpoint();
    const Checkpoint now = TakeCheckpoint();
    std::string differs;
    CompareField(differs, "generator", recorded.random, now.random);
    CompareField(differs, "score", recorded.game.score, now.game.score);
    const std::vector<DigestValue>& named = Identity().digest_values;
    for (std::size_t i = 0; i < named.size(); ++i) {
        if (named[i].is_float) {
            CompareField(differs, named[i].name, AsFloat(recorded.game.values[i]), AsFloat(now.game.values[i]));
        } else {
            CompareField(differs, named[i].name, recorded.game.values[i], now.game.values[i]);
        }
    }
    if (differs.empty()) return;
    const std::string detail = "checkpoint at frame " + std::to_string(session.frames) + " differs: " + differs;
    if (!continue_past_differences) Diverge(detail);
    if (!session.first_difference)
        session.first_difference.emplace(
            "it no longer matches this game (frame " + std::to_string(session.frames) + ")", detail);
}

// ---- writing and keeping replays ---------------------------------------------------------------------

// The replays in replays/ with their timestamps, oldest first.
std::vector<std::pair<std::int64_t, std::string>> ReplayFiles() {
    // The timestamp is parsed from the file name by TextToLong. Sorting the pairs orders files by
    // timestamp, then by path.
    std::vector<std::pair<std::int64_t, std::string>> files;
    for (const std::string& name : platform::ListFolder("replays")) {
        // Only names longer than four characters that end in ".vrp" count, so a bare ".vrp" is
        // skipped.
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".vrp") != 0) continue;
        files.emplace_back(platform::TextToLong(name), "replays/" + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Deletes the oldest files until KeptReplays remain; with KeptReplays + 2 files, the two oldest
// go.
void PruneReplays() {
    const auto files = ReplayFiles();
    if (files.size() <= KeptReplays) return;
    for (std::size_t i = 0; i + KeptReplays < files.size(); ++i) platform::DeleteFile(files[i].second);
}

// Written whole through a temporary file, as the score file is, then the oldest beyond the 50
// newest go.
void WriteReplay(const ReplayHeader& header, const std::vector<std::uint8_t>& tape) {
    // The file is named by the record's timestamp, and the full bytes go to path + ".tmp" first.
    const std::string path = ReplayPath(header.timestamp), temporary = path + ".tmp";
    platform::CreateDir("replays");
    if (!platform::WriteBinaryFile(temporary, EncodeReplay(header, tape)) ||
        !platform::RenameFile(temporary, path)) {
        // On a failed write or rename, the temporary file is removed if present and nothing is
        // pruned.
        if (platform::FileType(temporary) == 1) platform::DeleteFile(temporary);
        LogLine("\tCould not write " + path);
        return;
    }
    PruneReplays();
}

// ---- playback --------------------------------------------------------------------------------------

void SaveWatcher() {
    // Taken before InstallRecordedState overwrites the generator, settings, mode and name with the
    // recording's values.
    WatcherState& w = session.watcher;
    w.random = platform::RndState();
    w.play_settings = CapturePlaySettings();
    w.game_mode = CurrentGameMode;
    w.level = CurrentLevel;
    w.game_flags = CurrentGameFlags;
    w.game_start_time = GameStartTime;
    w.name = Screens.player_name ? Screens.player_name() : "";
}

void RestoreWatcher() {
    const WatcherState& w = session.watcher;
    platform::SeedRnd(w.random);
    ApplyPlaySettings(w.play_settings);
    CurrentGameMode = w.game_mode;
    CurrentLevel = w.level;
    CurrentGameFlags = w.game_flags;
    GameStartTime = w.game_start_time;
    if (Screens.set_player_name) Screens.set_player_name(w.name);
}

// Returns early when nothing changes, so the volume is saved once per fast stretch rather than
// overwritten with the muted 0 on every frame F stays held.
void SetFast(bool fast) {
    if (fast == session.fast) return;
    session.fast = fast;
    // The effects are muted while the game runs fast; the music plays on.
    if (fast) {
        session.effect_volume = Settings[kEffectVolume];
        Settings[kEffectVolume] = 0;
    } else {
        Settings[kEffectVolume] = session.effect_volume;
    }
}

// Ends a playback: the watcher's own state back, the tap gone, no input left over.
void EndPlayback() {
    // Does nothing unless a playback runs, so ReplaysBeforeExit may call it at any time. Fast mode
    // is turned off before the session stops, which puts the effect volume back before
    // RestoreWatcher.
    if (session.mode != Mode::Playing) return;
    SetFast(false);
    StopSession();
    RestoreWatcher();
    InGame = 0;
    // Drops keys pressed during the playback so the screen that follows does not act on them.
    platform::FlushKeys();
}

// Puts the recording's starting state in place before the first frame, so the game begins with the
// same generator, settings, frame parity, mode, level and name.
void InstallRecordedState(const ReplayHeader& h) {
    platform::SeedRnd(static_cast<int>(h.random_state));
    ApplyPlaySettings(h.play_settings);
    FrameParity = static_cast<int>(h.frame_parity);
    CurrentGameMode = h.game_mode;
    CurrentLevel = h.level;
    CurrentGameFlags = h.game_flags;
    if (Screens.set_player_name) Screens.set_player_name(h.start_name);
}

// Compares the header with the record the replayed game produced. The best values are compared
// whole and reported only as "per-game values".
std::string RecordDifferences(const ReplayHeader& h, const ReplayRecord& r) {
    std::string differs;
    CompareField(differs, "score", h.score, r.score);
    CompareField(differs, "timestamp", h.timestamp, r.timestamp);
    CompareField(differs, "badges", h.badges, r.badges);
    CompareField(differs, "difficulty", h.game_mode, r.game_mode);
    CompareField(differs, "level", h.level, r.level);
    CompareField(differs, "flags", h.game_flags, r.game_flags);
    CompareField(differs, "quit", h.quit, r.quit);
    if (h.best != r.best) differs += std::string(differs.empty() ? "" : ", ") + "per-game values";
    if (h.player_name != r.name)
        differs += std::string(differs.empty() ? "" : ", ") + "name " + h.player_name + " recorded, " +
                   r.name + " now";
    return differs;
}

// Runs the recorded game to its end and judges it.
void RunRecordedGame(ReplayOutcome& outcome) {
    // Checks run in this order: an earlier difference, then whether a record exists, then the
    // record's fields, then whether the whole tape was consumed.
    const ReplayHeader& h = session.header;
    try {
        if (Game.run_game) Game.run_game();
        if (session.first_difference)
            throw Diverged{session.first_difference->first, session.first_difference->second};
        if (!session.replayed)
            Diverge("the game ended at frame " + std::to_string(session.frames) + " without a record");
        const std::string differs = RecordDifferences(h, *session.replayed);
        if (!differs.empty()) Diverge("the record differs: " + differs);
        // A matching record is not enough: entries left on the tape mean the game finished before
        // the recording did.
        if (!session.in.AtEnd()) Diverge("the recording goes on after the game's record");
        outcome.kind = ReplayOutcome::Match;
        outcome.score = session.replayed->score;
    } catch (const StoppedByWatcher&) {
        // A stop by the watcher gets no judgement and no message.
        outcome.kind = ReplayOutcome::Stopped;
    } catch (const TapeEndedAtExit&) {
        // The recording stopped in name entry, where the exit screen stored the record.
        GameDigest digest;
        if (Game.digest) Game.digest(digest);
        outcome.score = digest.score;
        // A Match needs the recorded score and no difference that playback went past.
        outcome.kind = digest.score == h.score && !session.first_difference ? ReplayOutcome::Match
                                                                            : ReplayOutcome::Mismatch;
        if (session.first_difference) {
            outcome.message = "Replay stopped: " + session.first_difference->first;
            outcome.detail = session.first_difference->second;
        } else if (outcome.kind == ReplayOutcome::Mismatch)
            outcome.detail =
                "score " + std::to_string(h.score) + " recorded, " + std::to_string(digest.score) + " now";
    } catch (const Diverged& diverged) {
        // After differences that playback went past, the first of them is the news.
        const bool earlier = session.first_difference.has_value();
        outcome.kind = ReplayOutcome::Mismatch;
        outcome.message = "Replay stopped: " + (earlier ? session.first_difference->first : diverged.message);
        outcome.detail = earlier ? session.first_difference->second : diverged.detail;
        // The score is taken where the game stopped, so the outcome shows how far the playback
        // got.
        GameDigest digest;
        if (Game.digest) Game.digest(digest);
        outcome.score = digest.score;
    }
    // A fallback message for mismatch paths that set none, such as a tape that ended at exit with
    // a different score.
    if (outcome.kind == ReplayOutcome::Mismatch && outcome.message.empty())
        outcome.message = "Replay stopped: it no longer matches this game";
}

// Reads and checks a replay for playing: false, with the outcome filled, when it cannot be.
bool LoadForPlaying(const std::string& path, ReplayFile& file, ReplayOutcome& outcome) {
    // Checks, in order: the file reads within MaxReplayBytes, it decodes, its logic_version
    // matches, and its game folder and settings size match. Unreadable stays the kind for the read
    // failure and for the foreign-game check.
    std::vector<std::uint8_t> bytes;
    std::string why;
    outcome.kind = ReplayOutcome::Unreadable;
    if (!platform::ReadBinaryFile(path, bytes, MaxReplayBytes)) {
        outcome.message = "Replay not played: it cannot be read";
        return false;
    }
    const ReplayStatus status = DecodeReplay(bytes, file, why);
    if (status != ReplayStatus::Ok) {
        outcome.kind =
            status == ReplayStatus::OtherFormat ? ReplayOutcome::OtherVersion : ReplayOutcome::Unreadable;
        outcome.message = "Replay not played: " + why;
        return false;
    }
    const ReplayHeader& h = file.header;
    if (h.logic_version != Game.logic_version) {
        outcome.kind = ReplayOutcome::OtherVersion;
        outcome.message = "Replay not played: recorded under the rules of version " +
                          std::to_string(h.logic_version) + " of this game, which now plays version " +
                          std::to_string(Game.logic_version);
        return false;
    }
    // A settings vector of another size could not be applied, so such a replay is refused as not
    // this game's.
    if (h.game_folder != GameFolder() || h.play_settings.size() != kPlaySettingsSize) {
        outcome.message = "Replay not played: it is not a replay of this game";
        return false;
    }
    return true;
}

}  // namespace

// ---- recording -------------------------------------------------------------------------------------

void BeginGameRecording() {
    // A replayed game never records itself.
    if (session.mode == Mode::Playing) return;
    ReplayHeader& h = session.header;
    // The starting state is taken before StartSession installs the tap, so the first taped read
    // comes after this snapshot.
    h = ReplayHeader{};
    h.logic_version = Game.logic_version;
    h.game_folder = GameFolder();
    h.game_mode = CurrentGameMode;
    h.level = CurrentLevel;
    h.game_flags = CurrentGameFlags;
    h.start_name = Screens.player_name ? Screens.player_name() : "";
    h.random_state = static_cast<std::uint32_t>(platform::RndState());
    h.frame_parity = static_cast<std::uint32_t>(FrameParity);
    h.play_settings = CapturePlaySettings();
    StartSession(Mode::Recording);
}

void FinishGameRecording(const ReplayRecord& record) {
    if (session.mode != Mode::Recording) return;
    // The record's fields go into a copy of the header. ended_at_exit is set when
    // ReplaysBeforeExit has marked the session as exiting.
    ReplayHeader h = session.header;
    h.player_name = record.name;
    h.timestamp = record.timestamp;
    h.score = record.score;
    h.badges = record.badges;
    h.quit = record.quit;
    h.best = record.best;
    h.ended_at_exit = session.exiting ? 1 : 0;
    h.frame_count = session.frames;
    // The bytes are moved out of the writer before StopSession, and are written only after the tap
    // is gone.
    const std::vector<std::uint8_t> tape = std::move(session.out.Bytes());
    StopSession();
    WriteReplay(h, tape);
}

// Discards the tape without writing it; does nothing unless a recording runs.
void DropGameRecording() {
    if (session.mode == Mode::Recording) StopSession();
}

bool RecordingGame() {
    return session.mode == Mode::Recording;
}

// ---- playback --------------------------------------------------------------------------------------

ReplayOutcome PlayReplay(const std::string& path, ReplayMode mode) {
    ReplayOutcome outcome;
    ReplayFile file;
    // Refused while a recording or a playback runs; the outcome then carries only the message.
    if (session.mode != Mode::Off) {
        outcome.message = "Replay not played: a game is in progress";
        return outcome;
    }
    if (!LoadForPlaying(path, file, outcome)) return outcome;
    // The watcher's state must be saved before the header is replaced and the recorded state
    // installed.
    SaveWatcher();
    session.header = std::move(file.header);
    session.tape = std::move(file.tape);
    // The reader points into session.tape, which now holds the moved bytes.
    session.in.Reset(&session.tape);
    session.play_mode = mode;
    InstallRecordedState(session.header);
    // The live clock is read before StartSession installs the tap, so this read is not taken from
    // the tape.
    GameStartTime = platform::MilliSecs();
    StartSession(Mode::Playing);
    if (mode != ReplayMode::Verify) {
        const std::string::size_type slash = path.find_last_of('/');
        LogLine("Watching Replay : " + (slash == std::string::npos ? path : path.substr(slash + 1)));
    }
    // Keys pressed before the playback are dropped so they cannot reach the recorded game.
    platform::FlushKeys();
    InGame = 1;
    RunRecordedGame(outcome);
    outcome.frames = session.frames;
    // Judged before EndPlayback clears the session. The abandon hook runs after the watcher's
    // state is back, to stop what an unfinished game left running.
    const bool cut_short = outcome.kind != ReplayOutcome::Match || !session.replayed;
    EndPlayback();
    if (cut_short && Game.abandon_game) Game.abandon_game();
    return outcome;
}

void ContinuePastDifferences(bool on) {
    continue_past_differences = on;
}

bool PlayingReplay() {
    return session.mode == Mode::Playing;
}

// Stored only during playback, for RunRecordedGame to judge.
void CompleteReplayedGame(const ReplayRecord& record) {
    if (session.mode == Mode::Playing) session.replayed = record;
}

// A playback ends outright, but a recording keeps running and is only marked, so a record the exit
// screen stores reaches the tape with ended_at_exit set.
void ReplaysBeforeExit() {
    EndPlayback();
    if (session.mode == Mode::Recording) session.exiting = true;
}

// Decodes only the header. The decoder fills why when decoding fails.
bool ReadReplayHeader(const std::string& path, ReplayHeader& header, std::string& why) {
    std::vector<std::uint8_t> bytes;
    if (!platform::ReadBinaryFile(path, bytes, MaxReplayBytes)) {
        why = "it cannot be read";
        return false;
    }
    return DecodeReplayHeader(bytes, header, why) == ReplayStatus::Ok;
}

// Skips files that cannot be read and those from other rules or another game. With no best yet,
// the first valid file is taken whatever its score.
std::optional<std::string> BestReplay() {
    std::optional<std::string> best;
    std::int64_t best_score = 0;
    for (const auto& [timestamp, path] : ReplayFiles()) {
        ReplayHeader header;
        std::string why;
        if (!ReadReplayHeader(path, header, why) || header.logic_version != Game.logic_version ||
            header.game_folder != GameFolder())
            continue;
        // Newest first among equal scores: the files come oldest first.
        if (!best || header.score >= best_score) {
            best = path;
            best_score = header.score;
        }
    }
    return best;
}

// ---- the frame pump's part -------------------------------------------------------------------------

LiveReads::LiveReads() {
    // Only the outermost scope takes the snapshot; nested scopes only raise the count.
    if (session.mode != Mode::Off && session.live_depth == 0) {
        session.scope_random = platform::RndState();
        session.scope_settings = CapturePlaySettings();
    }
    ++session.live_depth;
}

LiveReads::~LiveReads() {
    // The count never drops below zero. ResumeTape runs only when the outermost scope of an active
    // session ends.
    if (session.live_depth > 0) --session.live_depth;
    if (session.mode != Mode::Off && session.live_depth == 0) ResumeTape();
}

// Frames inside LiveReads are not counted, so the count follows the game's own frames; with
// ReplayCheckpointFrames N, checkpoints fall on frames N, 2N and so on.
void ReplayFrameStart() {
    if (session.mode == Mode::Off || session.live_depth > 0) return;
    ++session.frames;
    const bool checkpoint = session.frames % ReplayCheckpointFrames == 0;
    if (session.mode == Mode::Recording) {
        session.out.Tag(kFrameTag);
        if (checkpoint) WriteCheckpoint();
        return;
    }
    // During playback the frame mark must come next. If the game made more or fewer reads than
    // recorded, ExpectTag reports it here.
    ExpectTag(kFrameTag);
    if (checkpoint) CompareCheckpoint();
}

namespace {

void ReadWatcherControls() {
    // Makes these reads live and untaped. If a throw leaves this function, the destructor still
    // clears raw.
    RawReads raw;
    // In Attract mode any key, joystick input or mouse button ends the playback, and pause and
    // fast are not offered.
    if (session.play_mode == ReplayMode::Attract) {
        if (controls::DetectInput() > 0 || platform::MouseDown(1) || platform::MouseDown(2))
            throw StoppedByWatcher{};
        return;
    }
    if (platform::KeyHit(kKeyEscape) > 0) throw StoppedByWatcher{};
    if (platform::KeyHit(kKeySpace) > 0) session.paused = !session.paused;
    // Fast mode follows F on each frame: it is on while F is held and off once F is released.
    SetFast(platform::KeyDown(kKeyF));
}

// "Replay" and the player's name at the foot of the screen, with the keys while watching.
void DrawReplayBanner() {
    // The draw state is reset before and after, so the banner neither inherits the game's colour
    // or font nor leaves its own behind.
    ResetDrawState();
    // With a 1280 by 720 screen, x is 640 and y is 650, so the box spans 310 to 970 across and 616
    // to 700 down.
    const int x = VirtualWidth / 2, y = VirtualHeight - 70;
    SetColorAlpha(0, 0, 0, 0.55f);
    platform::DrawRect(static_cast<float>(x - 330), static_cast<float>(y - 34), 660, 84);
    UseFontSlot(7);
    SetColorAlpha(255, 90, 90, 1.0f);
    std::string title = "Replay";
    if (session.paused) title += "  (paused)";
    if (session.fast) title += "  x4";
    DrawTextAligned(x, y - 12, title + " : " + session.header.player_name, 1, 1);
    UseFontSlot(3);
    SetColorAlpha(255, 255, 255, 0.8f);
    DrawTextAligned(x, y + 26,
                    session.play_mode == ReplayMode::Attract
                        ? "Press any key"
                        : "Esc : stop     Space : pause     hold F : fast",
                    1, 1);
    ResetDrawState();
}

}  // namespace

// Verify playback draws nothing and reads no controls. In the other modes the watcher's controls
// may throw StoppedByWatcher out of the frame pump.
void ReplayBeforePresent() {
    if (session.mode != Mode::Playing || session.play_mode == ReplayMode::Verify) return;
    ReadWatcherControls();
    DrawReplayBanner();
}

// Blocks after each present while paused. A close or termination request goes to ExitScreen, whose
// ReplaysBeforeExit ends the playback.
void ReplayAfterPresent() {
    if (session.mode != Mode::Playing || !session.paused) return;
    RawReads raw;
    while (session.paused) {
        platform::Delay(10);
        if (platform::CloseRequested() || platform::TerminationRequested()) ExitScreen();
        if (platform::KeyHit(kKeyEscape) > 0) throw StoppedByWatcher{};
        if (platform::KeyHit(kKeySpace) > 0) session.paused = false;
    }
}

// Only Watch mode runs fast: Attract never sets fast, and Verify reads no controls.
int ReplaySpeed() {
    return session.mode == Mode::Playing && session.play_mode == ReplayMode::Watch && session.fast
               ? kFastSpeed
               : 1;
}

void ResetReplays() {
    // Turning fast off first restores the effect volume, which assigning a fresh Session would
    // otherwise lose.
    if (session.mode == Mode::Playing) SetFast(false);
    StopSession();
    session = Session{};
    continue_past_differences = false;
}

}  // namespace framework
