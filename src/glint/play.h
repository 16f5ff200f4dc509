// Glint's play loop: one call of RunGame is one game, from the first serve to the stored record.
#pragma once

namespace glint {

// Plays one whole game on the layout chosen on the title screen, then "Game Over", name entry
// and the record.
void RunGame();
// One frame: input, rules, picture, the frame pump; "Game Over" once the game has ended.
// Returns EndReason.
int PlayFrame();

}  // namespace glint
