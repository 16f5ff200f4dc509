// Drawing a frame of Glint.
#pragma once

namespace glint {

// Draws the whole play field and its texts from the world state; moves nothing.
void DrawFrame();

}  // namespace glint
