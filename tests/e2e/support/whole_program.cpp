// The whole program under the headless back-ends with a scripted player.
#include "e2e/support/whole_program.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "controls/controls.h"
#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/frame_pump.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/log.h"
#include "framework/program.h"
#include "framework/settings.h"
#include "framework/settings_panel.h"
#include "music/patterns.h"
#include "music/playback.h"
#include "music/song.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/headless/headless.h"
#include "platform/headless/recorder.h"
#include "platform/headless/script_input.h"
#include "platform/system.h"
#include "scores/messages.h"
#include "scores/results_panel.h"
#include "scores/score_file.h"

namespace fs = std::filesystem;
using namespace platform::headless;

namespace e2e_testing {
namespace {

constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeySpace = 32, kKeyRight = 39;
constexpr int kKeyM = 77, kKeyZ = 90;
// A game the player cannot end within this many frames is ended by closing the window (and the
// test fails), so a broken game cannot hang the suite.
constexpr int kGameFrameLimit = 20000;

// The run in progress and the hooks the scripted wrappers hand on to.
struct ScriptedRun {
    CloseAt close_at = CloseAt::Never;
    EndBy end_by = EndBy::CloseRequest;
    int end_requested_ms = -1;
    std::function<void(int frame)> title_script, game_script;
    std::string name;
    RunReport report;
    // True until the game's assets are loaded: the frames pumped before are the engine test's,
    // which the framework runs ahead of the game's own assets.
    bool loading_game_assets = true, in_game = false;
    int engine_frames = 0, frames_after_game = 0;
    framework::GameHooks game;
    framework::ScreenHooks screens;
};
ScriptedRun* current = nullptr;

// Closes the window, or signals the process, as the run's end_by says.
void EndTheRun() {
    current->end_requested_ms = platform::MilliSecs();
    switch (current->end_by) {
        case EndBy::CloseRequest:
            RequestClose();
            break;
        case EndBy::Sigterm:
            std::raise(SIGTERM);
            break;
        case EndBy::Sigint:
            std::raise(SIGINT);
            break;
    }
}

void LoadGameAssetsScripted() {
    if (current->game.load_game_assets) current->game.load_game_assets();
    current->loading_game_assets = false;
}

void RunGameScripted() {
    current->in_game = true;
    current->game.run_game();
    current->in_game = false;
    current->report.game_finished = true;
}

// The thanks page waits for any input: the player presses a key after reading it.
void ExitScreenScripted() {
    AtTime(platform::MilliSecs() + 2000, [] { PressKey(kKeySpace); });
    current->screens.exit_screen();
}

void OnTitleFrame(ScriptedRun& run) {
    if (run.report.game_finished) {
        if (++run.frames_after_game != 5) return;
        ReleaseKey(kKeyRight);
        ReleaseKey(kKeyZ);
        PressKey(kKeyEscape);
        return;
    }
    const int frame = ++run.report.title_frames;
    if (run.title_script) {
        run.title_script(frame);
        return;
    }
    if (frame == 10) TapKey(kKeyM);  // a sequenced song, read from its file
    if (frame == 30) {
        PressKey(kKeyRight);  // a start control, then the course out of the safe zone
        PressKey(kKeyZ);      // firing to the left all game
    }
}

void OnGameFrame(ScriptedRun& run) {
    const int frame = ++run.report.game_frames;
    if (frame == 100 && run.close_at == CloseAt::Play) EndTheRun();
    if (frame == 100 && run.close_at == CloseAt::PauseMenu) {
        // The pause menu opens once Escape is let go.
        PressKey(kKeyEscape);
        AtTime(platform::MilliSecs() + 200, [] { ReleaseKey(kKeyEscape); });
    }
    if (run.game_script) run.game_script(frame);
    if (frame == kGameFrameLimit) RequestClose();
}

void OnPauseFrame(ScriptedRun& run) {
    if (++run.report.pause_frames == 5) EndTheRun();
}

// Name entry takes one typed character a frame: the name is complete from frame 2 + its length.
void OnNameEntryFrame(ScriptedRun& run) {
    const int frame = ++run.report.name_frames;
    const int typed = 2 + static_cast<int>(run.name.size());
    if (frame == 2) TypeText(run.name);
    if (frame == typed + 1 && run.close_at == CloseAt::NameEntry) EndTheRun();
    if (frame == typed + 3) PressKey(kKeyEnter);
    if (frame == typed + 6) ReleaseKey(kKeyEnter);
}

// Called by every frame pump, on every screen.
void OnFramePump() {
    ScriptedRun& run = *current;
    if (run.screens.music_tick) run.screens.music_tick();
    if (run.loading_game_assets) {
        if (++run.engine_frames == 3 && run.close_at == CloseAt::EngineTest) EndTheRun();
    } else if (!run.in_game) {
        OnTitleFrame(run);
    } else if (framework::InGame == 1) {
        OnGameFrame(run);
    } else if (framework::InGame == 2) {
        OnPauseFrame(run);
    } else {
        OnNameEntryFrame(run);
    }
}

void ResetEverything() {
    platform::ReleaseTerminationSignals();
    UseHeadlessBackends(1000);
    platform::EndGraphics();
    framework::ResetHooks();
    framework::ResetProgram();
    framework::ResetFramePump();
    framework::ResetDisplaySetup();
    framework::ResetSettings();
    framework::ResetDrawHelpers();
    controls::ResetControls();
    controls::InitControls();
    framework::ResetSettingsPanel();
    scores::ResetScores();
    scores::ResetMessages();
    scores::ResetResultsPanel();
    music::ResetMusic();
    music::ResetSequencer();
    music::ResetSongTables();
}

bool IsWrittenByTheGame(const fs::path& relative) {
    const std::string name = relative.filename().string();
    return name == "Debug.txt" || name == "Setup.ini" || name == "scores.dat" || name.ends_with(".tmp") ||
           (relative.extension() == ".png" && relative.parent_path().empty());
}

}  // namespace

void WholeProgramTest::SetUp() {
    previous_dir_ = fs::current_path();
    std::string test_name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test_name.begin(), test_name.end(), '/', '-');
    root_ = fs::temp_directory_path() / ("vantor-whole-" + std::to_string(::getpid()) + "-" + test_name);
    fs::remove_all(root_);
    fs::create_directories(root_ / "Files");
    for (const std::string& file : AssetFiles()) {
        fs::create_directories((root_ / "Files" / file).parent_path());
        fs::copy_file(fs::path(VANTOR_BUILD_DIR) / "Files" / file, root_ / "Files" / file);
    }
    // The player's own folder, used when the tree cannot be written, is one of the test's own.
    ::setenv("XDG_DATA_HOME", (root_ / "user").c_str(), 1);
    fs::current_path(root_);
    ResetEverything();
}

void WholeProgramTest::TearDown() {
    platform::ReleaseTerminationSignals();  // the run caught them
    framework::CloseLog();
    platform::EndGraphics();
    fs::current_path(previous_dir_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

RunReport WholeProgramTest::RunProgram(CloseAt close_at, const std::string& name, EndBy end_by) {
    ResetEverything();
    fs::current_path(root_);
    ScriptedRun run;
    run.close_at = close_at;
    run.end_by = end_by;
    run.name = name;
    run.title_script = title_script_;
    run.game_script = game_script_;
    current = &run;
    framework::ConnectGame();
    run.game = framework::Game;
    run.screens = framework::Screens;
    framework::Game.load_game_assets = LoadGameAssetsScripted;
    framework::Game.run_game = RunGameScripted;
    framework::Screens.music_tick = OnFramePump;
    framework::Screens.exit_screen = ExitScreenScripted;
    if (close_at == CloseAt::Splash) AtFrame(1, [] { EndTheRun(); });
    try {
        framework::RunProgram();
    } catch (const platform::ProcessEnded& ended) {
        run.report.status = ended.status;
        if (run.end_requested_ms >= 0) run.report.end_ms = platform::MilliSecs() - run.end_requested_ms;
        // The page has a display of its own, the last one opened.
        run.report.thanks_page = LastDisplayRequest().width == 640;
    }
    fs::current_path(root_);
    run.report.records_in_memory = scores::ScoreList.size();
    current = nullptr;
    EXPECT_LT(run.report.game_frames, kGameFrameLimit) << "the scripted player could not end the game";
    return run.report;
}

void WholeProgramTest::PrepareForPlayback() {
    ResetEverything();
    framework::ConnectGame();
    if (framework::Game.create_game_state) framework::Game.create_game_state();
    fs::current_path(FilesPath(framework::GameFolder()));
}

fs::path WholeProgramTest::FilesPath(const std::string& relative) const {
    return root_ / "Files" / relative;
}

std::string WholeProgramTest::ReadBytes(const std::string& relative) const {
    std::ifstream in(FilesPath(relative), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WholeProgramTest::WriteBytes(const std::string& relative, const std::string& bytes) const {
    std::ofstream out(FilesPath(relative), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> WholeProgramTest::LogLines(const fs::path& files) const {
    std::vector<std::string> lines;
    std::ifstream in((files.empty() ? FilesPath("") : files) / "Debug.txt", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::istringstream text(bytes.str());
    std::string line;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> WholeProgramTest::StoredNames(const fs::path& files) const {
    const auto kept_list = scores::ScoreList;
    const std::string kept_name = scores::PlayerName;
    const fs::path before = fs::current_path();
    fs::current_path((files.empty() ? FilesPath("") : files) / framework::GameFolder());
    scores::ResetScores();
    scores::LoadScores();
    std::vector<std::string> names;
    for (const scores::Scores& record : scores::ScoreList) names.push_back(record.Name);
    scores::ScoreList = kept_list;
    scores::PlayerName = kept_name;
    fs::current_path(before);
    return names;
}

fs::path WholeProgramTest::OwnCopy() const {
    return root_ / "user" / "halvik" / "Files";
}

std::vector<std::string> AssetFiles() {
    const fs::path files = fs::path(VANTOR_BUILD_DIR) / "Files";
    // The build makes the folders of every game of the series; a player's copy of this game
    // holds the common one and its own.
    framework::ConnectGame();
    const std::string own_folder = framework::GameFolder().substr(0, 3);
    std::vector<std::string> found;
    std::error_code missing;
    for (const auto& entry : fs::recursive_directory_iterator(files, missing)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), files);
        const std::string top = relative.begin()->string();
        if (top != "Common" && top != own_folder && relative.has_parent_path()) continue;
        if (!IsWrittenByTheGame(relative)) found.push_back(relative.generic_string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void ExpectWholeRun(const RunReport& report, const std::vector<std::string>& log,
                    const std::vector<std::string>& stored, const std::string& name) {
    EXPECT_EQ(report.status, 0);
    EXPECT_GT(report.title_frames, 0);
    EXPECT_TRUE(report.game_finished);
    EXPECT_GT(report.name_frames, 0);
    EXPECT_TRUE(HasLine(log, "Bye!"));
    ASSERT_FALSE(stored.empty());
    EXPECT_TRUE(
        std::any_of(stored.begin(), stored.end(), [&](const std::string& n) { return EndsWith(n, name); }));
}

void WholeProgramTest::PlayAWholeGame(const std::string& name) {
    const RunReport report = RunProgram(CloseAt::Never, name);
    ExpectWholeRun(report, LogLines(), StoredNames(), name);
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

}  // namespace e2e_testing
