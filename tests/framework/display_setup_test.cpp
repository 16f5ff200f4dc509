// Display setup: the mode list, the virtual resolution by the display's shape, fullscreen depth,
// font sizes by display width, and reapplying without a splash.
#include "framework/display_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/log.h"
#include "framework/program.h"
#include "framework/settings.h"
#include "framework/support/program_fixture.h"
#include "platform/draw.h"
#include "platform/headless/recorder.h"

namespace fs = std::filesystem;
using platform::DisplayMode;
using testing_support::FindLine;

namespace {

// Text of the latest show_message call, cleared in SetUp, so an empty string means the test showed
// no message.
std::string last_message;

// Runs ApplyDisplaySettings from inside the game folder, with messages captured into last_message
// and each apply logged to a numbered file that Lines reads back.
class DisplaySetup : public testing_support::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        last_message.clear();
        framework::Screens.show_message = [](const std::string& text, int) { last_message = text; };
        // The reapply test expects the working folder to still be this game folder afterwards.
        fs::current_path(root_ / "Files" / framework::GameFolder());
        applies = 0;
    }
    // Applies the size; the log of the n-th apply goes to "Debug<n>.txt".
    void Apply(int width, int height, int fullscreen = 0) {
        framework::Settings[5] = width;
        framework::Settings[6] = height;
        framework::Settings[1] = fullscreen;
        // The path is relative to the game folder, so the log lands in root_/Files, where Lines
        // looks; the first Apply writes Debug1.txt, the second Debug2.txt.
        framework::OpenLog("../Debug" + std::to_string(++applies) + ".txt");
        framework::ApplyDisplaySettings();
        framework::CloseLog();
    }
    int applies = 0;
    std::vector<std::string> Lines(const char* name) const {
        std::vector<std::string> lines;
        std::ifstream in(root_ / "Files" / name, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            // Strips a trailing carriage return so lines written with CRLF compare equal to the
            // expected text.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

TEST(VirtualResolution, FollowsTheDisplaysShape) {
    struct Case {
        int w, h, vw, vh, wide;
    };
    // The last field is the expected return: 1 for wide shapes (16:9 gives 1600 x 900, 16:10 gives
    // 1440 x 900) and 0 for 4:3, which gives 1280 x 960.
    for (const Case& c :
         {Case{1366, 768, 1600, 900, 1}, Case{1920, 1080, 1600, 900, 1}, Case{1280, 800, 1440, 900, 1},
          Case{800, 600, 1280, 960, 0}, Case{1024, 768, 1280, 960, 0}, Case{640, 480, 1280, 960, 0}}) {
        int vw = 0, vh = 0;
        EXPECT_EQ(framework::ChooseVirtualResolution(c.w, c.h, vw, vh), c.wide) << c.w << "x" << c.h;
        EXPECT_EQ(vw, c.vw) << c.w << "x" << c.h;
        EXPECT_EQ(vh, c.vh) << c.w << "x" << c.h;
    }
}

TEST(ModeList, KeepsOnlyUsableShapes) {
    EXPECT_TRUE(framework::ModeShapeUsable(1366, 768));
    EXPECT_TRUE(framework::ModeShapeUsable(1280, 800));
    EXPECT_TRUE(framework::ModeShapeUsable(1024, 768));
    EXPECT_FALSE(framework::ModeShapeUsable(1280, 1024));
    // 1360 x 768 is rejected even though 1366 x 768 is accepted.
    EXPECT_FALSE(framework::ModeShapeUsable(1360, 768));
}

TEST_F(DisplaySetup, ListsEachSizeOnceAndFallsBackFromAnUnlistedSize) {
    // 800 x 600 appears at two depths but counts once, and 1280 x 1024 is not a usable shape, so
    // ModeCount is 2.
    platform::headless::UseRecorder({DisplayMode{800, 600, 16, 60}, DisplayMode{800, 600, 32, 60},
                                     DisplayMode{1280, 1024, 32, 60}, DisplayMode{1366, 768, 32, 60}});
    // The unlisted 1280 x 1024 falls back to 800 x 600, and the fallback is written back into
    // Settings[5] and Settings[6].
    Apply(1280, 1024);
    EXPECT_EQ(framework::ModeCount, 2);
    EXPECT_EQ(framework::DisplayWidth, 800);
    EXPECT_EQ(framework::Settings[5], 800);
    EXPECT_EQ(framework::Settings[6], 600);
    Apply(1366, 768);
    EXPECT_EQ(framework::Settings[4], 2);
    EXPECT_EQ(framework::Settings[2], 1);
    EXPECT_EQ(framework::VirtualWidth, 1600);
    EXPECT_EQ(platform::VirtualResolutionHeight(), 900);
    EXPECT_GE(FindLine(Lines("Debug2.txt"), "\tWidescreen mode!"), 0);
}

TEST_F(DisplaySetup, SixteenByTenLogsWidescreenModeB) {
    platform::headless::UseRecorder({DisplayMode{1280, 800, 32, 60}});
    Apply(1280, 800);
    EXPECT_EQ(framework::VirtualWidth, 1440);
    EXPECT_GE(FindLine(Lines("Debug1.txt"), "\tWidescreen mode B (10:16)!"), 0);
}

TEST_F(DisplaySetup, FullscreenTakesTheDeepestDepthOrFallsBackToAWindow) {
    // 1024 x 768 exists only at 16 bits, so that is the deepest depth available for it even though
    // another mode offers 32.
    platform::headless::UseRecorder({DisplayMode{1024, 768, 16, 60}, DisplayMode{800, 600, 32, 60}});
    Apply(1024, 768, 1);
    EXPECT_EQ(platform::headless::LastDisplayRequest().depth, 16);
    EXPECT_TRUE(last_message.empty());
    platform::headless::UseRecorder({DisplayMode{800, 600, 8, 60}});
    framework::AssetsLoaded = 0;
    Apply(800, 600, 1);
    // With only an 8-bit mode, the request is windowed (depth 0), the message is shown, and
    // Settings[1] still holds the fullscreen choice.
    EXPECT_EQ(platform::headless::LastDisplayRequest().depth, 0);
    EXPECT_EQ(framework::Settings[1], 1);
    EXPECT_EQ(last_message, "Can't set to fullscreen in this resolution.");
}

TEST_F(DisplaySetup, SmallDisplaysGetLargerFonts) {
    CopyCommonAssets();
    platform::headless::UseRecorder({DisplayMode{640, 480, 32, 60}, DisplayMode{500, 375, 32, 60}});
    Apply(640, 480);
    EXPECT_EQ(platform::FontHeight(framework::FontSlots[2]), 22);
    EXPECT_EQ(platform::FontHeight(framework::FontSlots[3]), 22);
    EXPECT_EQ(platform::FontHeight(framework::FontSlots[1]), 28);
    EXPECT_EQ(platform::FontHeight(framework::FontSlots[10]), 112);   // not scaled
    // 115 is 96 × 1.2 = 115.2 rounded down; at 500 wide the slots grow further, to 32 and 36.
    EXPECT_EQ(platform::FontHeight(framework::SizedFonts[28]), 115);  // 96 x 1.2
    Apply(500, 375);
    EXPECT_EQ(platform::FontHeight(framework::FontSlots[2]), 32);
    EXPECT_EQ(platform::FontHeight(framework::FontSlots[1]), 36);
}

TEST_F(DisplaySetup, ReapplyingReloadsWithoutSplashOrJingle) {
    CopyCommonAssets();
    int loads = 0;
    // The lambda captures nothing and reaches the local count through this static pointer.
    static int* counter = &loads;
    framework::Game.load_game_assets = [] { ++*counter; };
    Apply(800, 600);
    // The second apply must present no frames (no splash), keep the jingle channel, load new fonts
    // and call the load hook again.
    const int presents_after_first = platform::headless::PresentCount();
    const platform::Channel jingle = framework::Channels[256];
    const platform::Font first_font = framework::FontSlots[3];
    Apply(800, 600);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(platform::headless::PresentCount(), presents_after_first);
    EXPECT_EQ(framework::Channels[256], jingle);
    EXPECT_NE(framework::FontSlots[3], first_font);
    EXPECT_GE(FindLine(Lines("Debug2.txt"), "\tChanged Graphics Mode ingame."), 0);
    EXPECT_EQ(fs::current_path(), root_ / "Files" / "007");
}

}  // namespace
