// Start-up and the program's process-wide state.
#include "framework/program.h"

#include <algorithm>
#include <vector>

#include "controls/controls.h"
#include "framework/data_tree.h"
#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/frame_pump.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/log.h"
#include "framework/replay.h"
#include "framework/settings.h"
#include "framework/settings_panel.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/system.h"

namespace framework {

int InGame = 0;
int GameStartTime = 0;
int PointerMode = 0;
int CurrentGameMode = 0;
int CurrentLevel = 0, CurrentGameFlags = 0;
int PadCount = 0, BadgeCount = 0;
std::string CreditLines[100];
int CreditCount = 1;
platform::Channel Channels[ChannelSlots];
float ChannelVolumes[ChannelSlots];

namespace {

void WriteLogHeader() {
    const std::string hyphens(28, '-');
    LogLine("Halvik's Brisklow Engine");
    LogLine(hyphens);
    LogLine("Week #" + std::to_string(WeekNumber));
    LogLine(hyphens);
    LogLine(WindowTitle());
    LogLine(hyphens);
    LogLine("");
    LogLine("Loading");
}

// Steps 3 to 6 of start-up: the tables, each back to its start-up state.
void CreateTables() {
    platform::HideMouse();
    LastFrameTime = platform::MilliSecs();
    ResetDrawHelpers();
    SpriteLimits[1] = SpriteLimits[2] = 50000;
    ResetDisplaySetup();
    controls::ResetControls();
    controls::InitControls();
    ResetSettingsPanel();
    platform::SetAutoReclaim(false);
    ResetSettings();
    for (int i = 0; i < ChannelSlots; ++i) {
        Channels[i] = 0;
        ChannelVolumes[i] = 0;
    }
}

// Without a display the game would run unseen for ever: say so where a player looks, and stop.
[[noreturn]] void EndWithoutDisplay() {
    const std::string reason = "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    LogLine(reason);
    platform::PrintError(std::string(GameTitle) + ": " + reason +
                         ". Start it in a desktop session, or without a screen under xvfb-run: xvfb-run -a " +
                         ProgramName);
    CloseLog();
    platform::EndProcess(1);
}

// The 2.5-second minimum of the loading splash, counted from before the display opened; a
// termination signal cuts it short (the title screen's first frame then ends the program).
void WaitForSplash(int until) {
    while (platform::MilliSecs() < until && !platform::TerminationRequested()) platform::Delay(1);
}

}  // namespace

void FillCredits() {
    for (auto& line : CreditLines) line.clear();
    const std::vector<std::string>& credits = Identity().credits;
    const int count = std::min(static_cast<int>(credits.size()), 20);
    for (int i = 0; i < count; ++i) CreditLines[i + 1] = credits[static_cast<std::size_t>(i)];
    CreditCount = count + 1;
}

void ResetProgram() {
    InGame = 0;
    GameStartTime = 0;
    PointerMode = 0;
    CurrentGameMode = 0;
    CurrentLevel = CurrentGameFlags = 0;
    PadCount = BadgeCount = 0;
    for (auto& line : CreditLines) line.clear();
    CreditCount = 1;
    ResetDataTree();
    ResetReplays();
}

void RunProgram() {
    // From here on a termination signal ends the program through the exit screen's saves.
    platform::CatchTerminationSignals();
    platform::SetCaption(WindowTitle());
    FillCredits();
    CreateTables();
    const DataTree tree = EnterDataTree();
    OpenLog("Debug.txt");
    WriteLogHeader();
    LogDataTree(tree);
    if (!platform::DisplayAvailable()) EndWithoutDisplay();
    LoadAudioDriverNames();
    for (const std::string& name : AudioDriverNames) platform::Print(name);
    ReadSetupFile();
    LogLine("");
    LogLine("Grabbing Previous Scores");
    LogLine("");
    platform::ChangeDir(GameFolder());
    platform::Print(platform::CurrentDir());
    const int splash_until = platform::MilliSecs() + 2500;
    ApplyDisplaySettings();
    PointerMode = Identity().pointer_mode;
    PadCount = Identity().pad_count;
    BadgeCount = Identity().badge_count;
    InGame = 0;
    if (Game.create_game_state) Game.create_game_state();
    LogLine("Finished Loading");
    WaitForSplash(splash_until);
    TitleScreen();
    ExitScreen();
}

void ExitScreen() {
    ReplaysBeforeExit();
    if (Screens.exit_screen) Screens.exit_screen();
    CloseLog();
    platform::EndProcess(0);
}

}  // namespace framework
