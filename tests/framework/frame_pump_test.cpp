// The frame pump: its order of steps, pacing and statistics, slow-system presenting, the global
// hotkeys and the exits.
#include "framework/frame_pump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/display_setup.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/program.h"
#include "framework/settings.h"
#include "framework/settings_panel.h"
#include "framework/support/program_fixture.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/recorder.h"
#include "platform/headless/script_input.h"
#include "platform/system.h"

namespace fs = std::filesystem;
using platform::headless::PressKey;
using platform::headless::ReleaseKey;

namespace {

// Shared log for the hook lambdas. They have no captures, so they write here, and SetUp clears it
// so each test starts with an empty log.
std::vector<std::string> calls;

class Pump : public testing_support::ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        calls.clear();
        // Each test runs inside the game folder. The Tab test checks that saving the settings
        // leaves the current folder here.
        fs::current_path(root_ / "Files" / framework::GameFolder());
        ASSERT_TRUE(platform::Graphics(800, 600, 0, 60, 0));
        platform::SetVirtualResolution(1280, 960);
        // Seeds the pump's last frame time from the clock, so the first duration RunFrames
        // measures counts from set-up.
        framework::LastFrameTime = platform::MilliSecs();
        // With the overlay off, the quad counts in the overlay and pointer tests hold only what
        // the screen itself drew.
        framework::OverlayOn = 0;
    }
    // Runs n frames; returns the milliseconds between consecutive ends of the pump.
    std::vector<int> RunFrames(int n, int show_pointer = 0) {
        std::vector<int> durations;
        for (int i = 0; i < n; ++i) {
            // FramePump rewrites LastFrameTime when it finishes, so the change across one call is
            // that frame's length.
            const int before = framework::LastFrameTime;
            framework::FramePump(show_pointer);
            durations.push_back(framework::LastFrameTime - before);
        }
        return durations;
    }
};

TEST_F(Pump, RunsItsStepsInOrderAndPresentsAfterTheMessages) {
    framework::Game.draw_score_popups = [] { calls.push_back("popups"); };
    framework::Screens.settings_menu = [] { calls.push_back("settings"); };
    // The frame goes to the renderer before the pump sleeps, so it renders during the sleep.
    framework::Screens.music_tick = [] {
        // The music tick sees the submit count already one higher. That shows the frame was handed
        // to the renderer before this step ran.
        calls.push_back("music " + std::to_string(platform::headless::SubmitCount()));
    };
    framework::Screens.draw_messages = [] {
        // The message hook still sees the old present count, so messages are drawn before the
        // frame is presented. The present count rises only after the pump finishes.
        calls.push_back("messages " + std::to_string(platform::headless::PresentCount()));
    };
    const int presents = platform::headless::PresentCount();
    const int submits = platform::headless::SubmitCount();
    RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"popups", "settings", "music " + std::to_string(submits + 1),
                                               "messages " + std::to_string(presents)}));
    EXPECT_EQ(platform::headless::PresentCount(), presents + 1);
}

TEST_F(Pump, EveryFrameLastsAtLeast15MillisecondsAndTheRateSettlesNear60) {
    const std::vector<int> durations = RunFrames(120);
    for (int d : durations) EXPECT_GE(d, 15);
    // A rate of 62 to 66 with every frame at least 15 ms means an average frame of roughly 15.2 to
    // 16.1 ms.
    EXPECT_GE(framework::MeasuredFps, 62);
    EXPECT_LE(framework::MeasuredFps, 66);
}

TEST_F(Pump, SlowFrameIsNotCaughtUp) {
    RunFrames(10);
    // Moving the clock between pumps makes the next measured frame include the 200 ms stall.
    platform::headless::AdvanceClock(200);  // a stall inside a screen's frame
    const std::vector<int> after = RunFrames(3);
    EXPECT_GE(after[0], 200);
    // The frame after the stall is back to 15–17 ms: the pump does not shorten later frames to win
    // back lost time.
    EXPECT_GE(after[1], 15);
    EXPECT_LE(after[1], 17);
}

TEST_F(Pump, SlowSystemModePresentsEveryOtherFrame) {
    // Settings index 7 set to 1 turns on slow-system mode.
    framework::Settings[7] = 1;
    const int presents = platform::headless::PresentCount();
    const int submits = platform::headless::SubmitCount();
    std::vector<bool> drawn;
    for (int i = 0; i < 10; ++i) {
        // IsDrawnFrame is sampled before each pump, so drawn[i] says whether frame i will be
        // presented. The pattern starts with a presented frame.
        drawn.push_back(framework::IsDrawnFrame());
        RunFrames(1);
    }
    EXPECT_EQ(platform::headless::PresentCount(), presents + 5);
    // Every frame hands its drawing to the renderer, so a frame that is not presented still
    // costs (and measures) what it drew.
    EXPECT_EQ(platform::headless::SubmitCount(), submits + 10);
    EXPECT_EQ(drawn, (std::vector<bool>{true, false, true, false, true, false, true, false, true, false}));
}

TEST_F(Pump, DrawEveryFrameDrawsAndPresentsEveryFrameOfSlowSystemMode) {
    framework::Settings[7] = 1;
    framework::DrawEveryFrame = true;
    const int presents = platform::headless::PresentCount();
    // PumpPresents is the pump's own count of presents. It must agree with the recorder's count.
    const unsigned counted = framework::PumpPresents;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(framework::IsDrawnFrame());
        RunFrames(1);
    }
    EXPECT_EQ(platform::headless::PresentCount(), presents + 10);
    EXPECT_EQ(framework::PumpPresents, counted + 10);
    // Only the drawing changes: the pause key is still taken on every other frame.
    framework::InGame = 1;
    framework::Screens.pause_menu = [] { return 1; };
    // PressKey holds Escape down through all four pumps. Each pump returns what the pause menu
    // returned, so the sum counts the pauses.
    PressKey(27);
    int pauses = 0;
    for (int i = 0; i < 4; ++i) pauses += framework::FramePump(0);
    EXPECT_EQ(pauses, 2);
}

TEST_F(Pump, TabTogglesThePanelAndSavesEachTime) {
    // Setup.ini lives in Files, one level above the game folder the test runs in.
    const fs::path setup = root_ / "Files" / "Setup.ini";
    platform::headless::TapKey(9);
    RunFrames(1);
    EXPECT_EQ(framework::settings_open, 1);
    ASSERT_TRUE(fs::exists(setup));
    // The file is deleted so that the second toggle must write it again.
    fs::remove(setup);
    platform::headless::TapKey(9);
    RunFrames(1);
    EXPECT_EQ(framework::settings_open, 0);
    EXPECT_TRUE(fs::exists(setup));
    EXPECT_EQ(fs::current_path(), root_ / "Files" / "007");
}

TEST_F(Pump, EscapeDuringPlayPausesAndThePauseDoesNotCountOnTheGameClock) {
    framework::InGame = 1;
    // The pause menu moves the clock on by 10000 ms. The game start moves by the same amount, 5000
    // + 10000 = 15000, so play time leaves out the pause.
    framework::GameStartTime = 5000;
    framework::Screens.pause_menu = [] {
        EXPECT_EQ(framework::InGame, 2);
        platform::headless::AdvanceClock(10000);
        return 99;
    };
    PressKey(27);
    EXPECT_EQ(framework::FramePump(0), 99);
    EXPECT_EQ(framework::InGame, 1);
    EXPECT_EQ(framework::GameStartTime, 15000);
}

TEST_F(Pump, EscapeOnTheTitleScreenDoesNotPause) {
    bool paused = false;
    // A static pointer lets the captureless lambda reach this test's local flag.
    static bool* flag = &paused;
    framework::Screens.pause_menu = [] {
        *flag = true;
        return 1;
    };
    PressKey(27);
    // This test never sets InGame, so Escape must not open the pause menu and the pump returns 0.
    EXPECT_EQ(framework::FramePump(1), 0);
    EXPECT_FALSE(paused);
}

TEST_F(Pump, F12TogglesTheOverlay) {
    const auto quads_per_frame = [this] {
        RunFrames(1);
        return platform::headless::LastFrameQuads().size();
    };
    const size_t plain = quads_per_frame();
    platform::headless::TapKey(123);
    // Key 123 is the F12 of the test name.
    EXPECT_GT(quads_per_frame(), plain + 20);  // seven lines of text
    EXPECT_EQ(framework::OverlayOn, 1);
    platform::headless::TapKey(123);
    EXPECT_EQ(quads_per_frame(), plain);
}

TEST_F(Pump, PointerDrawnWhenAskedOrWhileThePanelIsOpen) {
    // The pointer is drawn from this icon image. It adds exactly one quad to the frame.
    framework::IconsFiltered = platform::CreateImage(16, 16, 64);
    const auto quads = [this](int show_pointer) {
        RunFrames(1, show_pointer);
        return platform::headless::LastFrameQuads().size();
    };
    const size_t without = quads(0);
    EXPECT_EQ(quads(1), without + 1);
    framework::settings_open = 1;
    EXPECT_EQ(quads(0), without + 1);
}

TEST_F(Pump, TracksThePointerInVirtualUnits) {
    // The display is 800x600 and the virtual size is 1280x960, a factor of 1.6. So 400,300 becomes
    // 640,480, which turns into the previous position after the second frame, and 80,60 becomes
    // 128,96.
    platform::headless::MovePointer(400, 300);
    RunFrames(1);
    platform::headless::MovePointer(80, 60);
    RunFrames(1);
    EXPECT_EQ(framework::PointerX, 128);
    EXPECT_EQ(framework::PointerY, 96);
    EXPECT_EQ(framework::PrevPointerX, 640);
    EXPECT_EQ(framework::PrevPointerY, 480);
}

TEST_F(Pump, AltF4AndTheWindowsCloseRequestEndTheProgram) {
    for (int way = 0; way < 2; ++way) {
        // Script input is set afresh on each pass, so keys or the close request from the first way
        // do not carry into the second.
        platform::headless::UseScriptInput();
        if (way == 0) {
            // Keys 165 and 115 held together are the Alt+F4 of the test name.
            PressKey(165);
            PressKey(115);
        } else {
            platform::headless::RequestClose();
        }
        try {
            RunFrames(1);
            ADD_FAILURE() << "the pump returned";
        } catch (const platform::ProcessEnded& ended) {
            EXPECT_EQ(ended.status, 0);
        }
    }
}

}  // namespace
