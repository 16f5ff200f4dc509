// Glint as a whole program on the headless back-ends: a level and a mode chosen on the title
// screen, a game steered with the mouse to its end, badges, name entry, the record in the
// category of the chosen level, the pointer drawn over the game, and the game's replay.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/support/whole_program.h"
#include "framework/display_setup.h"
#include "framework/game_info.h"
#include "framework/replay.h"
#include "glint/game.h"
#include "glint/world.h"
#include "platform/headless/recorder.h"
#include "platform/headless/script_input.h"
#include "scores/messages.h"
#include "scores/score_file.h"

namespace fs = std::filesystem;
using namespace e2e_testing;
using namespace platform::headless;

namespace {

constexpr int kKeyRight = 39, kKeyDown = 40, kKeyZ = 90;
// Frames in which the scripted player keeps the paddle under the ball; afterwards it lets every
// ball fall until the game is over.
constexpr int kTrackFrames = 6000;

// The pointer at a virtual position (the 800 x 600 window shows the 1280 x 960 virtual screen).
void PointAt(float x, float y) {
    MovePointer(static_cast<int>(x * 5 / 8), static_cast<int>(y * 5 / 8));
}

struct Seen {
    bool pointer_drawn = false;
    int most_balls = 0, first_bricks = 0, least_bricks = 1000;
    int badges_in_game = 0;
};
Seen seen;

// Whether the last presented frame drew the framework's pointer icon near the pointer.
bool PointerIconNear(float x, float y) {
    if (!framework::IconsFiltered) return false;
    for (const RecordedQuad& quad : LastFrameQuads()) {
        if (quad.texture != framework::IconsFiltered->texture) continue;
        const float left = std::min({quad.corners[0].x, quad.corners[1].x, quad.corners[2].x, quad.corners[3].x});
        const float top = std::min({quad.corners[0].y, quad.corners[1].y, quad.corners[2].y, quad.corners[3].y});
        if (left > x - 8 && left < x + 40 && top > y - 8 && top < y + 40) return true;
    }
    return false;
}

// Title: Right picks the second level, Down the second mode, Z starts. In the game: the start
// key goes, a click launches, the paddle follows the first ball (a little off centre, so the
// ball leaves at changing angles) for kTrackFrames, then stays far from it.
class GlintGame : public WholeProgramTest {
  protected:
    void SetUp() override {
        WholeProgramTest::SetUp();
        seen = Seen{};
        title_script_ = [](int frame) {
            if (frame == 10) PressKey(kKeyRight);
            if (frame == 14) ReleaseKey(kKeyRight);
            if (frame == 18) PressKey(kKeyDown);
            if (frame == 22) ReleaseKey(kKeyDown);
            if (frame == 40) PressKey(kKeyZ);
        };
        game_script_ = [](int frame) {
            if (frame == 2) ReleaseKey(kKeyZ);
            if (frame == 30) PressButton(1);
            if (frame == 34) ReleaseButton(1);
            if (frame == 1) seen.first_bricks = static_cast<int>(glint::Bricks.size());
            seen.least_bricks = std::min(seen.least_bricks, static_cast<int>(glint::Bricks.size()));
            seen.most_balls = std::max(seen.most_balls, static_cast<int>(glint::Balls.size()));
            seen.badges_in_game = glint::GameBadges;
            // The frame after the pointer moved draws it there (the last presented frame is seen).
            if (frame == 199) PointAt(300, 700);
            if (frame == 201) seen.pointer_drawn = PointerIconNear(300, 700);
            if ((frame >= 199 && frame <= 201) || glint::Balls.empty()) return;
            const glint::Ball& ball = glint::Balls.front();
            const float aim = static_cast<float>((frame / 150) % 5 - 2) * 22;
            if (frame < kTrackFrames) PointAt(ball.x + aim, 800);
            if (frame >= kTrackFrames) PointAt(ball.x < 640 ? 1200 : 80, 800);
        };
    }

    scores::Scores StoredRecord() {
        const fs::path before = fs::current_path();
        fs::current_path(FilesPath(framework::GameFolder()));
        scores::ResetScores();
        scores::LoadScores();
        fs::current_path(before);
        return scores::ScoreList.empty() ? scores::Scores{} : scores::ScoreList.front();
    }
};

TEST_F(GlintGame, ALevelChosenOnTheTitleScreenIsPlayedWithTheMouseToARecordInItsCategory) {
    ASSERT_FALSE(AssetFiles().empty()) << "build the data tree first";
    const RunReport report = RunProgram(CloseAt::Never, "ACE");
    ExpectWholeRun(report, LogLines(), StoredNames(), "ACE");
    EXPECT_EQ(framework::Identity().title, "Glint");
    EXPECT_EQ(framework::GameFolder(), "043/");
    EXPECT_TRUE(HasLine(LogLines(), "Week #43"));

    // The second layout ("Prism") was built, and the tracked paddle broke bricks off it.
    EXPECT_EQ(seen.first_bricks, 78);
    EXPECT_LT(seen.least_bricks, seen.first_bricks - 20);
    EXPECT_TRUE(seen.pointer_drawn) << "no pointer icon drawn over the game";

    const scores::Scores record = StoredRecord();
    EXPECT_TRUE(EndsWith(record.Name, "ACE"));
    EXPECT_EQ(record.Level, 1);
    EXPECT_EQ(record.GameMode, 1);
    EXPECT_EQ(record.GameFlags, 0);
    EXPECT_EQ(record.Quit, 0);
    EXPECT_GT(record.Score, 500);
    EXPECT_GT(record.Best[1], 20) << "bricks broken";
    // Twenty bricks give "Bright Start"; what the game awarded is what the record holds, and
    // each award was announced.
    EXPECT_EQ(scores::GetBit(record.Badges, 1), 1);
    EXPECT_EQ(record.Badges, seen.badges_in_game);
}

// The stored game's replay plays back through the real play loop to the same record.
TEST_F(GlintGame, TheStoredGameLeavesAReplayThatPlaysBackToTheSameScore) {
    const RunReport report = RunProgram(CloseAt::Never, "ACE");
    ASSERT_TRUE(report.game_finished);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(FilesPath(framework::GameFolder() + "replays")))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    framework::ReplayHeader header;
    std::string why;
    ASSERT_TRUE(framework::ReadReplayHeader(files[0].string(), header, why)) << why;
    EXPECT_EQ(header.logic_version, glint::GameLogicVersion);
    EXPECT_EQ(header.level, 1);
    PrepareForPlayback();
    const framework::ReplayOutcome outcome = framework::PlayReplay(files[0].string(), framework::ReplayMode::Verify);
    EXPECT_EQ(outcome.kind, framework::ReplayOutcome::Match) << outcome.message << " " << outcome.detail;
    EXPECT_EQ(outcome.score, header.score);
}

}  // namespace
