// Test fixture for whole-program and screen tests.
#include "framework/support/program_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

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
#include "platform/draw.h"
#include "platform/headless/headless.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace testing_support {

// Records the folder the test started in, so TearDown can return to it, then builds a new tree
// under the system temp folder. The old tree of the same name is removed first, so leftovers from
// an earlier run do not carry over. The framework's global state is then reset in the order below.
void ProgramTest::SetUp() {
    previous_dir_ = fs::current_path();
    // A parameterised test's name holds a '/', which must not make a folder of its own.
    std::string test_name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test_name.begin(), test_name.end(), '/', '-');
    // The process id and test name keep trees apart. For example, test "Foo/1" in process 4242
    // gets "vantor-test-4242-Foo-1".
    root_ = fs::temp_directory_path() / ("vantor-test-" + std::to_string(::getpid()) + "-" + test_name);
    fs::remove_all(root_);
    fs::create_directories(root_ / "Files" / "Common");
    fs::create_directories(root_ / "Files" / framework::GameFolder());
    // The player's own folder, used when the tree cannot be written, is one of the test's own.
    ::setenv("XDG_DATA_HOME", (root_ / "user").c_str(), 1);
    // Relative paths used by the code under test resolve inside the test tree from here on.
    fs::current_path(root_);
    // The headless backends are installed before any graphics call. EndGraphics then closes any
    // display an earlier test left open.
    platform::headless::UseHeadlessBackends(1000);
    platform::EndGraphics();
    framework::ResetHooks();
    framework::ResetProgram();
    framework::ResetFramePump();
    framework::ResetDisplaySetup();
    framework::ResetSettings();
    framework::ResetDrawHelpers();
    // Controls are cleared and then initialised again, so each test starts from freshly
    // initialised bindings rather than ones an earlier test changed.
    controls::ResetControls();
    controls::InitControls();
    framework::ResetSettingsPanel();
}

// Undoes SetUp. The log is closed before the tree holding Debug.txt is deleted, and the folder
// recorded in SetUp is restored before root_ is removed. The error_code overload keeps a failed
// removal from throwing during teardown.
void ProgramTest::TearDown() {
    platform::ReleaseTerminationSignals();  // a whole program run caught them
    framework::CloseLog();
    platform::EndGraphics();
    fs::current_path(previous_dir_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// Copies every file in the build's Files/Common into the test tree, replacing files of the same
// name. A missing source folder makes directory_iterator throw.
void ProgramTest::CopyCommonAssets() {
    const fs::path source = fs::path(VANTOR_BUILD_DIR) / "Files" / "Common";
    for (const auto& entry : fs::directory_iterator(source)) {
        fs::copy_file(entry.path(), root_ / "Files" / "Common" / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
}

// RunProgram ends by throwing ProcessEnded with the exit status. The current folder is moved back
// to root_ because the program may have changed it. The value -1 means RunProgram returned without
// ending the process.
int ProgramTest::RunProgramUntilEnd() {
    try {
        framework::RunProgram();
    } catch (const platform::ProcessEnded& ended) {
        fs::current_path(root_);
        return ended.status;
    }
    return -1;
}

// Reads Files/Debug.txt in binary and strips one trailing '\r' from each line, so CRLF lines
// compare as plain text. A missing log gives an empty list.
std::vector<std::string> ProgramTest::LogLines() const {
    std::ifstream in(root_ / "Files" / "Debug.txt", std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The path is relative to root_, and every line, including the last, ends in CRLF.
void ProgramTest::WriteTextFile(const std::string& path, const std::vector<std::string>& lines) const {
    std::ofstream out(root_ / path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
}

// Returns the index of the first line exactly equal to text at or after start, or -1. A start at
// or past the end also gives -1, and a line that only contains text does not match.
int FindLine(const std::vector<std::string>& lines, const std::string& text, int start) {
    for (int i = start; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i] == text) return i;
    }
    return -1;
}

}  // namespace testing_support
