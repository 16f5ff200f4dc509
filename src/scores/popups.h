// Floating score numbers: a game shows the points of every award where it happened, and the
// frame pump moves, fades and draws them over the next two seconds.
#pragma once

#include <list>

namespace scores {

struct ScorePopup {
    int n = 0;           // points awarded, shown as decimal text
    float x = 0, y = 0;  // world position of the text centre
    int t = 0;           // frames left, starts at 120
    int r = 0, g = 0, b = 0;
};

// Popups still showing; never emptied by a game's start.
extern std::list<ScorePopup> ScorePopups;

// Appends a popup showing points at (x, y) in colour r, g, b for 120 frames.
void AddScorePopup(int points, float x, float y, int r, int g, int b);
// Moves every popup up by a quarter pixel, fades it by its remaining frames, draws its number
// with font slot 3 at its position less the camera's, and removes it when its time is up.
void DrawScorePopups();
// The world position at the screen's top left that popups are drawn relative to (the game's
// camera); popups are drawn in screen coordinates when none is connected.
void ConnectPopupCamera(const float* camera_x, const float* camera_y);
// Puts DrawScorePopups on the frame pump's hook.
void InstallScorePopups();

}  // namespace scores
