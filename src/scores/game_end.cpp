// The end of a game.
#include "scores/game_end.h"

#include <string>

#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/program.h"
#include "music/effects.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "scores/name_entry.h"
#include "scores/score_file.h"

namespace scores {
namespace {

// A yellow title with a dark rim and a white outline, over whatever the back buffer holds.
void DrawGameOver() {
    framework::UseFontSlot(5);
    const int cx = framework::VirtualWidth / 2, cy = framework::VirtualHeight / 2;
    const std::string text = "Game Over";
    for (int dx = -3; dx <= 3; ++dx) {
        for (int dy = -3; dy <= 3; ++dy) {
            framework::ResetDrawState();
            framework::DrawTextAligned(cx + dx, cy + dy, text, 1, 1);
        }
    }
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            framework::ResetDrawState();
            framework::SetColorAlpha(8, 8, 8);
            framework::DrawTextAligned(cx + dx, cy + dy, text, 1, 1);
        }
    }
    framework::ResetDrawState();
    framework::SetColorAlpha(255, 255, 0);
    framework::DrawTextAligned(cx, cy, text, 1, 1);
}

}  // namespace

void ShowGameOver() {
    music::StopMusic();
    platform::Flip(-1);
    DrawGameOver();
    platform::Flip(-1);
}

void FinishGame(std::int64_t score, std::int32_t badges, std::span<const std::int32_t> best, bool quit) {
    // The "Game Over" frame stays up for a moment before the name is asked for.
    platform::Delay(1500);
    framework::InGame = 0;
    HoldGameRecord(score, badges, best, quit);
    EnterName();
    StoreHeldRecord();
}

}  // namespace scores
