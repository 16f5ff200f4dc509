// The game's connection to the framework.
#pragma once

namespace game {

// The version of this game's rules, stored in every replay. Raise it with any change that makes
// the same input play out differently (enemies, weapons, scoring, steering, the safe zone ...),
// then re-record the replays under tests/replays (see tests/replays/README).
inline constexpr int GameLogicVersion = 1;
// Vantor's number in the series: its data folder is Files/042/.
inline constexpr int GameNumber = 42;

// Fills the framework's game hooks (asset loading, world state, running a game, score popups).
void RegisterHooks();
// Connects the game and every screen the framework offers (exit screen, screenshots, messages
// and badges, music, scores, settings panel, pause menu): everything the program needs before RunProgram.
void ConnectProgram();

}  // namespace game
