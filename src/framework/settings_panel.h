// The settings panel's process-wide state. The panel itself is one of the menus; the frame pump
// flips it open on Tab and hands it the frame's clicks, and the title screen waits until it is
// hidden, so its state lives here, below both.
#pragma once

namespace framework {

// The panel is wanted open; the frame pump flips it on every Tab press.
extern int settings_open;
// Vertical offset of the panel; -300 is fully hidden.
extern int panel_y;
// Left and right click counts of the current frame.
extern int LeftClicks, RightClicks;

// Back to start-up state: closed and hidden.
void ResetSettingsPanel();

}  // namespace framework
