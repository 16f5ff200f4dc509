// Glint's rules, apart from drawing: the brick layouts, the ball's flight and bounces, the
// paddle, capsules and power-ups, scoring, lives, the end of a layout and the badges. Every rule
// counts in frames and reads input only through the values handed to it.
#pragma once

#include <string>

#include "glint/world.h"

namespace glint {

// The title screen's level labels, one per layout, in order.
int LayoutCount();
std::string LayoutName(int index);
// Row r of layout index: BrickColumns characters ('.' empty, r o y g c b v p plain bricks of the
// palette, '2' and '3' bricks of two and three hits, '#' steel, '*' a capsule carrier); empty
// past the layout's last row.
std::string LayoutRow(int index, int row);
// Fills Bricks with the layout.
void BuildLayout(int index);
// Bricks that can still be broken (all but steel).
int BreakableLeft();
// The brick's colour (palette, silver, gold).
void BrickColor(const Brick& brick, int& r, int& g, int& b);
// The rectangle of a brick, top-left corner.
float BrickX(const Brick& brick);
float BrickY(const Brick& brick);

// The ball's speed in pixels per frame for the mode (0 Relaxed, 1 Normal, 2 Fierce), the
// layouts cleared so far, the rally and the slow power-up.
float BallSpeed(int mode, int round, int rally_hits, bool slowed);

// Start of a game: world cleared, lives, the chosen layout, a ball waiting on the paddle.
void StartGame(int layout);
// A fresh ball on the paddle; the power-ups of the lost ball end.
void Serve();
// One frame of play: the paddle eases toward pointer_x; a click (launch true) or a long wait
// sends waiting balls off; balls, capsules and power-ups move on; lost balls cost a life, a
// cleared layout leads to the next. Sets EndReason 1 when the last life is gone.
void StepPlay(int pointer_x, bool launch, int mode);
// Moves every spark and removes the faded ones.
void StepSparks();

// Badge names, at indices 1 to BadgeCount.
inline constexpr int BadgeCount = 10;
const char* BadgeName(int n);

}  // namespace glint
