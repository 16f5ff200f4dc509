// Calls from the framework into the game, and into framework screens that are not part of this
// build yet. main() fills the game's entries at start-up; an empty entry does nothing, so the
// framework runs on its own (tests run it without any game).
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "framework/game_info.h"

namespace framework {

// A few numbers that sum up the state of a game in progress; a replay compares them at every
// checkpoint, so a replay that no longer matches the game is caught where it starts to differ.
// The score, then the values the game names in its identity (digest_values), in that order.
struct GameDigest {
    std::int64_t score = 0;
    std::array<std::int64_t, MaxDigestValues> values{};
    // Sets value i to an integer, or to a float's bits.
    void Set(int i, std::int64_t value) { values[static_cast<std::size_t>(i)] = value; }
    void Set(int i, float value) { values[static_cast<std::size_t>(i)] = std::bit_cast<std::uint32_t>(value); }
};

struct GameHooks {
    // The version of the game's rules. Replays recorded under other rules are not played; it is
    // raised whenever a change makes the same input play out differently.
    int logic_version = 0;
    // Fills the digest of the game in progress (replay checkpoints).
    void (*digest)(GameDigest& digest) = nullptr;
    // Stops what a game cut short leaves running (its music), when a replay is stopped mid-game.
    void (*abandon_game)() = nullptr;
    // Loads the game's images and sounds after the common assets, the engine test and the
    // instruments. Called on every display setup.
    void (*load_game_assets)() = nullptr;
    // Creates the game's world lists and per-game tables, once at start-up.
    void (*create_game_state)() = nullptr;
    // Runs one whole game, name entry included, and returns to the title screen.
    void (*run_game)() = nullptr;
    // Moves, fades and draws the floating score numbers; called by the frame pump every frame.
    void (*draw_score_popups)() = nullptr;
};

struct ScreenHooks {
    // Saves a screenshot (F11).
    void (*take_screenshot)() = nullptr;
    // Runs the pause menu until it closes; returns 1 continue or 99 quit.
    int (*pause_menu)() = nullptr;
    // One frame of the settings panel.
    void (*settings_menu)() = nullptr;
    // Advances the background music by the clock.
    void (*music_tick)() = nullptr;
    // Loads and starts a sequenced song (title screen keys M, N, B).
    void (*play_song)(const std::string& name, int seed, int step) = nullptr;
    // Loads the sequencer's instruments (asset loading, before the game's own assets).
    void (*load_instruments)() = nullptr;
    // Draws the on-screen message stack.
    void (*draw_messages)() = nullptr;
    // Posts an on-screen message.
    void (*show_message)(const std::string& text, int kind) = nullptr;
    // Reads the score file (first display setup only).
    void (*load_scores)() = nullptr;
    // Writes the score file at exit; a game whose name was still being typed is stored first,
    // under the name so far.
    void (*save_scores)() = nullptr;
    // Draws the title screen's results panel.
    void (*draw_results_panel)(int slide, int game_mode, int level, int flags) = nullptr;
    // Called when a game returns to the title screen: resets the panel's scroll and pin and
    // marks the game as just finished.
    void (*results_after_game)() = nullptr;
    // The player's name, and setting it: a replay starts name entry from the name its game
    // started with, and gives the player's own back afterwards.
    std::string (*player_name)() = nullptr;
    void (*set_player_name)(const std::string& name) = nullptr;
    // The timestamp of the game whose replay R on the title screen plays: the game selected in
    // the results panel, else the newest game; 0 when there is none.
    std::int64_t (*replay_choice)() = nullptr;
    // Runs the exit screen; must end the process. Without it the log is closed and the process
    // ends with status 0.
    void (*exit_screen)() = nullptr;
};

extern GameHooks Game;
extern ScreenHooks Screens;

// Empties both tables.
void ResetHooks();

}  // namespace framework
