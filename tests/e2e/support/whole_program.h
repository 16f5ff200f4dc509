// The whole program, headless: a copy of the generated "Files/" tree in a folder of the test's
// own, every table at its start-up state, the game the test executable links connected as main()
// connects it (framework::ConnectGame), and a scripted player that starts a game from the title
// screen, plays it until it is over (by default holding Right and Z, which flies Vantor's craft
// out of the safe zone firing; a game's tests give their own script), types a name, returns to
// the title screen and leaves through the exit screen. Tests can remove or damage files first and
// close the window, or send the process a termination signal, at any stage of the run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace e2e_testing {

// Where the scripted run closes the window (as the player clicking the window's close button).
enum class CloseAt { Never, Splash, EngineTest, Play, PauseMenu, NameEntry };
// How it closes it there: the window's close request, or a termination signal sent to the
// process (a logout or kill, Ctrl+C in a terminal).
enum class EndBy { CloseRequest, Sigterm, Sigint };

// What the scripted run saw.
struct RunReport {
    int status = -1;  // exit status, -1 when the program did not end
    int title_frames = 0, game_frames = 0, name_frames = 0, pause_frames = 0;
    bool game_finished = false;  // RunGame returned
    std::size_t records_in_memory = 0;
    int end_ms = -1;           // from the close request or signal to the end of the process
    bool thanks_page = false;  // the exit screen opened its page
};

class WholeProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the program from start-up to the end of the process with the scripted player.
    RunReport RunProgram(CloseAt close_at = CloseAt::Never, const std::string& name = "ACE",
                         EndBy end_by = EndBy::CloseRequest);

    // Runs the program through a whole game under the given name and checks that it ended well:
    // status 0 through the exit screen, and the game's record in the score file.
    void PlayAWholeGame(const std::string& name);

    // The program's tables at their start-up state with the game connected, in the game folder
    // of the copied tree: what playing a replay starts from.
    void PrepareForPlayback();

    // Paths inside the copied tree, relative to its "Files/" folder ("042/spinner.png").
    std::filesystem::path FilesPath(const std::string& relative) const;
    std::string ReadBytes(const std::string& relative) const;
    void WriteBytes(const std::string& relative, const std::string& bytes) const;
    // The lines of "Debug.txt" and the names of the records "scores.dat" holds now (read through
    // the score file's own reader), in the copied tree or in another "Files/" folder.
    std::vector<std::string> LogLines(const std::filesystem::path& files = {}) const;
    std::vector<std::string> StoredNames(const std::filesystem::path& files = {}) const;
    // The player's own copy of the tree ($XDG_DATA_HOME/halvik/Files/, the series' one), which
    // the program writes to when the tree is read-only.
    std::filesystem::path OwnCopy() const;

    std::filesystem::path root_, previous_dir_;
    // When set, the title screen's frames follow this script (called with the title frame's
    // number) instead of starting a game; the run still leaves five frames after a game or a
    // replay has run.
    std::function<void(int frame)> title_script_;
    // When set, called in every frame of a game with the game frame's number, to play it.
    std::function<void(int frame)> game_script_;
};

// Every generated asset file of the shared folder and of the game the test links, relative to
// "Files/"; none when the data tree is not built.
std::vector<std::string> AssetFiles();

// The run ended through the exit screen after a whole game whose record, under a name ending
// in the given one, reached the score file.
void ExpectWholeRun(const RunReport& report, const std::vector<std::string>& log,
                    const std::vector<std::string>& stored, const std::string& name);
bool EndsWith(const std::string& text, const std::string& tail);

// Whether a line equal to text is among lines.
bool HasLine(const std::vector<std::string>& lines, const std::string& text);

}  // namespace e2e_testing
