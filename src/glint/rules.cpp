// Glint's rules: layouts, the ball's flight, bricks, capsules, power-ups, lives and badges.
#include "glint/rules.h"

#include <cmath>
#include <string>

#include "glint/world.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "scores/messages.h"
#include "scores/popups.h"

namespace glint {
namespace {

// One name and up to BrickRows row strings. A layout listing fewer rows leaves the rest null,
// which LayoutRow turns into an empty row.
struct Layout {
    const char* name;
    const char* rows[BrickRows];
};

// Each row is BrickColumns characters wide (a test checks them).
const Layout kLayouts[] = {
    {"Dawn",
     {"..............", "..rrrrrrrrrr..", "..oooooooooo..", "..yyyy**yyyy..", "..gggggggggg..",
      "..cccccccccc..", "..bbbb**bbbb.."}},
    {"Prism",
     {"......**......", ".....vvvv.....", "....pppppp....", "...bb2222bb...", "..cccc**cccc..",
      ".gg22222222gg.", "yyyyyy**yyyyyy", ".oo22222222oo.", "..rrrrrrrrrr.."}},
    {"Bastion",
     {"..3333333333..", ".#2222**2222#.", ".#rrrrrrrrrr#.", ".#oooooooooo#.", ".#yy******yy#.",
      ".#gggggggggg#.", ".####....####."}},
    {"Spiral",
     {"bbbbbbbbbbbbbb", "2............2", "2.pppppppppp.2", "2.p........p.2", "2.p.33**33.p.2",
      "2.p.3....3.p.2", "2.p.33##33.p.2", "2.p........p.2", "2.pppppppppp.2", "2............2",
      "##2222..2222##"}},
};
// In the rows, '.' is empty, '#' is steel and '*' a carrier. '2' and '3' are bricks of that many
// hits, and any other letter is a plain brick coloured by its place in kPalette. The count follows
// the table, so adding a layout needs nothing else here.
constexpr int kLayoutCount = sizeof(kLayouts) / sizeof(kLayouts[0]);

// A letter's position is its colour index into BrickColor's table, so 'r' is 0 and 'p' is 7.
// BuildLayout gives a letter not found here index 0.
constexpr char kPalette[] = "roygcbvp";
// Power durations in frames. Catching the same power again restarts its timer rather than adding
// to it.
constexpr int kWideFrames = 900, kSlowFrames = 600, kBlazeFrames = 420;
// A ball waits this long on the paddle before it launches itself.
constexpr int kServeWait = 300;
// For these frames StepPlay only counts down; then NextLayout builds the next field.
constexpr int kClearPause = 150;
constexpr float kCapsuleFall = 3.2f;

// Sparks in the brick's colour, flying out of the point of impact.
void Burst(float x, float y, int r, int g, int b, int count) {
    for (int i = 0; i < count; ++i) {
        Spark spark;
        spark.x = x;
        spark.y = y;
        // Horizontal spread is −6 to 6 and vertical −7 to 3, so most sparks start upward before
        // the gravity in StepSparks pulls them down.
        spark.gx = static_cast<float>(platform::Rnd(-6, 6));
        spark.gy = static_cast<float>(platform::Rnd(-7, 3));
        spark.r = r;
        spark.g = g;
        spark.b = b;
        spark.alp = static_cast<float>(platform::Rnd(0.7, 1));
        Sparks.push_front(spark);
    }
}

void Award(int n) {
    // Only a badge whose bit in GameBadges is still clear is passed on to AwardBadge.
    if (scores::GetBit(GameBadges, n) == 0) scores::AwardBadge(n);
}

void AddPoints(int points, float x, float y, int r, int g, int b) {
    GameScore += points;
    // Lightened toward white, so the number reads over the brick it came from.
    scores::AddScorePopup(points, x, y, (r + 510) / 3, (g + 510) / 3, (b + 510) / 3);
    if (GameScore >= 10000) Award(10);
}

// Keeps the ball's speed and never lets it fly too flat to come back.
void SetSpeed(Ball& ball, float speed) {
    float length = std::sqrt(ball.vx * ball.vx + ball.vy * ball.vy);
    // A ball with no speed is sent straight up instead of being divided by zero.
    if (length < 0.001f) {
        ball.vx = 0;
        ball.vy = -1;
        length = 1;
    }
    ball.vx = ball.vx / length * speed;
    ball.vy = ball.vy / length * speed;
    // Vertical speed is kept at 30% of the total or more, and vx takes the rest so the speed
    // holds. At speed 8 with vy 1, vy becomes 2.4 and vx about 7.63, each keeping its sign.
    const float least = speed * 0.3f;
    if (std::fabs(ball.vy) < least) {
        ball.vy = ball.vy < 0 ? -least : least;
        const float across = std::sqrt(speed * speed - least * least);
        ball.vx = ball.vx < 0 ? -across : across;
    }
}

bool Overlaps(const Ball& ball, const Brick& brick) {
    // The ball is treated as a square of half-side BallRadius against the brick's rectangle.
    // Touching edges do not count.
    const float x = BrickX(brick), y = BrickY(brick);
    return ball.x + BallRadius > x && ball.x - BallRadius < x + BrickW && ball.y + BallRadius > y &&
           ball.y - BallRadius < y + BrickH;
}

void DropCapsule(float x, float y, int kind) {
    Capsule capsule;
    capsule.x = x;
    capsule.y = y;
    capsule.kind = kind;
    Capsules.push_back(capsule);
}

int BreakPoints(const Brick& brick) {
    // Steel returns before BreakPoints is reached, so only carriers and plain bricks are scored
    // here. A three-hit brick is worth 150.
    if (brick.kind == CarrierBrick) return 80;
    return 50 * brick.max_hits;
}

// A hit on a brick; returns true when the brick is gone. Steel only rings.
bool HitBrick(Brick& brick, bool blaze) {
    const float cx = BrickX(brick) + BrickW / 2, cy = BrickY(brick) + BrickH / 2;
    // Every hit flashes the brick, steel included.
    brick.flash = 8;
    if (brick.kind == SteelBrick) {
        PlayEffect(SfxSteel, 1, 0.8f, (cx - 640) / 800);
        return false;
    }
    // Blaze empties a brick at once, whatever hits it has left.
    brick.hits = blaze ? 0 : brick.hits - 1;
    int r = 0, g = 0, b = 0;
    BrickColor(brick, r, g, b);
    if (brick.hits > 0) {
        // Pitch rises with the hits still left. The pan is centred at x 640.
        PlayEffect(SfxHit, 1 + 0.1f * static_cast<float>(brick.hits), 0.9f, (cx - 640) / 800);
        AddPoints(10, cx, cy, r, g, b);
        Burst(cx, cy, r, g, b, 6);
        return false;
    }
    // Chain counts the bricks broken since the ball last touched the paddle. It is raised before
    // scoring, so the first break counts as 1.
    Chain += 1;
    BricksBroken += 1;
    PlayEffect(SfxBreak, 0.9f + 0.05f * static_cast<float>(Chain < 8 ? Chain : 8), 1, (cx - 640) / 800);
    // Every five in the chain adds one more multiple: a chain of 1 to 4 pays once, 5 to 9 twice. A
    // three-hit brick at chain 5 gives 300.
    AddPoints(BreakPoints(brick) * (1 + Chain / 5), cx, cy, r, g, b);
    Burst(cx, cy, r, g, b, 20);
    // Carriers always drop a capsule of a random kind; other bricks drop one one time in fourteen.
    if (brick.kind == CarrierBrick) {
        DropCapsule(cx, cy, platform::Rand(0, PowerKinds - 1));
    } else if (platform::Rand(1, 14) == 1) {
        DropCapsule(cx, cy, platform::Rand(0, PowerKinds - 1));
    }
    if (BricksBroken >= 20) Award(1);
    if (Chain >= 8) Award(6);
    if (Chain > GameBest[3]) GameBest[3] = Chain;
    return true;
}

// Hits every brick the ball overlaps; true when any of them turns the ball back.
bool CollideBricks(Ball& ball) {
    bool bounce = false;
    // erase returns the next brick, so removing inside the loop keeps the iterator valid. A ball
    // over two bricks hits both in one step.
    for (auto it = Bricks.begin(); it != Bricks.end();) {
        if (!Overlaps(ball, *it)) {
            ++it;
            continue;
        }
        const bool blaze = BlazeFrames > 0;
        // Under blaze the ball passes through what it hits and turns back only on steel.
        if (!blaze || it->kind == SteelBrick) bounce = true;
        if (HitBrick(*it, blaze)) {
            it = Bricks.erase(it);
        } else {
            ++it;
        }
    }
    return bounce;
}

// The farther from the paddle's middle the ball lands, the wider it flies off.
void BounceOffPaddle(Ball& ball, float speed) {
    // offset runs from −1 at the paddle's far left to 1 at its far right, counting the ball's
    // radius. At 1, vx is 0.8 × speed and vy −0.6 × speed, so the speed holds and the ball always
    // leaves upward.
    float offset = (ball.x - PaddleX) / (PaddleW / 2 + BallRadius);
    if (offset < -1) offset = -1;
    if (offset > 1) offset = 1;
    ball.vx = speed * offset * 0.8f;
    ball.vy = -std::sqrt(speed * speed - ball.vx * ball.vx);
    // The ball is put on top of the paddle and is now rising, so the crossing test cannot take it
    // again.
    ball.y = PaddleY - BallRadius;
    RallyHits += 1;
    // Touching the paddle ends the chain and lengthens the rally, which BallSpeed turns into more
    // speed.
    Chain = 0;
    PlayEffect(SfxBounce, 0.9f + 0.2f * std::fabs(offset), 0.8f, (ball.x - 640) / 800);
    if (RallyHits >= 40) Award(5);
}

// One ball through one frame in small steps, each axis on its own so a corner turns it back
// the way it came. Returns false once the ball has left the field at the bottom.
bool StepBall(Ball& ball, float speed) {
    SetSpeed(ball, speed);
    // About four pixels per step: speed 9.5 gives 3 steps, and with BallSpeed's cap of 16 there
    // are at most 5.
    const int steps = static_cast<int>(speed / 4) + 1;
    for (int i = 0; i < steps; ++i) {
        // Read again every step: a bounce in the step before turned the ball.
        const float fx = ball.vx / static_cast<float>(steps), fy = ball.vy / static_cast<float>(steps);
        ball.x += fx;
        if (ball.x - BallRadius < FieldLeft || ball.x + BallRadius > FieldRight) {
            // Snaps to the wall on the ball's side of x 640.
            ball.x = ball.x < 640 ? FieldLeft + BallRadius : FieldRight - BallRadius;
            ball.vx = -ball.vx;
            PlayEffect(SfxBounce, 1.3f, 0.4f, (ball.x - 640) / 800);
        } else if (CollideBricks(ball)) {
            // A brick hit while moving across undoes that move and turns vx. The hit itself still
            // counts.
            ball.x -= fx;
            ball.vx = -ball.vx;
        }
        const float before = ball.y;
        ball.y += fy;
        if (ball.y - BallRadius < FieldTop) {
            ball.y = FieldTop + BallRadius;
            // fabs rather than negation, so the ball heads down even if it had already turned.
            ball.vy = std::fabs(ball.vy);
            PlayEffect(SfxBounce, 1.3f, 0.4f, (ball.x - 640) / 800);
        } else if (CollideBricks(ball)) {
            ball.y = before;
            ball.vy = -ball.vy;
        }
        // A ball bounces only if it is falling, its bottom reaches the paddle top, and that bottom
        // was no more than 8 below the paddle top before this step. A ball already past the paddle
        // keeps falling.
        const bool crossing = ball.vy > 0 && ball.y + BallRadius >= PaddleY && before + BallRadius <= PaddleY + 8;
        if (crossing && std::fabs(ball.x - PaddleX) <= PaddleW / 2 + BallRadius) BounceOffPaddle(ball, speed);
        // The ball is lost once its top is below y 960.
        if (ball.y - BallRadius > 960) return false;
    }
    return true;
}

// Each moving ball splits in three, the copies turned about 37 degrees either way.
void SplitBalls() {
    // Copies go into a side list first, so they are not split again in the same loop.
    std::list<Ball> added;
    for (const Ball& ball : Balls) {
        if (ball.stuck) continue;
        for (float turn : {0.6f, -0.6f}) {
            Ball copy = ball;
            // 0.8 and 0.6 are a cosine and a sine, so each copy is the ball rotated with its speed
            // unchanged.
            copy.vx = ball.vx * 0.8f - ball.vy * turn;
            copy.vy = ball.vx * turn + ball.vy * 0.8f;
            added.push_back(copy);
        }
    }
    for (const Ball& ball : added) {
        // Copies beyond MaxBalls are dropped.
        if (static_cast<int>(Balls.size()) < MaxBalls) Balls.push_back(ball);
    }
    if (Balls.size() >= 3) Award(3);
    if (Balls.size() >= 8) Award(4);
}

void ApplyPower(int kind) {
    switch (kind) {
        case PowerWide:
            WideFrames = kWideFrames;
            break;
        case PowerMulti:
            // Balls waiting on the paddle are freed first, because SplitBalls splits only moving
            // ones.
            for (Ball& ball : Balls) ball.stuck = false;
            SplitBalls();
            break;
        case PowerSlow:
            SlowFrames = kSlowFrames;
            break;
        case PowerLife:
            if (Lives < MaxLives) Lives += 1;
            break;
        // Any kind not listed above, PowerBlaze included, grants blaze.
        default:
            BlazeFrames = kBlazeFrames;
            break;
    }
}

void StepCapsules() {
    for (auto it = Capsules.begin(); it != Capsules.end();) {
        Capsule& capsule = *it;
        capsule.y += kCapsuleFall;
        // A capsule is caught when its 13-pixel half-height overlaps the paddle's band and its
        // centre lies within half the paddle plus its own 28-pixel half-width.
        const bool caught = capsule.y + 13 >= PaddleY && capsule.y - 13 <= PaddleY + PaddleH &&
                            std::fabs(capsule.x - PaddleX) <= PaddleW / 2 + 28;
        if (caught) {
            PlayEffect(SfxPowerUp, 1, 1, (capsule.x - 640) / 800);
            CapsulesCaught += 1;
            GameBest[4] = CapsulesCaught;
            if (CapsulesCaught >= 8) Award(7);
            AddPoints(100, capsule.x, capsule.y - 20, 255, 255, 255);
            Burst(capsule.x, capsule.y, 255, 255, 255, 12);
            ApplyPower(capsule.kind);
        }
        // Capsules leave when caught or once they fall below y 980.
        if (caught || capsule.y > 980) {
            it = Capsules.erase(it);
        } else {
            ++it;
        }
    }
}

void StepPaddle(int pointer_x) {
    const float wanted = WideFrames > 0 ? PaddleWideW : PaddleNormalW;
    // The width eases toward the wanted width by 5 pixels a frame and stops exactly on it.
    if (PaddleW < wanted) PaddleW = PaddleW + 5 > wanted ? wanted : PaddleW + 5;
    if (PaddleW > wanted) PaddleW = PaddleW - 5 < wanted ? wanted : PaddleW - 5;
    // The paddle covers half the remaining distance to the pointer each frame: 200 pixels away
    // becomes 100, then 50.
    PaddleX += (static_cast<float>(pointer_x) - PaddleX) * 0.5f;
    // The clamp comes after the width changes, so a widening paddle stays inside the field.
    const float low = FieldLeft + PaddleW / 2, high = FieldRight - PaddleW / 2;
    if (PaddleX < low) PaddleX = low;
    if (PaddleX > high) PaddleX = high;
}

void Launch(Ball& ball, float speed) {
    ball.stuck = false;
    // vx is a random tenth of speed from −0.4 to 0.4, and vy the upward remainder that keeps the
    // speed.
    ball.vx = speed * static_cast<float>(platform::Rand(-4, 4)) / 10;
    ball.vy = -std::sqrt(speed * speed - ball.vx * ball.vx);
    PlayEffect(SfxLaunch, 1, 0.9f, (ball.x - 640) / 800);
}

void LoseLife() {
    Lives -= 1;
    LivesLostThisLayout += 1;
    RallyHits = 0;
    Chain = 0;
    PlayEffect(SfxLifeLost, 1, 1, 0);
    // Ten bursts of four sparks along the bottom, from x 100 to 1180.
    for (int x = 100; x <= 1180; x += 120) Burst(static_cast<float>(x), 950, 255, 60, 90, 4);
    // With no lives left the game ends through EndReason 1, and no new ball is served.
    if (Lives <= 0) {
        Lives = 0;
        EndReason = 1;
        PlayEffect(SfxGameOver, 1, 1, 0);
        return;
    }
    Serve();
}

void ClearLayout() {
    ClearFrames = kClearPause;
    // Round is raised before the bonus, so the first clear pays 1000 and the second 2000.
    Round += 1;
    GameBest[2] = Round;
    PlayEffect(SfxLevelClear, 1, 1, 0);
    AddPoints(1000 * Round, 640, 520, 255, 240, 120);
    Award(2);
    if (LivesLostThisLayout == 0) Award(8);
    if (Round >= 4) Award(9);
    // Falling capsules are removed. The balls stay frozen while StepPlay waits out ClearFrames.
    Capsules.clear();
}

void NextLayout() {
    // After the last layout, play returns to the first, while Round and with it the speed keep
    // rising.
    LayoutIndex = (LayoutIndex + 1) % kLayoutCount;
    BuildLayout(LayoutIndex);
    LivesLostThisLayout = 0;
    BannerFrames = 120;
    Serve();
}

void CountDown(int& frames) {
    // Stops at zero, so a timer never goes negative.
    frames -= frames > 0 ? 1 : 0;
}

}  // namespace

void BrickColor(const Brick& brick, int& r, int& g, int& b) {
    // The first eight follow kPalette's order. Entries 8 and 9 colour the two-hit and three-hit
    // bricks set in BuildLayout, and any other value falls back to the first.
    static const int kColors[10][3] = {{255, 70, 90},  {255, 150, 50}, {255, 225, 60}, {90, 235, 110},
                                       {60, 220, 255}, {80, 130, 255}, {170, 100, 255}, {255, 100, 200},
                                       {205, 215, 230}, {255, 200, 70}};
    const int* c = kColors[brick.color < 0 || brick.color > 9 ? 0 : brick.color];
    r = c[0];
    g = c[1];
    b = c[2];
}

int LayoutCount() {
    return kLayoutCount;
}

std::string LayoutName(int index) {
    // The double modulo wraps any index, negative ones included, so −1 names the last layout.
    return kLayouts[(index % kLayoutCount + kLayoutCount) % kLayoutCount].name;
}

std::string LayoutRow(int index, int row) {
    if (index < 0 || index >= kLayoutCount || row < 0 || row >= BrickRows) return "";
    const char* text = kLayouts[index].rows[row];
    return text ? text : "";
}

void BuildLayout(int index) {
    Bricks.clear();
    for (int row = 0; row < BrickRows; ++row) {
        const std::string text = LayoutRow(index, row);
        // Rows shorter than BrickColumns stop early, and characters past it are ignored.
        for (int column = 0; column < BrickColumns && column < static_cast<int>(text.size()); ++column) {
            const char c = text[static_cast<std::size_t>(column)];
            if (c == '.') continue;
            Brick brick;
            brick.column = column;
            brick.row = row;
            if (c == '#') {
                brick.kind = SteelBrick;
            } else if (c == '*') {
                brick.kind = CarrierBrick;
            } else if (c == '2' || c == '3') {
                brick.hits = brick.max_hits = c - '0';
                brick.color = c == '2' ? 8 : 9;
            } else {
                const std::string palette = kPalette;
                const std::size_t at = palette.find(c);
                brick.color = at == std::string::npos ? 0 : static_cast<int>(at);
            }
            Bricks.push_back(brick);
        }
    }
}

int BreakableLeft() {
    int count = 0;
    // Steel does not count, so a layout is clear while its steel still stands.
    for (const Brick& brick : Bricks) count += brick.kind == SteelBrick ? 0 : 1;
    return count;
}

float BrickX(const Brick& brick) {
    return BricksLeft + static_cast<float>(brick.column) * BrickW;
}

float BrickY(const Brick& brick) {
    return BricksTop + static_cast<float>(brick.row) * BrickH;
}

float BallSpeed(int mode, int round, int rally_hits, bool slowed) {
    static const float kBase[3] = {6.5f, 8.0f, 9.5f};
    // The base comes from the mode, with Normal's for unknown modes, plus 0.6 per round. The rally
    // adds 0.04 per paddle hit up to 2, the total stops at 16, and slow takes 70% of it. Normal,
    // round 2 and 30 hits give 8 + 1.2 + 1.2 = 10.4, or 7.28 slowed.
    float speed = kBase[mode < 0 || mode > 2 ? 1 : mode] + 0.6f * static_cast<float>(round);
    const float rally = 0.04f * static_cast<float>(rally_hits);
    speed += rally > 2 ? 2 : rally;
    if (speed > 16) speed = 16;
    return slowed ? speed * 0.7f : speed;
}

void StartGame(int layout) {
    ClearWorld();
    // Seeded from the clock, so the random draws differ from game to game.
    platform::SeedRnd(platform::MilliSecs());
    Lives = StartLives;
    // Wraps the chosen layout the same way LayoutName does.
    LayoutIndex = (layout % kLayoutCount + kLayoutCount) % kLayoutCount;
    BuildLayout(LayoutIndex);
    PaddleX = 640;
    PaddleW = PaddleNormalW;
    BannerFrames = 120;
    Serve();
}

void Serve() {
    // A serve clears balls, capsules and every power timer, then puts one ball on the middle of
    // the paddle.
    Balls.clear();
    Capsules.clear();
    WideFrames = SlowFrames = BlazeFrames = 0;
    Ball ball;
    ball.stuck = true;
    ball.stuck_offset = 0;
    ball.x = PaddleX;
    ball.y = PaddleY - BallRadius;
    Balls.push_back(ball);
    // ServeFrames restarts, so the ball launches itself kServeWait frames later unless a press
    // comes first.
    ServeFrames = 0;
}

void StepPlay(int pointer_x, bool launch, int mode) {
    FrameCount += 1;
    // Flashes and the banner count down even during the clear pause.
    for (Brick& brick : Bricks) CountDown(brick.flash);
    CountDown(BannerFrames);
    if (ClearFrames > 0) {
        if (--ClearFrames == 0) NextLayout();
        return;
    }
    StepPaddle(pointer_x);
    CountDown(WideFrames);
    CountDown(SlowFrames);
    CountDown(BlazeFrames);
    // One speed serves every ball this frame.
    const float speed = BallSpeed(mode, Round, RallyHits, SlowFrames > 0);
    ServeFrames += 1;
    for (auto it = Balls.begin(); it != Balls.end();) {
        Ball& ball = *it;
        if (ball.stuck) {
            ball.x = PaddleX + ball.stuck_offset;
            ball.y = PaddleY - BallRadius;
            // A press launches every ball waiting on the paddle at once.
            if (launch || ServeFrames >= kServeWait) Launch(ball, speed);
            ++it;
            continue;
        }
        // Blaze leaves one orange spark behind each moving ball every frame.
        if (BlazeFrames > 0) Burst(ball.x, ball.y, 255, 140, 40, 1);
        if (StepBall(ball, speed)) {
            ++it;
        } else {
            it = Balls.erase(it);
        }
    }
    StepCapsules();
    // Losing the last ball ends the frame, so the layout is not checked for clearing in the same
    // frame.
    if (Balls.empty()) {
        LoseLife();
        return;
    }
    // This runs once per clear, because later frames return early while ClearFrames is above 0.
    if (BreakableLeft() == 0) ClearLayout();
}

void StepSparks() {
    for (auto it = Sparks.begin(); it != Sparks.end();) {
        Spark& spark = *it;
        spark.x += spark.gx;
        spark.y += spark.gy;
        // Gravity adds 0.25 each frame and drag keeps 97% of gx. Alpha falls by 0.022, so a spark
        // starting at 0.7 to 1 lasts about 32 to 45 frames.
        spark.gy += 0.25f;
        spark.gx *= 0.97f;
        spark.alp -= 0.022f;
        if (spark.alp < 0) {
            it = Sparks.erase(it);
        } else {
            ++it;
        }
    }
}

const char* BadgeName(int n) {
    // Entry 0 is unused, so badge numbers index the table directly from 1.
    static const char* const kNames[BadgeCount + 1] = {
        "",          "Bright Start", "Clean Sweep",  "Hat Trick",  "Juggler",     "Long Rally",
        "Chain Reaction", "Collector", "Untouchable", "Grand Tour", "Ten Thousand"};
    return n >= 1 && n <= BadgeCount ? kNames[n] : "";
}

}  // namespace glint
