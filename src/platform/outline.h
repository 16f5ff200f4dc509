// The outline of the visible part of an image frame: a quadrilateral (or triangle) inside the
// frame around every texel that can come out of sampling with any alpha at all. Drawn instead of
// the frame's rectangle, it leaves out pixels that would only blend in nothing (fully transparent
// texels), with the same two triangles: a software rasteriser works in blocks of pixels and
// pays for every triangle, so outlines with more corners cost more than the pixels they save
// (eight corners drawn as a fan of six triangles made 20-pixel sprites 1.7 times slower on
// llvmpipe for 14 % fewer pixels).
#pragma once

#include <cstdint>

#include "platform/draw.h"

namespace platform::detail {

// Corners an outline may have: drawn as one quad, its corners in order around the edge.
inline constexpr int kMaxOutlineCorners = 4;

// The outline of one frame of width x height texels (RGBA8, rows row_pixels apart): in frame
// pixels, x to the right and y down, 3 or 4 corners in order around the edge. Sampled with
// `filtered`, a texel reaches half a texel beyond its own square. The result has no corners (the
// whole frame is drawn) when the outline would not leave out a worthwhile part of the frame, or
// when no texel is visible at all.
ImageOutline FindOutline(const std::uint8_t* rgba, int width, int height, int row_pixels, bool filtered);

// Whether drawing only the visible part gives the same pixels as the whole quad in this blend
// mode: true where a fully transparent texel leaves its pixel unchanged (mask, alpha and light
// blending), false for solid and shade blending, which write or multiply whatever the texel is.
bool OutlineKeepsPixels(int blend_mode);

}  // namespace platform::detail
