// Glint's identity and hooks, and the whole program's wiring of the framework's screens.
#include "glint/game.h"

#include "framework/exit_screen.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/program.h"
#include "framework/screenshot.h"
#include "glint/play.h"
#include "glint/rules.h"
#include "glint/world.h"
#include "menus/pause_menu.h"
#include "menus/settings_menu.h"
#include "music/playback.h"
#include "scores/messages.h"
#include "scores/popups.h"
#include "scores/score_file.h"

namespace glint {
namespace {

// The first ball, or the middle of the paddle while no ball is in play.
void FillDigest(framework::GameDigest& digest) {
    digest.score = GameScore;
    const float x = Balls.empty() ? PaddleX : Balls.front().x;
    const float y = Balls.empty() ? PaddleY : Balls.front().y;
    // Slots 0 to 4 follow the order of digest_values in MakeIdentity: ball x, ball y, bricks,
    // lives, paddle x.
    digest.Set(0, x);
    digest.Set(1, y);
    digest.Set(2, static_cast<std::int64_t>(Bricks.size()));
    digest.Set(3, static_cast<std::int64_t>(Lives));
    digest.Set(4, PaddleX);
}

framework::GameIdentity MakeIdentity() {
    framework::GameIdentity id;
    id.title = "Glint";
    id.number = 43;
    id.command = "glint";
    id.credits = {
        "A Game by Halvik",
        "tamblin.net  /  halvik.net",
        "",
        "Game",
        "Made with C++ and SDL2",
        "using Halvik's Framework",
        "",
        "Graphics",
        "Font : Roboto Condensed by Google",
        "Font : Rampart One by Fontworks",
        "All other graphics by Halvik",
        "",
        "Sound Effects created using",
        "sfxgen by the Vantor team",
        "",
        "Music : Glimmer",
        "by the Vantor team",
        "",
        "Steer with the mouse,",
        "click to launch the ball",
    };
    // M and N on the title screen: Glint's own song with two seeds.
    id.songs = {{77, "Glimmer", 43, 125}, {78, "Glimmer", 7, 110}};
    // Three modes, matching the three base speeds that BallSpeed picks by mode index.
    id.modes = {"Relaxed", "Normal", "Fierce"};
    // The level list is the layouts in table order, so the index chosen on the title screen is the
    // one RunGame passes to StartGame.
    for (int i = 0; i < LayoutCount(); ++i) id.levels.push_back(LayoutName(i));
    id.pad_count = 1;
    id.badge_count = BadgeCount;
    id.pointer_mode = 1;
    id.engine_test_fps = 60;
    id.engine_test_scale = 2;
    // The flag is true for exactly the three slots that FillDigest fills from floats.
    id.digest_values = {{"ball x", true}, {"ball y", true}, {"bricks", false}, {"lives", false}, {"paddle x", true}};
    id.replay_magic = "GLINTRPL";
    return id;
}

}  // namespace

void RegisterHooks() {
    framework::SetGameIdentity(MakeIdentity());
    // Assigning fresh hooks first drops any hook set before; Glint's hooks are then filled in.
    framework::Game = framework::GameHooks{};
    framework::Game.logic_version = GameLogicVersion;
    framework::Game.digest = FillDigest;
    framework::Game.abandon_game = music::StopMusic;
    framework::Game.load_game_assets = LoadGameAssets;
    framework::Game.create_game_state = CreateGameState;
    framework::Game.run_game = RunGame;
    scores::InstallScorePopups();
    // Badge numbers start at 1, the same numbering the rules pass to Award.
    for (int n = 1; n <= BadgeCount; ++n) scores::BadgeNames[n] = BadgeName(n);
}

// RegisterHooks runs first, so the identity and hooks are in place before any screen is installed.
void ConnectProgram() {
    RegisterHooks();
    framework::InstallExitScreen();
    framework::InstallScreenshots();
    scores::InstallMessages();
    // Pointers are passed, so the badge code reaches the live badge bits and effect channel.
    scores::ConnectBadges(&GameBadges, &music::EffectChannelIndex);
    music::InstallMusic();
    scores::InstallScores();
    menus::InstallSettingsMenu();
    menus::InstallPauseMenu();
}

}  // namespace glint

// The framework's entry calls this to connect the game the executable is built for.
void framework::ConnectGame() {
    glint::ConnectProgram();
}
