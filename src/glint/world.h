// Glint's world: the records of a game in progress (balls, bricks, falling capsules, sparks),
// the process-wide lists and values that hold them, the playfield's measures and the image and
// music handles.
#pragma once

#include <list>

#include "music/effects.h"
#include "platform/audio.h"
#include "platform/draw.h"

namespace glint {

// ---- The playfield, in virtual units (1280 x 960) ----------------------------------------------

inline constexpr float FieldLeft = 40, FieldRight = 1240, FieldTop = 96;
inline constexpr int BrickColumns = 14, BrickRows = 12;
inline constexpr float BrickW = 80, BrickH = 34;
inline constexpr float BricksLeft = 80, BricksTop = 150;
inline constexpr float PaddleY = 880, PaddleH = 24;
inline constexpr float PaddleNormalW = 150, PaddleWideW = 230;
inline constexpr float BallRadius = 10;
inline constexpr int MaxBalls = 12, MaxLives = 9, StartLives = 3;

// ---- Records -----------------------------------------------------------------------------------

struct Ball {
    float x = 0, y = 0;    // centre
    float vx = 0, vy = 0;  // pixels per frame; their length is the ball's speed
    bool stuck = false;    // rides on the paddle until launched
    float stuck_offset = 0;
};

// Brick kinds: hit points 1 to 3 for plain bricks, steel never breaks, a carrier always
// drops a capsule.
enum BrickKind { PlainBrick = 0, SteelBrick = 1, CarrierBrick = 2 };

struct Brick {
    int column = 0, row = 0;
    int kind = PlainBrick;
    int hits = 1;     // hits left
    int max_hits = 1;
    int color = 0;    // palette index 0..7
    int flash = 0;    // frames of the white flash after a hit
};

// Power-ups, carried by falling capsules.
enum PowerKind { PowerWide = 0, PowerMulti = 1, PowerSlow = 2, PowerLife = 3, PowerBlaze = 4, PowerKinds = 5 };

struct Capsule {
    float x = 0, y = 0;  // centre
    int kind = PowerWide;
};

struct Spark {
    float x = 0, y = 0, gx = 0, gy = 0;
    int r = 255, g = 255, b = 255;
    float alp = 1;
};

// ---- World lists and values (StartGame sets them at the start of every game) -------------------

extern std::list<Ball> Balls;
extern std::list<Brick> Bricks;
extern std::list<Capsule> Capsules;
extern std::list<Spark> Sparks;

extern float PaddleX;         // centre of the paddle
extern float PaddleW;         // its width now (grows and shrinks toward the wanted width)
extern int Lives;
extern int GameScore;
extern int GameBadges;
extern int GameBest[31];
extern int LayoutIndex;       // the layout in play, 0 .. LayoutCount() - 1
extern int Round;             // layouts cleared in this game
extern int WideFrames, SlowFrames, BlazeFrames;  // power-ups still running
extern int ServeFrames;       // frames the ball has waited on the paddle
extern int ClearFrames;       // > 0 while the "Level Clear" pause runs
extern int BannerFrames;      // > 0 while the layout's name shows at its start
extern int BricksBroken;      // in this game
extern int RallyHits;         // paddle hits since the last ball was lost
extern int Chain;             // bricks broken since the ball last touched the paddle
extern int CapsulesCaught;
extern int LivesLostThisLayout;
extern int EndReason;         // 0 playing, 1 out of lives, 99 quit from the pause menu
extern int FrameCount;        // frames of the game so far
extern bool MouseWasDown;     // the left button, last frame

// The effect pool and the music channel are the framework's.
using music::PlayEffect;

// Images and the music sample; empty handles when their files are missing.
extern platform::Image ImgBackdrop, ImgBrick, ImgSteel, ImgBrickGlow, ImgBall, ImgGlow, ImgPaddle,
    ImgCapsule, ImgSpark;
extern platform::Sound GameMusic;

// Sound effects (SoundEffects numbers, Files/043/<n>.wav).
enum Effect {
    SfxBounce = 1, SfxHit = 2, SfxBreak = 3, SfxPowerUp = 4, SfxLifeLost = 5, SfxLevelClear = 6,
    SfxSteel = 7, SfxLaunch = 8, SfxGameOver = 9
};

// Empties the lists and zeroes every value above; asset handles are left alone.
void ClearWorld();
// Start-up state: ClearWorld, the score popups emptied, the effect pool at its first slot.
void CreateGameState();
// Loads the game's pictures and music from the game folder (every display setup).
void LoadGameAssets();

}  // namespace glint
