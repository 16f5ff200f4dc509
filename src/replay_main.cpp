// <command>-replay, the replay checker of every game of the series (built once per game): plays a
// replay headless (no window, no sound, a clock that never waits), as fast as the machine allows,
// and says whether the game still plays out as recorded. For players' bug reports and for the
// tests.
//
//   <command>-replay FILE          prints score=<S> frames=<F> match=<yes|no>
//   <command>-replay --info FILE   prints the replay's header without playing it
//   <command>-replay FILE --video OUT.webm [--size WxH] [--fps 60|30] [--quality fast|good]
//                                  plays it as above and records it as a video (src/video)
//
// Exit status: 0 match, 1 mismatch, 2 unreadable (damaged, truncated, not a replay), 3 another
// format or game-logic version, 64 a wrong command line; an export also 70, 73, 74 or 128 + a
// signal (video/export.h).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/frame_pump.h"
#include "framework/hooks.h"
#include "framework/program.h"
#include "framework/replay.h"
#include "framework/settings.h"
#include "framework/game_info.h"
#include "platform/headless/headless.h"
#include "scores/results_panel.h"
#include "video/export.h"

namespace {

constexpr int kMatch = 0, kMismatch = 1, kUnreadable = 2, kOtherVersion = 3, kUsage = 64;

std::string CheckerName() {
    return framework::ProgramName + "-replay";
}

int Usage() {
    const std::string name = CheckerName();
    std::fprintf(stderr,
                 "usage: %s [--info] FILE\n"
                 "       %s FILE --video OUT.webm [--size WxH] [--fps 60|30] [--quality fast|good]\n",
                 name.c_str(), name.c_str());
    return kUsage;
}

// The label of a mode or level the game names; "?" for one it does not.
const char* Label(const std::vector<std::string>& labels, int index) {
    return index >= 0 && index < static_cast<int>(labels.size()) ? labels[static_cast<std::size_t>(index)].c_str()
                                                                  : "?";
}

int PrintHeader(const std::string& path) {
    framework::ReplayHeader h;
    std::string why;
    if (!framework::ReadReplayHeader(path, h, why)) {
        std::fprintf(stderr, "%s: %s: %s\n", CheckerName().c_str(), path.c_str(), why.c_str());
        return h.format_version != framework::ReplayFormatVersion ? kOtherVersion : kUnreadable;
    }
    const framework::GameIdentity& game = framework::Identity();
    const int settings = static_cast<int>(h.play_settings.size());
    std::printf("format=%d logic=%d (this game plays %d)\n", h.format_version, h.logic_version,
                framework::Game.logic_version);
    std::printf("game=%s difficulty=%s player=%s\n", h.game_folder.c_str(), Label(game.modes, h.game_mode),
                h.player_name.c_str());
    if (!game.levels.empty()) std::printf("level=%s\n", Label(game.levels, h.level));
    std::printf("date=%s %s timestamp=%lld\n", scores::FormatDate(h.timestamp).c_str(),
                scores::FormatClock(h.timestamp).c_str(), static_cast<long long>(h.timestamp));
    std::printf("score=%lld frames=%u quit=%d ended_at_exit=%d\n", static_cast<long long>(h.score),
                h.frame_count, h.quit, h.ended_at_exit);
    // The last eight settings are slow-system mode, the virtual screen, parity and pointer.
    if (settings >= 8) {
        std::printf("slow_system=%d screen=%dx%d\n", h.play_settings[static_cast<std::size_t>(settings - 8)],
                    h.play_settings[static_cast<std::size_t>(settings - 7)],
                    h.play_settings[static_cast<std::size_t>(settings - 6)]);
    }
    return kMatch;
}

// The program's tables at their start-up state, the game connected, no display and no assets:
// the game's rules need neither.
void PrepareHeadlessGame() {
    platform::headless::UseHeadlessBackends(0);
    framework::ResetProgram();
    framework::ResetFramePump();
    framework::ResetDisplaySetup();
    framework::ResetSettings();
    framework::ResetDrawHelpers();
    controls::ResetControls();
    controls::InitControls();
    framework::ConnectGame();
    if (framework::Game.create_game_state) framework::Game.create_game_state();
}

// Plays the replay with the game's own diagnostics on standard output silenced, so the answer
// is the only thing printed there.
framework::ReplayOutcome PlayQuietly(const std::string& path) {
    std::fflush(stdout);
    const int kept = dup(STDOUT_FILENO);
    const int sink = open("/dev/null", O_WRONLY);
    if (sink >= 0) dup2(sink, STDOUT_FILENO);
    const framework::ReplayOutcome outcome = framework::PlayReplay(path, framework::ReplayMode::Verify);
    std::fflush(stdout);
    if (kept >= 0) dup2(kept, STDOUT_FILENO);
    if (sink >= 0) close(sink);
    if (kept >= 0) close(kept);
    return outcome;
}

int Play(const std::string& path) {
    PrepareHeadlessGame();
    const framework::ReplayOutcome outcome = PlayQuietly(path);
    switch (outcome.kind) {
        case framework::ReplayOutcome::Unreadable:
        case framework::ReplayOutcome::OtherVersion:
            std::fprintf(stderr, "%s: %s: %s\n", CheckerName().c_str(), path.c_str(), outcome.message.c_str());
            return outcome.kind == framework::ReplayOutcome::Unreadable ? kUnreadable : kOtherVersion;
        default:
            break;
    }
    const bool match = outcome.kind == framework::ReplayOutcome::Match;
    if (!match)
        std::printf("mismatch: %s\n",
                    outcome.detail.empty() ? outcome.message.c_str() : outcome.detail.c_str());
    std::printf("score=%lld frames=%u match=%s\n", static_cast<long long>(outcome.score), outcome.frames,
                match ? "yes" : "no");
    return match ? kMatch : kMismatch;
}

// ---- --video: the replay played as above, recorded as a video by src/video -------------------------

int ExportVideo(int argc, char** argv) {
    video::ExportOptions options;
    std::string why;
    if (!video::ParseExportArguments(argc - 1, argv + 1, options, why)) {
        std::fprintf(stderr, "%s: %s\n", CheckerName().c_str(), why.c_str());
        return Usage();
    }
    const video::ExportResult result = video::ExportReplay(options, PrepareHeadlessGame, PlayQuietly);
    if (!result.played) {
        std::fprintf(stderr, "%s: %s\n", CheckerName().c_str(), result.message.c_str());
        return result.status;
    }
    if (!result.note.empty()) std::fprintf(stderr, "%s: %s\n", CheckerName().c_str(), result.note.c_str());
    const framework::ReplayOutcome& outcome = result.outcome;
    const bool match = outcome.kind == framework::ReplayOutcome::Match;
    if (!match)
        std::printf("mismatch: %s\n", outcome.detail.empty() ? outcome.message.c_str() : outcome.detail.c_str());
    std::printf("score=%lld frames=%u match=%s\n", static_cast<long long>(outcome.score), outcome.frames,
                match ? "yes" : "no");
    return match ? kMatch : kMismatch;
}

}  // namespace

int main(int argc, char** argv) {
    // The game's identity first: its replays are known by their first bytes and its folder.
    framework::ConnectGame();
    if (argc >= 4 && std::string(argv[2]) == "--video") return ExportVideo(argc, argv);
    if (argc == 2 && argv[1][0] != '-') return Play(argv[1]);
    if (argc == 3 && std::string(argv[1]) == "--info") return PrintHeader(argv[2]);
    return Usage();
}
