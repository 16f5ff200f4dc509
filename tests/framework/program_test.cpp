// Whole-program runs on the headless back-ends: start-up from the install folder, the log's
// loading steps, the splash's minimum time, and leaving the title screen with Escape.
#include "framework/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/display_setup.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/settings.h"
#include "framework/support/program_fixture.h"
#include "platform/clock.h"
#include "platform/headless/recorder.h"
#include "platform/headless/script_input.h"

namespace fs = std::filesystem;
using testing_support::FindLine;

namespace {

// Runs the whole program headless and checks its log and the globals it leaves behind.
class Program : public testing_support::ProgramTest {
  protected:
    // Presses Escape on the tenth title-screen frame; remembers when the first one started.
    void LeaveTitleScreenSoon() {
        // The title screen calls this hook once per frame, so it doubles as a frame counter.
        framework::Screens.draw_results_panel = [](int, int, int, int) {
            if (first_title_frame_ms < 0) first_title_frame_ms = platform::MilliSecs();
            // Escape on the tenth frame leaves the title screen. That ends the run, and
            // RunProgramUntilEnd returns 0.
            if (++title_frames == 10) platform::headless::PressKey(27);
        };
    }
    void ExpectInOrder(const std::vector<std::string>& wanted) {
        const std::vector<std::string> lines = LogLines();
        // Each wanted line is searched for after the previous match. Other lines may sit in
        // between, but the order must hold. An ASSERT failure leaves only this helper.
        int at = 0;
        for (const std::string& line : wanted) {
            const int found = FindLine(lines, line, at);
            ASSERT_GE(found, 0) << "missing or out of order: '" << line << "'";
            at = found + 1;
        }
    }
    // These are static because the captureless hook lambdas update them. SetUp resets both for
    // every test.
    static inline int title_frames = 0;
    static inline int first_title_frame_ms = -1;
    void SetUp() override {
        ProgramTest::SetUp();
        title_frames = 0;
        first_title_frame_ms = -1;
    }
};

TEST_F(Program, ReachesTheTitleScreenWithDefaultsAndLogsEveryLoadingStep) {
    CopyCommonAssets();
    LeaveTitleScreenSoon();
    ASSERT_EQ(RunProgramUntilEnd(), 0);
    ExpectInOrder({"Halvik's Brisklow Engine",
                   std::string(28, '-'),
                   "Week #7",
                   std::string(28, '-'),
                   "#7 : Testbed 7",
                   std::string(28, '-'),
                   "",
                   "Loading",
                   "Setting Audio Driver",
                   "Set Audio Driver",
                   "",
                   "\tRequested Resolution : 800x600",
                   "\tSetup Loaded",
                   "",
                   "Grabbing Previous Scores",
                   "",
                   "",
                   "-=-=-=-=-=-=-=-=-=-=-=-=-=-",
                   "Applying Graphical Settings",
                   "\tUsing OpenGL Driver",
                   "\tResolution : 800x600,0",
                   "",
                   "Loading : Common Objects",
                   "",
                   "Switching to Default Folder",
                   "",
                   "\tDefault Fonts",
                   "\tDefault Icons",
                   "\tLogos",
                   "\tBadgeGet",
                   "",
                   "Switching to Game Folder",
                   "",
                   "Loading Sound effects",
                   "Sounds loaded",
                   "",
                   "-=-=-=-=-=-=-=-=-=-=-=-=-=-",
                   "Finished Loading"});
    EXPECT_EQ(framework::Settings[5], 800);
    EXPECT_EQ(framework::Settings[6], 600);
    // Renderer index 0 matches the "Using OpenGL Driver" line. The crash-marker test expects 1 for
    // DirectX 9.
    EXPECT_EQ(framework::Settings[1], 0);
    EXPECT_EQ(framework::Settings[3], 0);
    EXPECT_EQ(framework::Settings[11], 50);
    EXPECT_EQ(platform::headless::LastDisplayRequest().depth, 0);
    EXPECT_EQ(title_frames, 10);
    // The splash stays up 2.5 s counted from before the display opened (the clock started at 1000).
    EXPECT_GE(first_title_frame_ms, 3500);
    // A clean run leaves no crash marker behind.
    EXPECT_FALSE(fs::exists(root_ / "Files" / framework::GameFolder() / "crash.dat"));
    EXPECT_TRUE(framework::FontSlots[5] && framework::IconsFiltered && framework::LogoImage);
}

TEST_F(Program, RunsWithoutAnyAssetsOrFolders) {
    // With no Files folder at all, the program must still reach the title screen.
    fs::remove_all(root_ / "Files");
    LeaveTitleScreenSoon();
    EXPECT_EQ(RunProgramUntilEnd(), 0);
    EXPECT_EQ(title_frames, 10);
    // Without "Files/" the player's own copy of the tree stands in for it: nothing is written
    // beside the program.
    const fs::path own_copy = root_ / "user" / "halvik" / "Files";
    EXPECT_TRUE(fs::exists(own_copy / "Debug.txt"));
    EXPECT_TRUE(fs::is_directory(own_copy / framework::GameFolder()));
    // Only the "user" folder may appear beside the program.
    for (const auto& entry : fs::directory_iterator(root_)) EXPECT_EQ(entry.path().filename(), "user");
}

TEST_F(Program, SurvivesDamagedAssetFiles) {
    const fs::path common = root_ / "Files" / "Common";
    // Each file here is damaged in a different way: empty, truncated, a bare header, or a folder
    // in place of a file.
    std::ofstream(common / "SVBasicManual.ttf", std::ios::binary);  // zero bytes
    std::ofstream(common / "icons.png", std::ios::binary) << "\x89PNG\r\n\x1a\n truncated";
    std::ofstream(common / "badgeget.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEfmt ";
    fs::create_directory(common / "logo.png");  // a folder where a picture should be
    LeaveTitleScreenSoon();
    EXPECT_EQ(RunProgramUntilEnd(), 0);
    EXPECT_EQ(title_frames, 10);
    // Fonts and icons that fail to load stay empty, and the run still ends normally.
    EXPECT_FALSE(framework::FontSlots[1]);
    EXPECT_FALSE(framework::IconsFiltered);
}

TEST_F(Program, LogsOnlyTheSoundEffectsThatExist) {
    for (const char* name : {"001.wav", "002.wav", "010.wav"}) {
        std::ofstream(root_ / "Files" / framework::GameFolder() / name) << "not really a sound";
    }
    LeaveTitleScreenSoon();
    ASSERT_EQ(RunProgramUntilEnd(), 0);
    int sfx_lines = 0;
    // rfind at position 0 is a prefix test, so only lines starting with the SFX tag are counted.
    for (const std::string& line : LogLines()) sfx_lines += line.rfind("\tSFX(", 0) == 0;
    EXPECT_EQ(sfx_lines, 3);
    // The file 010.wav is logged as SFX(10), without leading zeros.
    ExpectInOrder({"\tSFX(1)", "\tSFX(2)", "\tSFX(10)"});
}

TEST_F(Program, CrashMarkerMovesOpenGLToTheNextRenderer) {
    std::ofstream(root_ / "Files" / framework::GameFolder() / "crash.dat");
    LeaveTitleScreenSoon();
    ASSERT_EQ(RunProgramUntilEnd(), 0);
    // A crash marker moves the renderer setting to 1, and the marker is removed afterwards.
    EXPECT_EQ(framework::Settings[3], 1);
    ExpectInOrder({"Applying Graphical Settings", "\tUsing DirectX 9 Driver"});
    EXPECT_FALSE(fs::exists(root_ / "Files" / framework::GameFolder() / "crash.dat"));
}

TEST_F(Program, ReadsTheSetupFileBeforeOpeningTheDisplay) {
    WriteTextFile("Files/Setup.ini", {"[Graphics]", "Width=1024", "Height=768", "[Controls]", "Key=10,88"});
    LeaveTitleScreenSoon();
    ASSERT_EQ(RunProgramUntilEnd(), 0);
    // The log shows the setup file was read before the display was opened at the requested size.
    ExpectInOrder({"\tReading Setup File", "\tRequested Resolution : 1024x768", "\tResolution : 1024x768,0"});
    EXPECT_EQ(framework::DisplayWidth, 1024);
}

TEST(GameInfo, FolderCaptionAndCreditsFollowTheGamesIdentity) {
    EXPECT_EQ(framework::GameFolderFor(7), "007/");
    // The folder keeps only the last three digits: 1234 gives 234.
    EXPECT_EQ(framework::GameFolderFor(1234), "234/");
    // A copy of the identity, to change and then put back.
    framework::GameIdentity game = framework::Identity();
    EXPECT_EQ(framework::GameFolder(), "007/");
    EXPECT_EQ(framework::WindowTitle(), "#7 : Testbed 7");
    framework::FillCredits();
    EXPECT_EQ(framework::CreditCount, 21);
    EXPECT_EQ(framework::CreditLines[0], "");
    EXPECT_EQ(framework::CreditLines[20], "Credit line 20");
    // More than twenty lines are cut at twenty; a replay magic is always eight bytes.
    game.credits.resize(25, "extra");
    game.replay_magic = "AB";
    framework::SetGameIdentity(game);
    framework::FillCredits();
    EXPECT_EQ(framework::CreditCount, 21);
    // "AB" is padded with six spaces to reach eight bytes.
    EXPECT_EQ(framework::Identity().replay_magic, "AB      ");
    // The identity is global and is read back through Identity(), so twenty credits and an
    // eight-byte magic are put back for later tests.
    game.credits.resize(20);
    game.replay_magic = "TESTBDRP";
    framework::SetGameIdentity(game);
}

}  // namespace
