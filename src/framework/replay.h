// Replays. While a game is played, from the start control to its stored record, every value the
// game reads from the platform (keys, mouse, joysticks, typed characters, the clock and the
// calendar) goes onto a tape, in the order it is read. The framework's own work between the
// game's frames (hotkeys, the settings panel, the music, the pacing) reads live and stays off the
// tape; where it changed something the game depends on (the generator's state, the bindings,
// slow-system mode, the screen's shape) the tape notes the new value. Played back, the tape
// hands the game the same values in the same order, so it runs again frame for frame, at any
// speed, on any renderer, with or without sound. A digest of the game's state every 60 frames
// shows at once when a replay no longer matches the game.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/replay_file.h"

namespace framework {

inline constexpr std::uint32_t ReplayCheckpointFrames = 60;
// Replays of this many newest games are kept; older ones go when a new one is written.
inline constexpr std::size_t KeptReplays = 50;

// The fields of a stored score record that a replay reproduces.
struct ReplayRecord {
    std::int64_t score = 0, timestamp = 0;
    std::int32_t badges = 0, level = 0, game_mode = 0, game_flags = 0, quit = 0;
    std::string name;
    std::array<std::int32_t, 31> best{};
};

// ---- recording ---------------------------------------------------------------------------------

// Starts the tape of the game about to start (the title screen, right before the game runs).
void BeginGameRecording();
// The game's record is stored: the tape ends, and its replay goes to replays/<timestamp>.vrp in
// the current folder (the game folder), written whole or not at all; only the newest 50 stay.
void FinishGameRecording(const ReplayRecord& record);
// The game ended without a stored record: its tape is dropped.
void DropGameRecording();
bool RecordingGame();

// ---- playback ----------------------------------------------------------------------------------

enum class ReplayMode {
    Watch,    // real time, with the watcher's Escape, Space and F
    Attract,  // real time; any input stops it
    Verify,   // as fast as the clock allows, no live controls (the replay checker)
};

struct ReplayOutcome {
    enum Kind { Match, Mismatch, Stopped, Unreadable, OtherVersion } kind = Unreadable;
    std::string message;  // what went wrong, for the player and the log; empty on a match
    std::string detail;   // a mismatch: the first checkpoint that differed, with its fields
    std::uint32_t frames = 0;
    std::int64_t score = 0;
};

// Plays the replay at path through the real play loop and compares what the game does with what
// the tape recorded. The player's own settings, name and generator are back as they were when it
// returns, and nothing is stored: no record, no replay, no score file.
ReplayOutcome PlayReplay(const std::string& path, ReplayMode mode);
// With on, a playback goes on past a checkpoint that differs for as long as the tape can still
// drive the game (a video export shows the whole game); the outcome is still a mismatch, naming
// the first checkpoint that differed. Off at start-up.
void ContinuePastDifferences(bool on);
bool PlayingReplay();
// In playback the score file hands over the record the replayed game made instead of storing it.
void CompleteReplayedGame(const ReplayRecord& record);
// The exit screen is about to run: a playback ends at once with the player's own settings back,
// and a recording notes that its record, if one is stored now, was stored by the exit screen.
void ReplaysBeforeExit();

// Reads the header of the replay at path; false when it cannot be read.
bool ReadReplayHeader(const std::string& path, ReplayHeader& header, std::string& why);
// The replay of this game's rules with the highest score, for attract mode.
std::optional<std::string> BestReplay();

// ---- the frame pump's part ---------------------------------------------------------------------

// The framework's own work of a frame: while one of these lives, reads are live and stay off the
// tape (in playback they see no input at all, so the watcher's keys cannot reach the panel or
// the hotkeys), and what that work changes in the game's state is noted on the tape, or in
// playback put back as the tape says.
class LiveReads {
  public:
    LiveReads();
    ~LiveReads();
    LiveReads(const LiveReads&) = delete;
    LiveReads& operator=(const LiveReads&) = delete;
};

// The start of a frame of the game: the frame's mark on the tape and, every 60 frames, the
// checkpoint.
void ReplayFrameStart();
// Before a frame is presented: the watcher's controls and the banner of a watched replay.
void ReplayBeforePresent();
// After it is presented: holds a paused replay until Space or Escape.
void ReplayAfterPresent();
// How many times faster than usual the frame pump paces frames: 4 while F is held during a
// watched replay, else 1.
int ReplaySpeed();

// Ends any recording or playback, for tests and start-up.
void ResetReplays();

}  // namespace framework
