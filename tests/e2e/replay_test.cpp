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
#include "platform/headless/script_input.h"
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

bool AnyLineHas(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// R on the title screen plays the newest game through the real play loop; nothing the player
// keeps changes: scores, settings, the replays themselves.
TEST_F(Replays, RWatchesTheNewestGameAndLeavesScoresSettingsAndReplaysAsTheyWere) {
    PlayAWholeGame("ACE");
    const std::string scores = ReadBytes(framework::GameFolder() + "scores.dat"),
                      setup = ReadBytes("Setup.ini");
    const std::vector<fs::path> files = ReplayFiles();
    title_script_ = [](int frame) {
        if (frame == 40) platform::headless::TapKey('R');
    };
    const RunReport report = RunProgram(CloseAt::Never, "OTHER");
    EXPECT_EQ(report.status, 0);
    EXPECT_TRUE(report.game_finished);
    EXPECT_GT(report.name_frames, 0);
    const std::vector<std::string> log = LogLines();
    EXPECT_TRUE(HasLine(log, "Watching Replay : " + files.at(0).filename().string()));
    EXPECT_FALSE(AnyLineHas(log, "Replay stopped")) << "the replay did not match";
    EXPECT_EQ(report.records_in_memory, 1u);
    EXPECT_EQ(ReadBytes(framework::GameFolder() + "scores.dat"), scores);
    EXPECT_EQ(ReadBytes("Setup.ini"), setup);
    EXPECT_EQ(ReplayFiles(), files);
}

// A minute on the title screen without input plays the best replay by itself.
TEST_F(Replays, AMinuteWithoutInputPlaysTheBestReplay) {
    PlayAWholeGame("ACE");
    title_script_ = [](int) {};
    const RunReport report = RunProgram(CloseAt::Never, "OTHER");
    EXPECT_GE(report.title_frames, 3600);
    EXPECT_TRUE(report.game_finished);
    EXPECT_TRUE(HasLine(LogLines(), "Watching Replay : " + ReplayFiles().at(0).filename().string()));
    EXPECT_EQ(report.records_in_memory, 1u);
}

// Damaged, truncated, foreign and other-version files are refused with the reason, never played
// as some other game; through the title screen the reason is logged and shown.
TEST_F(Replays, DamagedForeignAndOtherVersionReplaysAreRefusedWithTheirReason) {
    PlayAWholeGame("ACE");
    const fs::path file = ReplayFiles().at(0);
    const std::vector<std::uint8_t> good = Bytes(file);
    framework::ReplayFile decoded;
    std::string why;
    ASSERT_EQ(framework::DecodeReplay(good, decoded, why), framework::ReplayStatus::Ok);
    decoded.header.logic_version += 1;
    std::vector<std::uint8_t> flipped = good, other_format = good;
    flipped[good.size() / 2] ^= 0x20;
    other_format[8] = 9;
    const struct {
        std::vector<std::uint8_t> bytes;
        framework::ReplayOutcome::Kind kind;
        const char* says;
    } cases[] = {
        {flipped, framework::ReplayOutcome::Unreadable, "checksum"},
        {std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2),
         framework::ReplayOutcome::Unreadable, "truncated"},
        {std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}, framework::ReplayOutcome::Unreadable,
         "not a replay"},
        {other_format, framework::ReplayOutcome::OtherVersion, "format 9"},
        {framework::EncodeReplay(decoded.header, decoded.tape), framework::ReplayOutcome::OtherVersion,
         "rules of version"},
    };
    for (const auto& c : cases) {
        Write(file, c.bytes);
        PrepareForPlayback();
        const framework::ReplayOutcome outcome =
            framework::PlayReplay(file.string(), framework::ReplayMode::Verify);
        EXPECT_EQ(outcome.kind, c.kind) << c.says;
        EXPECT_NE(outcome.message.find(c.says), std::string::npos) << outcome.message;
        EXPECT_FALSE(framework::PlayingReplay());
    }
    title_script_ = [](int frame) {
        if (frame == 40) platform::headless::TapKey('R');
        if (frame == 45) platform::headless::PressKey(27);
    };
    const RunReport report = RunProgram(CloseAt::Never, "OTHER");
    EXPECT_EQ(report.status, 0);
    EXPECT_FALSE(report.game_finished);
    EXPECT_TRUE(AnyLineHas(LogLines(), "Replay not played: recorded under the rules of version"));
}

// Each new replay leaves only the 50 newest.
TEST_F(Replays, OnlyTheFiftyNewestAreKept) {
    PlayAWholeGame("ACE");
    const fs::path first = ReplayFiles().at(0);
    for (int i = 0; i < 52; ++i)
        fs::copy_file(first, first.parent_path() / (std::to_string(1000 + i) + ".vrp"));
    PlayAWholeGame("NEW");
    const std::vector<fs::path> files = ReplayFiles();
    EXPECT_EQ(files.size(), framework::KeptReplays);
    for (const char* gone : {"1000.vrp", "1001.vrp", "1002.vrp"})
        EXPECT_FALSE(fs::exists(first.parent_path() / gone)) << gone;
    EXPECT_TRUE(fs::exists(first));
}

}  // namespace
