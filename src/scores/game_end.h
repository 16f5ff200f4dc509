// The end of a game, alike in every game of the series: the "Game Over" frame, a moment's wait,
// name entry, and the game's record stored in the score table.
#pragma once

#include <cstdint>
#include <span>

namespace scores {

// Stops the game's music and draws the yellow, outlined "Game Over" over the game's last frame.
void ShowGameOver();
// After the "Game Over" frame: waits 1.5 seconds, leaves the game (InGame 0), asks for the
// player's name and stores the record in the category of the mode, level and flags chosen. The
// record is held while the name is typed, so the exit screen can still store it.
void FinishGame(std::int64_t score, std::int32_t badges, std::span<const std::int32_t> best, bool quit);

}  // namespace scores
