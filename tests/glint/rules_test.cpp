// Glint's rules frame by frame, without a display: the layouts, the ball against the paddle,
// walls and bricks, lives, capsules and power-ups, and a cleared layout leading to the next.
#include "glint/rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "glint/world.h"
#include "platform/headless/headless.h"
#include "scores/messages.h"
#include "scores/popups.h"

using namespace glint;

namespace {

// Each rules case runs on the headless back-ends with messages reset, GameBadges connected to the
// score messages, a fresh game state and StartGame(0), which serves a ball stuck to the paddle.
class GlintRules : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::headless::UseHeadlessBackends(1000);
        scores::ResetMessages();
        scores::ConnectBadges(&GameBadges, nullptr);
        CreateGameState();
        StartGame(0);
    }
    // A moving ball at (x, y) with velocity (vx, vy); the only ball in play.
    Ball& OnlyBall(float x, float y, float vx, float vy) {
        // Clearing first makes this ball the only one; the returned reference holds only until
        // Balls changes again.
        Balls.clear();
        Ball ball;
        ball.x = x;
        ball.y = y;
        ball.vx = vx;
        ball.vy = vy;
        Balls.push_back(ball);
        return Balls.front();
    }
    // A brick in the far top-right corner, out of the ball's way, so the layout is not cleared.
    static Brick Far() {
        Brick brick;
        // Only the column is set; the row and kind keep Brick's defaults.
        brick.column = BrickColumns - 1;
        return brick;
    }
    void Frames(int n, int pointer_x = 640, int mode = 0) {
        // The loop stops once EndReason is non-zero, so a caller may ask for more frames than the
        // game lasts, as the 5000 frames below do.
        for (int i = 0; i < n && EndReason == 0; ++i) StepPlay(pointer_x, false, mode);
    }
};

// Empty rows are skipped; every other row must be exactly BrickColumns characters from the brick
// letters, and each built layout must leave more than 30 breakable bricks.
TEST_F(GlintRules, EveryLayoutIsFourteenColumnsOfKnownBricksWithSomethingToBreak) {
    ASSERT_EQ(LayoutCount(), 4);
    for (int layout = 0; layout < LayoutCount(); ++layout) {
        EXPECT_FALSE(LayoutName(layout).empty());
        for (int row = 0; row < BrickRows; ++row) {
            const std::string text = LayoutRow(layout, row);
            if (text.empty()) continue;
            EXPECT_EQ(text.size(), static_cast<std::size_t>(BrickColumns)) << LayoutName(layout) << " row " << row;
            EXPECT_EQ(text.find_first_not_of(".roygcbvp23#*"), std::string::npos) << text;
        }
        BuildLayout(layout);
        EXPECT_GT(BreakableLeft(), 30) << LayoutName(layout);
    }
    // "Bastion": steel walls, gold and silver bricks, capsule carriers.
    BuildLayout(2);
    int steel = 0, carriers = 0, gold = 0;
    for (const Brick& brick : Bricks) {
        steel += brick.kind == SteelBrick;
        carriers += brick.kind == CarrierBrick;
        gold += brick.max_hits == 3;
    }
    EXPECT_EQ(steel, 18);
    EXPECT_EQ(carriers, 8);
    EXPECT_EQ(gold, 10);
    // BreakableLeft counts every brick except steel, so Bastion gives Bricks.size() − 18.
    EXPECT_EQ(BreakableLeft(), static_cast<int>(Bricks.size()) - 18);
    // Names wrap: layout 4 of 4 has the name of layout 0.
    EXPECT_EQ(LayoutName(LayoutCount()), LayoutName(0)) << "names wrap round";
}

// A stuck ball sits at PaddleX, 30 frames of pointer at 900 ease the paddle past 880, and a click
// passed to StepPlay launches the ball upward.
TEST_F(GlintRules, TheServedBallRidesThePaddleUntilAClickOrTheWaitLaunchesIt) {
    ASSERT_EQ(Balls.size(), 1u);
    EXPECT_TRUE(Balls.front().stuck);
    Frames(30, 900);
    EXPECT_TRUE(Balls.front().stuck);
    EXPECT_NEAR(Balls.front().x, PaddleX, 0.001f);
    EXPECT_GT(PaddleX, 880) << "the paddle eases to the pointer";
    StepPlay(900, true, 0);
    EXPECT_FALSE(Balls.front().stuck);
    EXPECT_LT(Balls.front().vy, 0);

    // After Serve the ball stays stuck for 298 frames and is launched within 2 more, a 300-frame
    // wait.
    Serve();
    Frames(298);
    EXPECT_TRUE(Balls.front().stuck);
    Frames(2);
    EXPECT_FALSE(Balls.front().stuck) << "launched by itself after five seconds";
    // The paddle never leaves the field, however far the pointer goes.
    Frames(20, -500);
    // With the pointer at -500, PaddleX clamps to FieldLeft plus half the paddle width.
    EXPECT_FLOAT_EQ(PaddleX, FieldLeft + PaddleW / 2);
}

TEST_F(GlintRules, ThePaddleSendsTheBallUpWiderTheFartherFromItsMiddleItLands) {
    Bricks = {Far()};
    PaddleX = 640;
    // Starting 20 above the paddle and falling 6 per frame, the ball meets it within 3 frames; a
    // hit dead centre leaves vx at 0 and counts one rally hit.
    Ball& middle = OnlyBall(640, PaddleY - 20, 0, 6);
    Frames(3, 640);
    EXPECT_LT(middle.vy, 0);
    EXPECT_NEAR(middle.vx, 0, 0.001f);
    EXPECT_EQ(RallyHits, 1);

    Ball& edge = OnlyBall(640 + 70, PaddleY - 20, 0, 6);
    Frames(3, 640);
    EXPECT_LT(edge.vy, 0);
    EXPECT_GT(edge.vx, 3);
    // Its speed is the mode's: Relaxed 6.5 plus a little for the rally so far.
    EXPECT_NEAR(std::sqrt(edge.vx * edge.vx + edge.vy * edge.vy), BallSpeed(0, 0, RallyHits, false), 0.01f);
    // BallSpeed rises with mode and round and drops when its last argument is true.
    EXPECT_LT(BallSpeed(0, 0, 0, false), BallSpeed(1, 0, 0, false));
    EXPECT_LT(BallSpeed(1, 0, 0, false), BallSpeed(2, 0, 0, false));
    EXPECT_LT(BallSpeed(1, 0, 0, false), BallSpeed(1, 1, 0, false)) << "each round is faster";
    EXPECT_LT(BallSpeed(1, 0, 0, true), BallSpeed(1, 0, 0, false));

    // Walls and the ceiling turn it back.
    Ball& side = OnlyBall(FieldRight - 12, 600, 6, -3);
    Frames(2, 200);
    EXPECT_LT(side.vx, 0);
    Ball& top = OnlyBall(120, FieldTop + 12, 2, -6);
    Frames(2, 200);
    EXPECT_GT(top.vy, 0);
}

TEST_F(GlintRules, BricksTakeTheirHitsSteelNeverBreaksAndCarriersDropACapsule) {
    Bricks = {Far()};
    Brick gold;
    gold.row = 4;
    gold.column = 6;
    gold.hits = gold.max_hits = 3;
    Bricks.push_back(gold);
    // The ball starts BallRadius + 3 below the brick's lower edge, so moving up 6 per frame it
    // reaches the brick within the two frames stepped.
    const float below = BrickY(gold) + BrickH + BallRadius + 3;
    const float cx = BrickX(gold) + BrickW / 2;
    // Each of the three balls takes one hit: 10 points each for the first two, which bounce the
    // ball back, and 150 for the break, with one popup per award.
    for (int hit = 1; hit <= 3; ++hit) {
        OnlyBall(cx, below, 0, -6);
        Frames(2);
        if (hit < 3) {
            ASSERT_EQ(Bricks.size(), 2u);
            EXPECT_EQ(Bricks.back().hits, 3 - hit);
            EXPECT_GT(Balls.front().vy, 0) << "the ball turns back";
        }
    }
    EXPECT_EQ(Bricks.size(), 1u);
    EXPECT_EQ(GameScore, 10 + 10 + 150);
    EXPECT_EQ(scores::ScorePopups.size(), 3u) << "every award shows its points";
    EXPECT_FALSE(Sparks.empty());

    Brick steel;
    steel.row = 4;
    steel.column = 6;
    steel.kind = SteelBrick;
    Brick carrier = steel;
    carrier.kind = CarrierBrick;
    carrier.column = 2;
    Bricks = {steel, carrier, Far()};
    // Five hits on the steel brick (same place as the gold one) leave all three bricks; one hit
    // breaks the carrier at column 2 and drops one capsule.
    for (int i = 0; i < 5; ++i) {
        OnlyBall(cx, below, 0, -6);
        Frames(2);
    }
    EXPECT_EQ(Bricks.size(), 3u);
    OnlyBall(BrickX(carrier) + BrickW / 2, below, 0, -6);
    Frames(2);
    EXPECT_EQ(Bricks.size(), 2u);
    EXPECT_EQ(Capsules.size(), 1u);
}

TEST_F(GlintRules, CaughtCapsulesGiveTheirPowersAndMissedBallsCostLivesUntilTheGameEnds) {
    // The capsule is placed on the paddle, so one StepPlay at the paddle's position catches it.
    const auto catch_power = [&](int kind) {
        Capsule capsule;
        capsule.x = PaddleX;
        capsule.y = PaddleY - 14;
        capsule.kind = kind;
        Capsules.push_back(capsule);
        StepPlay(static_cast<int>(PaddleX), false, 0);
    };
    Bricks = {Far()};
    OnlyBall(640, 650, 3, -5);
    // Each multi-ball catch triples the balls, 1 to 3 to 9, and the third stops at MaxBalls,
    // setting badges 3 and 4.
    catch_power(PowerMulti);
    EXPECT_EQ(Balls.size(), 3u);
    catch_power(PowerMulti);
    EXPECT_EQ(Balls.size(), 9u);
    catch_power(PowerMulti);
    EXPECT_EQ(Balls.size(), static_cast<std::size_t>(MaxBalls));
    EXPECT_EQ(scores::GetBit(GameBadges, 3), 1) << "Hat Trick";
    EXPECT_EQ(scores::GetBit(GameBadges, 4), 1) << "Juggler";
    catch_power(PowerWide);
    // The paddle eases to its wide width, so 30 frames are stepped before PaddleW reaches
    // PaddleWideW.
    Frames(30, static_cast<int>(PaddleX));
    EXPECT_FLOAT_EQ(PaddleW, PaddleWideW);
    catch_power(PowerSlow);
    EXPECT_GT(SlowFrames, 0);
    const int lives = Lives;
    catch_power(PowerLife);
    EXPECT_EQ(Lives, lives + 1);
    EXPECT_EQ(CapsulesCaught, 6);
    EXPECT_EQ(GameScore, 600);

    // Every ball falls past the paddle: one life goes, the power-ups end, a new ball waits.
    for (Ball& ball : Balls) {
        ball.x = 100;
        ball.y = 975;
        ball.vx = 0;
        ball.vy = 6;
    }
    Frames(3, 1100);
    EXPECT_EQ(Lives, lives);
    ASSERT_EQ(Balls.size(), 1u);
    EXPECT_TRUE(Balls.front().stuck);
    EXPECT_EQ(WideFrames, 0);
    EXPECT_EQ(SlowFrames, 0);
    // The ball launches itself and is missed again and again until no life is left.
    Frames(5000, 1200);
    EXPECT_EQ(Lives, 0);
    EXPECT_EQ(EndReason, 1);
}

// Breaking the last brick scores 50 plus a 1000 clear bonus, raises Round to 1 and starts
// ClearFrames; within 200 frames the next layout (78 breakable bricks) is built with a stuck ball.
TEST_F(GlintRules, AClearedLayoutPausesScoresAndLeadsToTheNextFasterOne) {
    Bricks.clear();
    Brick last;
    last.row = 5;
    last.column = 7;
    Bricks.push_back(last);
    OnlyBall(BrickX(last) + BrickW / 2, BrickY(last) + BrickH + BallRadius + 3, 0, -6);
    Frames(2);
    EXPECT_GT(ClearFrames, 0);
    EXPECT_EQ(Round, 1);
    EXPECT_EQ(GameScore, 50 + 1000);
    EXPECT_EQ(scores::GetBit(GameBadges, 2), 1) << "Clean Sweep";
    EXPECT_EQ(scores::GetBit(GameBadges, 8), 1) << "Untouchable: no life lost";
    Frames(200);
    EXPECT_EQ(ClearFrames, 0);
    EXPECT_EQ(LayoutIndex, 1);
    EXPECT_EQ(BreakableLeft(), 78);
    ASSERT_EQ(Balls.size(), 1u);
    EXPECT_TRUE(Balls.front().stuck);
    // After the last layout comes the first again.
    LayoutIndex = LayoutCount() - 1;
    Bricks = {last};
    OnlyBall(BrickX(last) + BrickW / 2, BrickY(last) + BrickH + BallRadius + 3, 0, -6);
    Frames(200);
    EXPECT_EQ(LayoutIndex, 0);
    EXPECT_EQ(Round, 2);
}

}  // namespace
