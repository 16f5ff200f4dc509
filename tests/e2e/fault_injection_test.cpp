// Faults from outside, each on the whole program: asset files missing or damaged, a folder that
// cannot be written, the window closed or the process signalled at every stage, a flood of
// messages. Each run must still end through the exit screen with status 0, and no finished game
// may be lost.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/support/whole_program.h"
#include "framework/draw_helpers.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/replay.h"
#include "framework/settings.h"
#include "game/game.h"
#include "platform/draw.h"
#include "scores/messages.h"
#include "scores/score_file.h"

namespace fs = std::filesystem;
using namespace e2e_testing;

namespace {

std::string Scores() {
    return framework::GameFolder() + "scores.dat";
}

std::string FileLabel(const ::testing::TestParamInfo<std::string>& info) {
    std::string label = info.param;
    for (char& c : label) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return label;
}

bool IsOneOf(const std::string& text, std::initializer_list<const char*> choices) {
    return std::any_of(choices.begin(), choices.end(), [&](const char* choice) { return text == choice; });
}

std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xff);
    return bytes;
}

}  // namespace

// ---- every asset file removed in turn ------------------------------------------------------------

class AssetRemoved : public WholeProgramTest, public ::testing::WithParamInterface<std::string> {};

// Every file of the built data tree; without a tree, one case that fails and says why.
std::vector<std::string> AssetFilesToRemove() {
    std::vector<std::string> files = AssetFiles();
    if (files.empty()) files.push_back("no data tree: build the data_tree target first");
    return files;
}

TEST_P(AssetRemoved, TheProgramStillPlaysAGameAndEndsWell) {
    ASSERT_TRUE(fs::remove(FilesPath(GetParam()))) << GetParam();
    const RunReport report = RunProgram();
    ExpectWholeRun(report, LogLines(), StoredNames(), "ACE");
}

INSTANTIATE_TEST_SUITE_P(EveryFile, AssetRemoved, ::testing::ValuesIn(AssetFilesToRemove()), FileLabel);

// ---- damaged files -------------------------------------------------------------------------------

class FileDamaged : public WholeProgramTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(FileDamaged, RandomBytesOverItAreSurvived) {
    // A first game leaves a setup file and a score file to damage.
    PlayAWholeGame("ONE");
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const std::string name = "RUN" + std::to_string(seed);
        WriteBytes(GetParam(), RandomBytes(600 * seed, seed));
        const RunReport report = RunProgram(CloseAt::Never, name);
        ExpectWholeRun(report, LogLines(), StoredNames(), name);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FileDamaged,
                         ::testing::Values("Setup.ini", "042/scores.dat", "042/music/Hoplark.ini",
                                           "042/spinner.png", "042/002.wav", "042/ShinyTech2.ogg",
                                           "Common/Blue Highway.ttf"),
                         FileLabel);

// ---- the window closed, or the process signalled, at every stage ----------------------------------

class WindowClosed : public WholeProgramTest,
                     public ::testing::WithParamInterface<std::tuple<CloseAt, EndBy>> {};

TEST_P(WindowClosed, TheExitScreenRunsAndKeepsEveryFinishedGame) {
    const auto [stage, end_by] = GetParam();
    PlayAWholeGame("FIRST");
    const RunReport report = RunProgram(stage, "SECOND", end_by);
    EXPECT_EQ(report.status, 0);
    const std::vector<std::string> log = LogLines();
    EXPECT_TRUE(HasLine(log, "Closing Up"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Play again, soon!!");
    if (end_by == EndBy::CloseRequest) {
        EXPECT_TRUE(report.thanks_page);
    } else {
        // A signal is answered within the frame (the splash's rest is cut short) and without
        // the thanks page, which nobody is there to read.
        EXPECT_FALSE(report.thanks_page);
        EXPECT_GE(report.end_ms, 0);
        EXPECT_LT(report.end_ms, 100);
    }
    const std::vector<std::string> stored = StoredNames();
    EXPECT_EQ(stored.size(), report.records_in_memory);
    // The first game survives whatever the second run was doing.
    EXPECT_TRUE(
        std::any_of(stored.begin(), stored.end(), [](const std::string& n) { return EndsWith(n, "FIRST"); }));
    if (stage == CloseAt::NameEntry) {
        // The game was over: it is kept under the name typed so far.
        EXPECT_EQ(stored.size(), 2u);
        EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                                [](const std::string& n) { return EndsWith(n, "SECOND"); }));
        // Its replay ends where the window closed, and plays back to the same score. (Both runs
        // start their clock alike, so both games end in the same second: one file holds the newer.)
        const fs::path replay = *fs::directory_iterator(FilesPath(framework::GameFolder() + "replays"));
        framework::ReplayHeader header;
        std::string why;
        ASSERT_TRUE(framework::ReadReplayHeader(replay.string(), header, why)) << why;
        EXPECT_TRUE(EndsWith(header.player_name, "SECOND"));
        EXPECT_EQ(header.ended_at_exit, 1);
        PrepareForPlayback();
        const framework::ReplayOutcome outcome =
            framework::PlayReplay(replay.string(), framework::ReplayMode::Verify);
        EXPECT_EQ(outcome.kind, framework::ReplayOutcome::Match) << outcome.message << " " << outcome.detail;
        EXPECT_EQ(outcome.score, header.score);
    } else {
        EXPECT_EQ(stored.size(), 1u);
        // A game cut short has no record, and so no replay.
        std::error_code none;
        EXPECT_EQ(std::distance(fs::directory_iterator(FilesPath(framework::GameFolder() + "replays"), none),
                                fs::directory_iterator()),
                  1);
    }
    if (stage == CloseAt::PauseMenu) {
        EXPECT_GT(report.pause_frames, 0);
    }
    EXPECT_TRUE(fs::exists(FilesPath("Setup.ini")));
    // Ending in the middle of the engine test is no renderer crash: the next start keeps OpenGL.
    EXPECT_FALSE(fs::exists(FilesPath(framework::GameFolder() + "crash.dat")));
}

std::string StageLabel(const ::testing::TestParamInfo<std::tuple<CloseAt, EndBy>>& info) {
    static const char* const kStages[] = {"Never", "Splash", "EngineTest", "Play", "PauseMenu", "NameEntry"};
    static const char* const kWays[] = {"Close", "Sigterm", "Sigint"};
    return std::string(kStages[static_cast<int>(std::get<0>(info.param))]) + "_" +
           kWays[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    Stages, WindowClosed,
    ::testing::Combine(::testing::Values(CloseAt::Splash, CloseAt::EngineTest, CloseAt::Play,
                                         CloseAt::PauseMenu, CloseAt::NameEntry),
                       ::testing::Values(EndBy::CloseRequest, EndBy::Sigterm, EndBy::Sigint)),
    StageLabel);

// ---- a folder that cannot be written -------------------------------------------------------------

// Takes write access away from the game's folders for the life of the object. The suite may run
// as root, for whom permission bits mean nothing; the effective user then becomes "nobody".
class ReadOnlyFolders {
  public:
    explicit ReadOnlyFolders(const std::vector<fs::path>& folders) : folders_(folders) {
        for (const fs::path& folder : folders_)
            fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        if (::geteuid() == 0) switched_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~ReadOnlyFolders() {
        if (switched_) {
            [[maybe_unused]] const int user = ::seteuid(0);
            [[maybe_unused]] const int group = ::setegid(0);
        }
        for (const fs::path& folder : folders_)
            fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    }
    bool Active() const { return ::geteuid() != 0; }

  private:
    std::vector<fs::path> folders_;
    bool switched_ = false;
};

// An installed copy the player cannot write: the player's own folder keeps what the game writes,
// and the next start reads its setup and scores from there.
TEST_F(WholeProgramTest, AReadOnlyTreeKeepsSettingsAndScoresInThePlayersOwnFolder) {
    PlayAWholeGame("OLD");
    const std::string old_setup = ReadBytes("Setup.ini"), old_scores = ReadBytes(Scores());
    fs::create_directories(root_ / "user");
    fs::permissions(root_ / "user", fs::perms::all);
    {
        ReadOnlyFolders read_only({FilesPath(""), FilesPath(framework::GameFolder())});
        if (!read_only.Active()) GTEST_SKIP() << "cannot drop write access here";
        const RunReport report = RunProgram(CloseAt::Never, "NEW");
        ExpectWholeRun(report, LogLines(OwnCopy()), StoredNames(OwnCopy()), "NEW");
        // A setting changed in the player's copy is the one the next start uses.
        std::ofstream(OwnCopy() / "Setup.ini", std::ios::app) << "Master = 77\r\n";
        const RunReport next = RunProgram(CloseAt::Never, "THIRD");
        ExpectWholeRun(next, LogLines(OwnCopy()), StoredNames(OwnCopy()), "THIRD");
    }
    EXPECT_EQ(framework::Settings[11], 77);
    const std::vector<std::string> log = LogLines(OwnCopy());
    EXPECT_TRUE(HasLine(log, "\tSaving To : " + OwnCopy().string() + "/"));
    EXPECT_TRUE(HasLine(log, "\tReading Setup File"));
    EXPECT_EQ(StoredNames(OwnCopy()).size(), 3u) << "the scores were not read back from the player's copy";
    EXPECT_FALSE(fs::exists(OwnCopy() / framework::GameFolder() / "crash.dat"));
    // The installed tree is exactly as it was.
    EXPECT_EQ(ReadBytes("Setup.ini"), old_setup);
    EXPECT_EQ(ReadBytes(Scores()), old_scores);
    for (const auto& entry : fs::recursive_directory_iterator(root_))
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
}

// A player of the version that kept its files in a per-user folder of the game's own: the first
// start moves everything from there into the series' folder, where the game goes on using it.
TEST_F(WholeProgramTest, AFormerPlayersFolderMovesWholeIntoTheSeriesFolder) {
    PlayAWholeGame("FORMER");
    const fs::path former = root_ / "user" / framework::ProgramName / "Files";
    fs::create_directories(former);
    fs::copy(FilesPath(""), former, fs::copy_options::recursive);
    std::ofstream(former / "Setup.ini", std::ios::app) << "Master = 33\r\n";
    std::vector<std::string> former_files;
    for (const auto& entry : fs::recursive_directory_iterator(former))
        if (entry.is_regular_file()) former_files.push_back(fs::relative(entry.path(), former).string());
    ASSERT_FALSE(former_files.empty());
    fs::remove(FilesPath(Scores()));
    // The player (perhaps "nobody" below) owns the former folder, as a player's own files are.
    fs::permissions(root_ / "user", fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "user"))
        if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::all);
    fs::permissions(root_ / "user" / framework::ProgramName, fs::perms::all);
    {
        ReadOnlyFolders read_only({FilesPath(""), FilesPath(framework::GameFolder())});
        if (!read_only.Active()) GTEST_SKIP() << "cannot drop write access here";
        const RunReport report = RunProgram(CloseAt::Never, "NEXT");
        ExpectWholeRun(report, LogLines(OwnCopy()), StoredNames(OwnCopy()), "NEXT");
    }
    EXPECT_FALSE(fs::exists(root_ / "user" / framework::ProgramName)) << "the former folder was left behind";
    for (const std::string& file : former_files) EXPECT_TRUE(fs::exists(OwnCopy() / file)) << file << " lost";
    EXPECT_EQ(framework::Settings[11], 33);
    EXPECT_EQ(StoredNames(OwnCopy()).size(), 2u) << "the former scores were not carried over";
}

TEST_F(WholeProgramTest, ReadOnlyFoldersLoseNothingAndKeepTheOldFiles) {
    PlayAWholeGame("OLD");
    const std::string old_setup = ReadBytes("Setup.ini"), old_scores = ReadBytes(Scores());
    // The log stays writable, so the failures can be read there; the player's own folder cannot
    // be made either.
    fs::permissions(FilesPath("Debug.txt"), fs::perms::all, fs::perm_options::add);
    fs::create_directories(root_ / "user");
    RunReport report;
    {
        ReadOnlyFolders read_only({FilesPath(""), FilesPath(framework::GameFolder()), root_ / "user"});
        if (!read_only.Active()) GTEST_SKIP() << "cannot drop write access here";
        report = RunProgram(CloseAt::Never, "NEW");
    }
    EXPECT_EQ(report.status, 0);
    EXPECT_TRUE(report.game_finished);
    // The new game is still in memory; the old files are whole and unchanged.
    EXPECT_EQ(report.records_in_memory, 2u);
    EXPECT_EQ(ReadBytes("Setup.ini"), old_setup);
    EXPECT_EQ(ReadBytes(Scores()), old_scores);
    const std::vector<std::string> log = LogLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("scores.dat") != std::string::npos && line.find("ould not") != std::string::npos;
    })) << "the failed save is not logged";
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("Nothing can be written") != std::string::npos;
    }));
    for (const auto& entry : fs::recursive_directory_iterator(FilesPath(""))) {
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
    }
}

// ---- a partial copy ------------------------------------------------------------------------------

// Without the shared assets the program still ends each step in the game folder: the scores,
// the setup file and the crash marker stay where they belong, so the next start keeps OpenGL.
TEST_F(WholeProgramTest, WithoutTheCommonFolderEveryFileStaysInItsPlace) {
    fs::remove_all(FilesPath("Common"));
    PlayAWholeGame("PART");
    PlayAWholeGame("NEXT");
    EXPECT_EQ(framework::Settings[3], 0) << "a crash marker was left behind";
    EXPECT_FALSE(fs::exists(FilesPath(framework::GameFolder() + "crash.dat")));
    EXPECT_TRUE(fs::exists(FilesPath("Setup.ini")));
    EXPECT_EQ(StoredNames().size(), 2u);
    for (const auto& entry : fs::directory_iterator(root_)) EXPECT_EQ(entry.path().filename(), "Files");
    for (const auto& entry : fs::directory_iterator(FilesPath("")))
        EXPECT_TRUE(entry.path().filename() == framework::GameFolder().substr(0, 3) ||
                    IsOneOf(entry.path().filename().string(), {"Debug.txt", "Setup.ini"}))
            << entry.path();
}

// ---- a flood of messages -------------------------------------------------------------------------

TEST_F(WholeProgramTest, TenThousandMessagesInOneFrameAreDrawnWithinBoundsAndAge) {
    PlayAWholeGame("ACE");
    // The display of the exit screen is gone; the flood lands on a fresh one.
    ASSERT_TRUE(platform::Graphics(800, 600, 0, 60, 0));
    platform::SetVirtualResolution(1280, 960);
    for (int i = 0; i < 10000; ++i) scores::ShowMessage("Message " + std::to_string(i), i % 3);
    int frames = 0;
    while (!scores::MessageList.empty() && frames < 2000) {
        framework::BeginFrame(1);
        scores::DrawMessages();
        platform::Flip(0);
        ++frames;
    }
    EXPECT_TRUE(scores::MessageList.empty());
    EXPECT_LT(frames, 2000);
}
