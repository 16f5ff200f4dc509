// Floating score numbers.
#include "scores/popups.h"

#include <string>

#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/hooks.h"

namespace scores {

// Only AddScorePopup and DrawScorePopups in this file change the list's length: the first appends
// and the second erases expired entries while it draws.
std::list<ScorePopup> ScorePopups;

namespace {

// Null until ConnectPopupCamera is called; it is read on every draw, so the floats it points to
// must outlive each later DrawScorePopups call.
const float* popup_camera_x = nullptr;
const float* popup_camera_y = nullptr;

}  // namespace

void AddScorePopup(int points, float x, float y, int r, int g, int b) {
    ScorePopup popup;
    popup.n = points;
    popup.x = x;
    popup.y = y;
    popup.t = 120;
    popup.r = r;
    popup.g = g;
    popup.b = b;
    ScorePopups.push_back(popup);
}

void DrawScorePopups() {
    const float camera_x = popup_camera_x ? *popup_camera_x : 0.0f;
    const float camera_y = popup_camera_y ? *popup_camera_y : 0.0f;
    framework::UseFontSlot(3);
    framework::ResetDrawState();
    for (auto it = ScorePopups.begin(); it != ScorePopups.end();) {
        ScorePopup& popup = *it;
        // The frame count drops before drawing, so a popup added with t 120 is drawn 120 times.
        // Its alpha runs from 119/120 down to 0, and it rises 30 pixels in all (120 × 0.25).
        popup.t -= 1;
        popup.y -= 0.25f;
        framework::SetColorAlpha(static_cast<float>(popup.r), static_cast<float>(popup.g),
                                 static_cast<float>(popup.b), static_cast<float>(popup.t) / 120.0f);
        // Position less camera is truncated toward zero, so 10.9 is drawn at pixel 10 and -0.5 at
        // pixel 0.
        framework::DrawTextAligned(static_cast<int>(popup.x - camera_x), static_cast<int>(popup.y - camera_y),
                                   std::to_string(popup.n), 1, 1);
        // A popup ends on its last drawn frame; t below 0 can only come from a record made
        // outside AddScorePopup, and is removed too rather than living forever.
        if (popup.t <= 0) {
            it = ScorePopups.erase(it);
        } else {
            ++it;
        }
    }
}

void ConnectPopupCamera(const float* camera_x, const float* camera_y) {
    popup_camera_x = camera_x;
    popup_camera_y = camera_y;
}

void InstallScorePopups() {
    // Until this runs, popups are appended but never moved, faded or removed.
    framework::Game.draw_score_popups = DrawScorePopups;
}

}  // namespace scores
