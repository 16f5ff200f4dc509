// Glint's session of the whole program on the headless back-ends and the manual clock, as soak
// is Vantor's: a scripted player plays game after game with the mouse (the paddle under the
// ball, a little off its middle so the ball leaves at changing angles, a click to launch),
// going round the three modes and the four levels, every other game with a song started on the
// title screen and every other one paused and continued, the fourth in slow-system mode; after
// its rally of each game it lets the balls fall. Every game is recorded as a replay.
//
// Run from the build folder:
//   ./glint_soak [--games N] [--keep-replays DIR]
// prints the frames and score of every game; --keep-replays copies the replays into DIR (this
// is how tests/replays/glint/ was recorded).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/hooks.h"
#include "framework/program.h"
#include "framework/settings.h"
#include "glint/game.h"
#include "glint/world.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/headless/script_input.h"
#include "platform/system.h"
#include "scores/score_file.h"

namespace fs = std::filesystem;
using namespace platform::headless;

namespace {

constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32, kKeyZ = 90;
constexpr int kSongKeys[2] = {77, 78};

struct Session {
    int target_games = 6;
    std::string keep_replays;
    int title_frames = 0, game_frames = 0, pause_frames = 0, name_frames = 0;
    int games = 0;
    bool in_game = false;
    framework::GameHooks game;
    framework::ScreenHooks screens;
} session;

// Frames of each game in which the paddle follows the ball; the games differ in length.
int RallyFrames(int game) {
    return 1500 + 700 * (game % 4);
}

void PointAt(float x, float y) {
    MovePointer(static_cast<int>(x * 5 / 8), static_cast<int>(y * 5 / 8));
}

void PlayFrame() {
    const int f = ++session.game_frames;
    if (f == 2) ReleaseKey(kKeyZ);
    if (f % 400 == 30) PressButton(1);
    if (f % 400 == 34) ReleaseButton(1);
    if (f == 900 && session.games % 2 == 1) {
        PressKey(kKeyEscape);
        AtTime(platform::MilliSecs() + 200, [] { ReleaseKey(kKeyEscape); });
    }
    if (glint::Balls.empty()) return;
    const glint::Ball& ball = glint::Balls.front();
    const float aim = static_cast<float>((f / 170) % 5 - 2) * 24;
    if (f < RallyFrames(session.games)) {
        PointAt(ball.x + aim, 800);
    } else {
        PointAt(ball.x < 640 ? 1200 : 80, 800);
    }
}

void PauseFrame() {
    const int f = ++session.pause_frames;
    if (f == 40) PressKey(kKeySpace);
    if (f == 43) {
        ReleaseKey(kKeySpace);
        session.pause_frames = 0;
    }
}

void NameEntryFrame() {
    const int f = ++session.name_frames;
    if (f == 2) TypeText("!");
    if (f == 6) PressKey(kKeyEnter);
    if (f == 9) ReleaseKey(kKeyEnter);
}

// Before each game: its mode, level and slow-system mode, every other game a song, then Z.
void TitleFrame() {
    const int f = ++session.title_frames;
    const int game = session.games;
    if (f == 5) {
        framework::CurrentGameMode = game % 3;
        framework::CurrentLevel = game % 4;
        framework::Settings[7] = game % 4 == 3 ? 1 : 0;
    }
    if (f == 10 && game % 2 == 0) TapKey(kSongKeys[(game / 2) % 2]);
    if (f == 20 && game >= session.target_games) PressKey(kKeyEscape);
    if (f == 20 && game < session.target_games) PressKey(kKeyZ);
}

void OnFramePump() {
    if (session.screens.music_tick) session.screens.music_tick();
    if (!session.in_game) {
        TitleFrame();
    } else if (framework::InGame == 1) {
        PlayFrame();
    } else if (framework::InGame == 2) {
        PauseFrame();
    } else {
        NameEntryFrame();
    }
}

void RunGameScripted() {
    session.in_game = true;
    session.game_frames = session.pause_frames = session.name_frames = 0;
    session.game.run_game();
    session.in_game = false;
    session.title_frames = 0;
    std::printf("game=%d mode=%d level=%d frames=%d score=%d\n", session.games + 1, framework::CurrentGameMode,
                framework::CurrentLevel, session.game_frames, glint::GameScore);
    ++session.games;
}

void ExitScreenScripted() {
    AtTime(platform::MilliSecs() + 1000, [] { PressKey(kKeySpace); });
    session.screens.exit_screen();
}

// The program runs in a copy of the generated tree, so the build's own files stay untouched.
fs::path PrepareFolder() {
    const fs::path build = fs::current_path();
    const fs::path work = fs::temp_directory_path() / ("glint-soak-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(build / "Files", work / "Files", fs::copy_options::recursive);
    for (const char* written : {"Debug.txt", "Setup.ini", "043/scores.dat"}) fs::remove(work / "Files" / written);
    fs::remove_all(work / "Files" / "043" / "replays");
    fs::current_path(work);
    return work;
}

void KeepReplays(const fs::path& work) {
    if (session.keep_replays.empty()) return;
    fs::create_directories(session.keep_replays);
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(work / "Files" / "043" / "replays", none))
        fs::copy_file(entry.path(), fs::path(session.keep_replays) / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string argument = argv[i];
        if (argument == "--games") session.target_games = std::max(1, std::atoi(argv[i + 1]));
        if (argument == "--keep-replays") session.keep_replays = fs::absolute(argv[i + 1]).string();
    }
    platform::EnterExecutableFolder();
    const fs::path work = PrepareFolder();
    UseHeadlessBackends(1000);
    glint::ConnectProgram();
    session.game = framework::Game;
    session.screens = framework::Screens;
    framework::Game.run_game = RunGameScripted;
    framework::Screens.music_tick = OnFramePump;
    framework::Screens.exit_screen = ExitScreenScripted;
    int status = -1;
    try {
        framework::RunProgram();
    } catch (const platform::ProcessEnded& ended) {
        status = ended.status;
    }
    KeepReplays(work);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
    std::printf("glint_soak: games=%d records=%zu exit_status=%d\n", session.games, scores::ScoreList.size(), status);
    return status == 0 && session.games == session.target_games ? 0 : 1;
}
