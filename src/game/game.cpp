// The game's identity and hooks, and the whole program's wiring of the framework's screens.
#include "game/game.h"

#include "framework/exit_screen.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/program.h"
#include "framework/screenshot.h"
#include "game/assets.h"
#include "game/entities.h"
#include "game/play_loop.h"
#include "menus/pause_menu.h"
#include "menus/settings_menu.h"
#include "music/playback.h"
#include "scores/messages.h"
#include "scores/popups.h"
#include "scores/score_file.h"

namespace game {

namespace {

// The digest's values after the score, in the order of the identity's digest_values.
void FillDigest(framework::GameDigest& digest) {
    digest.score = GameScore;
    digest.Set(0, Health);
    digest.Set(1, PlayerX);
    digest.Set(2, PlayerY);
    digest.Set(3, static_cast<std::int64_t>(EnemyList.size()));
}

framework::GameIdentity MakeIdentity() {
    framework::GameIdentity id;
    id.title = "Vantor";
    id.number = GameNumber;
    id.command = "vantor";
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
        "Font : Roboto Condensed Bold by Google",
        "Font : Rampart One by Fontworks",
        "All other graphics by Halvik",
        "",
        "Sound Effects created using",
        "sfxgen by the Vantor team",
        "vantor-game.github.io/sfxgen",
        "",
        "Music : Shiny Tech 2",
        "by the Vantor team",
        "vantor-game.github.io",
    };
    // M, N and B on the title screen.
    id.songs = {{77, "Hoplark", 17, 125}, {78, "Mario", 1, 125}, {66, "Pipeline", 64, 125}};
    id.modes = {"Normal", "Hard", "Harder"};
    id.pad_count = 4;
    id.badge_count = 16;
    id.pointer_mode = 0;
    id.engine_test_fps = 60;
    id.engine_test_scale = 2;
    id.digest_values = {{"health", true}, {"craft x", true}, {"craft y", true}, {"enemies", false}};
    id.replay_magic = "VANTORRP";
    // Version 1.0.0 kept the player's files in a folder of its own.
    id.former_user_folders = {"vantor"};
    return id;
}

}  // namespace

void RegisterHooks() {
    framework::SetGameIdentity(MakeIdentity());
    framework::Game = framework::GameHooks{};
    framework::Game.logic_version = GameLogicVersion;
    framework::Game.digest = FillDigest;
    framework::Game.abandon_game = StopMusic;
    framework::Game.load_game_assets = LoadGameAssets;
    framework::Game.create_game_state = CreateGameState;
    framework::Game.run_game = RunGame;
    scores::InstallScorePopups();
}

void ConnectProgram() {
    RegisterHooks();
    framework::InstallExitScreen();
    framework::InstallScreenshots();
    scores::InstallMessages();
    // Awarded badges go into the game's record, their sound round the effect pool.
    scores::ConnectBadges(&GameBadges, &EffectChannelIndex);
    music::InstallMusic();
    scores::InstallScores();
    menus::InstallSettingsMenu();
    menus::InstallPauseMenu();
}

}  // namespace game

// The framework's entry calls this to connect the game the executable is built for.
void framework::ConnectGame() {
    game::ConnectProgram();
}
