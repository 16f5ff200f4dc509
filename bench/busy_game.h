// A busy game for the benchmarks: a full wave set, 300 bullets flying both ways and 3000
// particles, which can be saved and put back so that every measured frame does the same work.
#pragma once

#include <list>

#include "game/entities.h"

namespace bench {

// Everything a play-loop frame changes.
struct World {
    std::list<game::die> enemies;
    std::list<game::lets> bullets;
    std::list<game::icle> particles;
    std::list<game::od> pickups;
    float player_x, player_y, camera_x, health, arena_x, arena_speed;
    int cooldown;
};

World SaveWorld();
void RestoreWorld(const World& world);

// Loads the game's images from the current folder (the game folder), as the game does.
void LoadGameImages();
// Creates the game state, starts a game and adds the bullets and particles to its wave set.
void StartBusyGame();
// Makes every enemy of the wave set active, so each one is drawn and tests every bullet.
void ActivateAllEnemies();

}  // namespace bench
