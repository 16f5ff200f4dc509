// Glint's world state and its pictures and music.
#include "glint/world.h"

#include "scores/popups.h"

namespace glint {

// The four lists are owned here and declared extern in world.h; ClearWorld empties all of them but
// leaves the asset handles alone.
std::list<Ball> Balls;
std::list<Brick> Bricks;
std::list<Capsule> Capsules;
std::list<Spark> Sparks;

// 640 is half the 1280-unit virtual width, so the paddle starts centred; ClearWorld puts back
// these same starting values.
float PaddleX = 640, PaddleW = PaddleNormalW;
int Lives = 0, GameScore = 0, GameBadges = 0, GameBest[31] = {};
int LayoutIndex = 0, Round = 0;
int WideFrames = 0, SlowFrames = 0, BlazeFrames = 0;
int ServeFrames = 0, ClearFrames = 0, BannerFrames = 0, BricksBroken = 0;
int RallyHits = 0, Chain = 0, CapsulesCaught = 0, LivesLostThisLayout = 0;
int EndReason = 0, FrameCount = 0;
bool MouseWasDown = false;

platform::Image ImgBackdrop, ImgBrick, ImgSteel, ImgBrickGlow, ImgBall, ImgGlow, ImgPaddle, ImgCapsule, ImgSpark;
platform::Sound GameMusic;

void ClearWorld() {
    Balls.clear();
    Bricks.clear();
    Capsules.clear();
    Sparks.clear();
    PaddleX = 640;
    PaddleW = PaddleNormalW;
    Lives = GameScore = GameBadges = 0;
    // A plain array can't be assigned in one statement, so each of the 31 slots is zeroed in turn.
    for (int& best : GameBest) best = 0;
    LayoutIndex = Round = 0;
    WideFrames = SlowFrames = BlazeFrames = 0;
    ServeFrames = ClearFrames = BannerFrames = BricksBroken = 0;
    RallyHits = Chain = CapsulesCaught = LivesLostThisLayout = 0;
    EndReason = FrameCount = 0;
    MouseWasDown = false;
}

// ClearWorld alone leaves the score popups and the effect pool as they were, so start-up clears
// those two here as well.
void CreateGameState() {
    ClearWorld();
    scores::ScorePopups.clear();
    music::ResetEffects();
}

// Runs on every display setup, and each call replaces every handle with a freshly loaded one.
void LoadGameAssets() {
    // Filtered, not masked: the pictures carry their own alpha.
    const int flags = platform::FilteredImage;
    ImgBackdrop = platform::LoadImage("backdrop.png", flags);
    ImgBrick = platform::LoadImage("brick.png", flags);
    ImgSteel = platform::LoadImage("steel.png", flags);
    ImgBrickGlow = platform::LoadImage("brickglow.png", flags);
    ImgBall = platform::LoadImage("ball.png", flags);
    ImgGlow = platform::LoadImage("glow.png", flags);
    ImgPaddle = platform::LoadImage("paddle.png", flags);
    ImgCapsule = platform::LoadImage("capsule.png", flags);
    ImgSpark = platform::LoadImage("spark.png", flags);
    GameMusic = platform::LoadSound("Glimmer.ogg", 0);
}

}  // namespace glint
