// The game's world state; every point of score is awarded with a floating score number.
#include "game/entities.h"

#include "framework/display_setup.h"
#include "framework/draw_helpers.h"

namespace game {

std::list<ar> StarList;
std::list<die> EnemyList;
std::list<lets> BulletList;
std::list<od> PickupList;
std::list<icle> ParticleList;

float PlayerX = 0, PlayerY = 0;
float CameraX = 0, CameraY = 0;
int GameScore = 0;
int PowerLevel = 0;
int GameBadges = 0;
int GameBest[31] = {};
int ShotCounter = 0;

platform::Image ImgCraft, ImgStar, ImgSpinner, ImgSpinnerGlow, ImgBullet, ImgWhite, ImgPickup;
platform::Sound GameMusic;

void ClearWorld() {
    StarList.clear();
    EnemyList.clear();
    BulletList.clear();
    PickupList.clear();
    ParticleList.clear();
    GameScore = 0;
    PowerLevel = 0;
    GameBadges = 0;
    for (int& best : GameBest) best = 0;
}

void CreateGameState() {
    ClearWorld();
    PopupList.clear();
    PlayerX = PlayerY = 0;
    CameraX = CameraY = 0;
    ShotCounter = 0;
    music::ResetEffects();
    // Score numbers float where the points were won, in the world the camera shows.
    scores::ConnectPopupCamera(&CameraX, &CameraY);
    // The image and music handles are left alone: start-up creates this state after the display
    // setup has already loaded them, and every display setup reloads them itself.
}

void AddScorePopup(int points, int x, int y, int r, int g, int b) {
    GameScore += points;
    scores::AddScorePopup(points, static_cast<float>(x), static_cast<float>(y), r, g, b);
}

void UseFont(int family, int size) {
    if (family < 1 || family > 3) family = 1;
    if (size < 0 || size > 8) size = 0;
    platform::SetImageFont(framework::SizedFonts[(family - 1) * 10 + size]);
}

}  // namespace game
