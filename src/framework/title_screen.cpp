// The title screen: credits, results panel, difficulty choice and start prompt. Each game is
// started from here and returns here.
#include <algorithm>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/frame_pump.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/log.h"
#include "framework/program.h"
#include "framework/replay.h"
#include "framework/settings.h"
#include "framework/settings_panel.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/input.h"

namespace framework {
namespace {

constexpr int kKeyEscape = 27, kKeyR = 82;
// Frames without any input after which the best replay plays by itself (60 seconds).
constexpr int kAttractFrames = 3600;

// The title screen's local state; all 0 when the screen is entered.
struct TitleState {
    int slide = 0;
    int held_last_frame = 0;
    int input_lock = 0;
    int escape_lock = 0;
    int idle_frames = 0;
};

// The eight controls that start a game: the four face buttons and the four directions.
const int kStartControls[8] = {controls::FaceGreen,  controls::FaceRed, controls::FaceBlue,
                               controls::FaceYellow, controls::Up,      controls::Down,
                               controls::Left,       controls::Right};

bool AnyStartControlHeld() {
    for (int player = 1; player <= 4; ++player) {
        for (int control : kStartControls) {
            if (controls::ControlDown(control, player)) return true;
        }
    }
    return false;
}

void DrawCredits(int slide, int w_virtual, int h_virtual) {
    (void)w_virtual;
    const int width = DisplayWidth >= 900 ? 320 : 416;
    const int step = DisplayWidth >= 900 ? 10 : 13;
    const int offset = width - slide * step;
    SetColorAlpha(0, 0, 0, 0.6f);
    platform::DrawRect(static_cast<float>(10 - offset), static_cast<float>(h_virtual - 430),
                       static_cast<float>(width), 422);
    SetColorAlpha(255, 255, 255, 1.0f);
    UseFontSlot(3);
    for (int i = 1; i < CreditCount; ++i) {
        DrawTextAligned(width / 2 + 5 - offset, h_virtual - 428 + (i - 1) * 20, CreditLines[i], 1, 0);
    }
}

void DrawSettingsHint() {
    if (Settings[5] == 800 && platform::MilliSecs() % 800 < 400) SetColorAlpha(255, 255, 0);
    UseFontSlot(3);
    DrawTextAligned(4, 4, "Hit [Tab] for settings", 0, 0);
}

void SongKeys() {
    for (const SongKey& song : Identity().songs) {
        if (platform::KeyHit(song.key) && Screens.play_song) Screens.play_song(song.name, song.seed, song.step);
    }
}

void DrawStartPrompt(int slide, int w, int h) {
    SetColorAlpha(255, 255, 255);
    UseFontSlot(7);
    const std::string prompt =
        "Press Start (" + controls::InputName(controls::ControlBindings[controls::FaceGreen]) + ") To Begin";
    DrawTextAligned(w / 2, h / 2 + 800 - slide * 25, prompt, 1, 1);
}

void StartGame(TitleState& state, int w, int h) {
    if (Channels[1] && platform::ChannelPlaying(Channels[1])) {
        platform::StopChannel(Channels[1]);
        Channels[1] = 0;
    }
    InGame = 1;
    platform::MoveMouse(w, h);
    GameStartTime = platform::MilliSecs();
    BeginGameRecording();
    if (Game.run_game) Game.run_game();
    DropGameRecording();
    // Letters typed into the name are no commands for the title screen: their presses go.
    for (const SongKey& song : Identity().songs) platform::KeyHit(song.key);
    platform::KeyHit(kKeyR);
    InGame = 0;
    state.escape_lock = 1;
    state.input_lock = 1;
    state.slide = 0;
    if (Screens.results_after_game) Screens.results_after_game();
}

int ModeCount() {
    return std::max(1, static_cast<int>(Identity().modes.size()));
}

int LevelCount() {
    return static_cast<int>(Identity().levels.size());
}

// The modes in a column, the chosen one bright; a click chooses one.
void DifficultyMenu(int slide, int w, int h) {
    UseFontSlot(8);
    const std::vector<std::string>& modes = Identity().modes;
    for (int mode = 0; mode < static_cast<int>(modes.size()); ++mode) {
        SetColorAlpha(255, 255, 255, mode == CurrentGameMode ? 1.0f : 0.5f);
        const int x = w / 2 - 100;
        const int y = h / 2 + 200 + mode * 50 - (800 - slide * 25);
        DrawTextAligned(x, y, modes[static_cast<std::size_t>(mode)], 0, 0);
        if (PointerIn(x, y, 200, 40) && platform::MouseDown(1)) CurrentGameMode = mode;
    }
}

// The levels in a row under the modes, the chosen one bright; a click chooses one.
void LevelMenu(int slide, int w, int h) {
    const std::vector<std::string>& levels = Identity().levels;
    if (levels.empty()) return;
    UseFontSlot(3);
    constexpr int kGap = 24;
    int row_width = -kGap;
    for (const std::string& label : levels) row_width += platform::TextWidth(label) + kGap;
    int x = w / 2 - row_width / 2;
    const int y = h / 2 + 200 + ModeCount() * 50 + 10 - (800 - slide * 25);
    SetColorAlpha(255, 255, 255, 0.5f);
    DrawTextAligned(w / 2, y - 16, "Level", 1, 0);
    for (int level = 0; level < LevelCount(); ++level) {
        const std::string& label = levels[static_cast<std::size_t>(level)];
        const int width = platform::TextWidth(label);
        const bool chosen = level == CurrentLevel;
        SetColorAlpha(chosen ? 255 : 200, chosen ? 255 : 200, chosen ? 0 : 200, chosen ? 1.0f : 0.6f);
        DrawTextAligned(x, y + 4, label, 0, 0);
        if (PointerIn(x - kGap / 2, y, width + kGap, 28) && platform::MouseDown(1)) CurrentLevel = level;
        x += width + kGap;
    }
}

// Up and down step through the modes, left and right through the levels, wrapping round.
void ChoiceKeys(TitleState& state) {
    const auto held = [](int control) {
        return controls::ControlDown(control, 1) || controls::ControlDown(control, 2);
    };
    // One step a press: the first control held takes the lock until every control is released.
    const auto step = [&](int control, int& value, int by, int count) {
        if (state.input_lock != 0 || count <= 0 || !held(control)) return;
        state.input_lock = 1;
        value = ((value + by) % count + count) % count;
    };
    step(controls::Up, CurrentGameMode, -1, ModeCount());
    step(controls::Down, CurrentGameMode, 1, ModeCount());
    step(controls::Left, CurrentLevel, -1, LevelCount());
    step(controls::Right, CurrentLevel, 1, LevelCount());
}

void DrawTitles(int slide, int w, int h) {
    SetColorAlpha(255, 255, 255, 1.0f);
    UseFontSlot(5);
    DrawTextAligned(w / 2, h / 2 - 200 - (800 - slide * 25), GameTitle, 1, 1);
    UseFontSlot(6);
    DrawTextAligned(w / 2, h / 2 - 140 + (800 - slide * 25), WeekLabel(), 1, 1);
}

// Whether a control of any player is bound to the key.
bool KeyBoundToAControl(int code) {
    for (int player = 1; player <= 4; ++player) {
        for (int control = 0; control < controls::ControlsPerPlayer; ++control) {
            if (controls::ControlBindings[controls::BindingIndex(control, player)] == code) return true;
        }
    }
    return false;
}

// Plays a replay, then the title screen slides in again as after a game; a replay that could
// not be played, or stopped matching the game, says why on screen and in the log.
void PlayReplayFromTitle(TitleState& state, const std::string& path, ReplayMode mode) {
    const ReplayOutcome outcome = PlayReplay(path, mode);
    if (!outcome.message.empty()) {
        LogLine("Replay " + path + " : " + outcome.message +
                (outcome.detail.empty() ? "" : " : " + outcome.detail));
        if (Screens.show_message) Screens.show_message(outcome.message, 1);
    }
    state.escape_lock = 1;
    state.input_lock = 1;
    state.slide = 0;
    state.idle_frames = 0;
}

// R watches the replay of the game chosen in the results panel (the newest when none is).
void ReplayKey(TitleState& state) {
    if (platform::KeyHit(kKeyR) == 0 || KeyBoundToAControl(kKeyR) || panel_y >= -250) return;
    const std::int64_t timestamp = Screens.replay_choice ? Screens.replay_choice() : 0;
    const std::string path = ReplayPath(timestamp);
    if (timestamp == 0 || platform::FileType(path) != 1) {
        if (Screens.show_message) Screens.show_message("There is no replay of this game", 1);
        return;
    }
    PlayReplayFromTitle(state, path, ReplayMode::Watch);
}

// After a minute without input the best replay of this game's rules plays by itself.
void AttractMode(TitleState& state) {
    const bool input = controls::DetectInput() > 0 || platform::MouseDown(1) || platform::MouseDown(2) ||
                       PointerX != PrevPointerX || PointerY != PrevPointerY;
    state.idle_frames = input ? 0 : state.idle_frames + 1;
    if (state.idle_frames < kAttractFrames) return;
    state.idle_frames = 0;
    if (const std::optional<std::string> best = BestReplay())
        PlayReplayFromTitle(state, *best, ReplayMode::Attract);
}

// One frame of the title screen; false when the player leaves it.
bool TitleFrame(TitleState& state) {
    const int w = VirtualWidth, h = VirtualHeight;
    BeginFrame(1);
    DrawStripedBackground();
    if (state.slide < 32) ++state.slide;
    DrawCredits(state.slide, w, h);
    DrawSettingsHint();
    if (Screens.draw_results_panel) {
        Screens.draw_results_panel(state.slide * 10, CurrentGameMode, CurrentLevel, CurrentGameFlags);
    }
    SongKeys();
    DrawStartPrompt(state.slide, w, h);
    if (state.held_last_frame == 1 && state.input_lock == 0 && panel_y < -250) StartGame(state, w, h);
    state.held_last_frame = AnyStartControlHeld() ? 1 : 0;
    if (state.held_last_frame == 0) state.input_lock = 0;
    DifficultyMenu(state.slide, w, h);
    LevelMenu(state.slide, w, h);
    ChoiceKeys(state);
    DrawTitles(state.slide, w, h);
    FramePump(1);
    ReplayKey(state);
    AttractMode(state);
    if (!platform::KeyDown(kKeyEscape)) state.escape_lock = 0;
    return !(state.escape_lock == 0 && platform::KeyDown(kKeyEscape));
}

}  // namespace

void TitleScreen() {
    TitleState state;
    while (TitleFrame(state)) {
    }
}

}  // namespace framework
