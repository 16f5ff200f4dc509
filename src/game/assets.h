// Loading the game's images and music with the display.
#pragma once

namespace game {

// Loads the seven game images and the music from the current folder (the framework has run the
// engine test and loaded the instruments before). A missing file leaves its handle empty and is not reported. Called on every display
// setup, after the common assets.
void LoadGameAssets();

}  // namespace game
