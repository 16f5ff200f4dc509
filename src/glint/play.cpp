// Glint's play loop.
#include "glint/play.h"

#include <cstdint>
#include <span>

#include "controls/controls.h"
#include "framework/draw_helpers.h"
#include "framework/frame_pump.h"
#include "framework/program.h"
#include "glint/draw.h"
#include "glint/rules.h"
#include "glint/world.h"
#include "music/effects.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "scores/game_end.h"

namespace glint {
namespace {

// The music restarts from the beginning once it ends; without a music file there is none.
void KeepMusicPlaying() {
    if (!GameMusic) return;
    if (!music::MusicChannel || !platform::ChannelPlaying(music::MusicChannel)) music::StartMusic(GameMusic);
}

// A press of the left button (or of the start control) launches; holding it does not again.
bool LaunchPressed() {
    const bool mouse = platform::MouseDown(1);
    const bool start = controls::ControlDown(controls::FaceGreen, 1);
    const bool down = mouse || start;
    const bool pressed = down && !MouseWasDown;
    MouseWasDown = down;
    return pressed;
}

}  // namespace

int PlayFrame() {
    framework::BeginFrame(1);
    KeepMusicPlaying();
    const bool launch = LaunchPressed();
    StepPlay(framework::PointerX, launch, framework::CurrentGameMode);
    StepSparks();
    DrawFrame();
    if (EndReason != 0) music::StopMusic();
    if (framework::FramePump(framework::PointerMode) == 99) EndReason = 99;
    if (EndReason != 0) scores::ShowGameOver();
    return EndReason;
}

void RunGame() {
    StartGame(framework::CurrentLevel);
    // The button or key that started the game does not launch the first ball.
    MouseWasDown = true;
    while (PlayFrame() == 0) {
    }
    GameBest[1] = BricksBroken;
    scores::FinishGame(GameScore, GameBadges, std::span<const std::int32_t>(GameBest), EndReason == 99);
}

}  // namespace glint
