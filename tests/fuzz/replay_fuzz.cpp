// The replay reader on arbitrary bytes. An input that starts like a replay file is read as one:
// no crash, and a file it accepts encodes back to one that reads the same. Any other input is
// taken as a tape, wrapped in a valid file and played by a small stand-in game that reads keys,
// the pointer, the clock and the calendar and pumps frames: a damaged tape must end the replay
// as a mismatch, never crash or hang it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "framework/frame_pump.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/replay.h"
#include "framework/replay_file.h"
#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/input.h"

namespace {

constexpr int kLogicVersion = 7;
constexpr int kGameFrames = 300;

void StandInGame() {
    for (int frame = 0; frame < kGameFrames; ++frame) {
        platform::KeyDown(37);
        platform::KeyHit(90);
        platform::MouseX();
        if (frame % 50 == 0) platform::MilliSecs();
        if (frame % 97 == 0) platform::CurrentDate();
        framework::FramePump(0);
    }
}

void ReadAsFile(std::span<const std::uint8_t> bytes) {
    framework::ReplayFile file;
    std::string why;
    if (framework::DecodeReplay(bytes, file, why) != framework::ReplayStatus::Ok) return;
    const std::vector<std::uint8_t> again = framework::EncodeReplay(file.header, file.tape);
    framework::ReplayFile reread;
    fuzz::Require(framework::DecodeReplay(again, reread, why) == framework::ReplayStatus::Ok,
                  "an accepted replay encodes to a readable one");
    fuzz::Require(reread.tape == file.tape && reread.header.score == file.header.score &&
                      reread.header.player_name == file.header.player_name &&
                      reread.header.play_settings == file.header.play_settings,
                  "an accepted replay reads back the same");
}

void PlayAsTape(std::span<const std::uint8_t> tape) {
    framework::ReplayHeader header;
    header.logic_version = kLogicVersion;
    header.game_folder = framework::GameFolder();
    header.play_settings.assign(controls::BindingCount + 1 + 9 * controls::MaxJoyPorts + 8, 0);
    header.play_settings[controls::BindingCount + 1 + 9 * controls::MaxJoyPorts + 1] = 1280;
    header.play_settings[controls::BindingCount + 1 + 9 * controls::MaxJoyPorts + 2] = 960;
    platform::WriteBinaryFile("tape.vrp", framework::EncodeReplay(header, tape));
    const framework::ReplayOutcome outcome = framework::PlayReplay("tape.vrp", framework::ReplayMode::Verify);
    fuzz::Require(outcome.kind == framework::ReplayOutcome::Mismatch, "a stand-in game never matches a record");
    fuzz::Require(!framework::PlayingReplay(), "the playback has ended");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::headless::UseHeadlessBackends();
    fuzz::EnterScratchFolder();
    framework::Game.logic_version = kLogicVersion;
    framework::Game.run_game = StandInGame;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (size > 0 && data[0] == 'V') {
        ReadAsFile(bytes);
    } else if (size > 0) {
        PlayAsTape(bytes.subspan(1));
    }
    return 0;
}
