/*
 * Builds a repeatable, heavily loaded game scene for the benchmarks and lets them snapshot it.
 * StartBusyGame creates the game state, loads the images, starts a game and then adds a seeded
 * load of bullets and particles to the game's global lists. SaveWorld copies those lists and the
 * player, camera, arena and cooldown values into a World. RestoreWorld writes them back and
 * empties the popups, so every frame run after a restore starts from the same state.
 */
#include "busy_game.h"

#include "game/play_loop.h"
#include "platform/draw.h"
#include "platform/random.h"

namespace bench {
namespace {

// 300 bullets flying both ways across the screen around the craft, 3000 particles on screen.
void AddLoad() {
    // A fixed seed places the same load on every run.
    platform::SeedRnd(1234);
    for (int i = 0; i < 300; ++i) {
        game::lets b;
        b.x = static_cast<float>(platform::Rnd(-640, 640));
        b.y = static_cast<float>(platform::Rnd(60, 900));
        // Odd i fly at 14 and even i at -14, so 150 bullets go each way.
        b.d = i % 2 ? 14.0f : -14.0f;
        b.r = 255, b.g = 200, b.b = 40;
        b.t = platform::Rand(0, 90);
        game::BulletList.push_back(b);
    }
    for (int i = 0; i < 3000; ++i) {
        game::icle p;
        p.x = static_cast<float>(platform::Rnd(-640, 640));
        p.y = static_cast<float>(platform::Rnd(0, 960));
        p.gx = static_cast<float>(platform::Rnd(-16, 16));
        p.gy = static_cast<float>(platform::Rnd(-2, 2));
        p.sx = p.sy = 1;
        p.r = 255, p.g = 160, p.b = 60;
        p.alp = static_cast<float>(platform::Rnd(0.2, 1));
        game::ParticleList.push_front(p);
    }
}

}  // namespace

World SaveWorld() {
    return {game::EnemyList, game::BulletList, game::ParticleList, game::PickupList,
            game::PlayerX,   game::PlayerY,    game::CameraX,      game::Health,
            game::ArenaX,    game::ArenaSpeed, game::FireCooldown};
}

void RestoreWorld(const World& w) {
    game::EnemyList = w.enemies;
    game::BulletList = w.bullets;
    game::ParticleList = w.particles;
    game::PickupList = w.pickups;
    // Popups are not part of World, so every restored frame starts with none.
    game::PopupList.clear();
    game::PlayerX = w.player_x;
    game::PlayerY = w.player_y;
    game::CameraX = w.camera_x;
    game::Health = w.health;
    game::ArenaX = w.arena_x;
    game::ArenaSpeed = w.arena_speed;
    game::FireCooldown = w.cooldown;
}

void LoadGameImages() {
    const int flags = platform::MaskedImage | platform::FilteredImage;
    game::ImgCraft = platform::LoadAnimImage("vantor.png", 32, 32, 0, 16, flags);
    game::ImgStar = platform::LoadImage("star.png", flags);
    game::ImgSpinner = platform::LoadImage("spinner.png", flags);
    game::ImgSpinnerGlow = platform::LoadImage("spinner2.png", flags);
    game::ImgBullet = platform::LoadImage("bullet.png", flags);
    game::ImgWhite = platform::LoadImage("white.png", flags);
    game::ImgPickup = platform::LoadImage("bob.png", flags);
}

void StartBusyGame() {
    game::CreateGameState();
    LoadGameImages();
    game::StartGame();
    // Runs after StartGame, so the load joins the lists of the game just started.
    AddLoad();
}

void ActivateAllEnemies() {
    // The benches count an enemy whose w is 0 as active.
    for (game::die& e : game::EnemyList) e.w = 0;
}

}  // namespace bench
