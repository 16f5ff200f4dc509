// Replays of whole games played by the scripted player: each stored game leaves one, which plays
// back to the same record; a changed rule, a damaged file or another version is reported, never
// played as a silently different game; watching stores nothing.
#include "framework/replay.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/support/whole_program.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/replay_file.h"
#include "game/entities.h"
#include "game/game.h"
#include "platform/files.h"
#include "scores/score_file.h"

namespace fs = std::filesystem;
using namespace e2e_testing;

namespace {

class Replays : public WholeProgramTest {
  protected:
    // The replay files of the copied tree, oldest first.
    std::vector<fs::path> ReplayFiles() const {
        std::vector<fs::path> files;
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(FilesPath(framework::GameFolder() + "replays"), none))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }
    // Plays a replay as vantor-replay does, from the game folder, with the game connected.
    framework::ReplayOutcome Verify(const fs::path& file) {
        PrepareForPlayback();
        return framework::PlayReplay(file.string(), framework::ReplayMode::Verify);
    }
    std::vector<std::uint8_t> Bytes(const fs::path& file) const {
        std::vector<std::uint8_t> bytes;
        platform::ReadBinaryFile(file.string(), bytes, framework::MaxReplayBytes);
        return bytes;
    }
    void Write(const fs::path& file, const std::vector<std::uint8_t>& bytes) const {
        platform::WriteBinaryFile(file.string(), bytes);
    }
};

TEST_F(Replays, AStoredGameLeavesAReplayThatPlaysBackToTheSameRecord) {
    PlayAWholeGame("ACE");
    const std::vector<fs::path> files = ReplayFiles();
    ASSERT_EQ(files.size(), 1u);
    framework::ReplayHeader header;
    std::string why;
    ASSERT_TRUE(framework::ReadReplayHeader(files[0].string(), header, why)) << why;
    EXPECT_EQ(files[0].filename(), std::to_string(header.timestamp) + ".vrp");
    EXPECT_EQ(header.logic_version, game::GameLogicVersion);
    EXPECT_TRUE(header.player_name.ends_with("ACE"));
    EXPECT_GT(header.frame_count, 100u);
    EXPECT_LT(fs::file_size(files[0]), 100u * 1024);

    const framework::ReplayOutcome outcome = Verify(files[0]);
    EXPECT_EQ(outcome.kind, framework::ReplayOutcome::Match) << outcome.message << " " << outcome.detail;
    EXPECT_EQ(outcome.score, header.score);
    EXPECT_EQ(outcome.frames, header.frame_count);
}

// A rule changed after the recording (here: every popup frame after the 100th scores one point
// more) is caught at the first checkpoint after it, with the frame and the field.
TEST_F(Replays, AGameWhoseRulesChangedIsReportedAtItsFirstDifferingCheckpoint) {
    PlayAWholeGame("ACE");
    PrepareForPlayback();
    static int frames = 0;
    frames = 0;
    framework::Game.draw_score_popups = [] {
        if (++frames > 100) game::GameScore += 1;
    };
    const framework::ReplayOutcome outcome =
        framework::PlayReplay(ReplayFiles().at(0).string(), framework::ReplayMode::Verify);
    EXPECT_EQ(outcome.kind, framework::ReplayOutcome::Mismatch);
    EXPECT_EQ(outcome.frames, 120u);
    EXPECT_NE(outcome.detail.find("checkpoint at frame 120 differs: score"), std::string::npos)
        << outcome.detail;
}

}  // namespace
