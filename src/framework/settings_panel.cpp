// The settings panel's process-wide state.
#include "framework/settings_panel.h"

namespace framework {

int settings_open = 0;
int panel_y = -300;
int LeftClicks = 0, RightClicks = 0;

void ResetSettingsPanel() {
    settings_open = 0;
    panel_y = -300;
    LeftClicks = RightClicks = 0;
}

}  // namespace framework
