// Frame capture: the real display system (OpenGL on an SDL window) with an observer that sees
// each frame in the back buffer right before it is presented, to read it back for a recording.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/video_sink.h"

namespace video {

// Called with the sink that drew the frame, before the frame is shown. May throw: the present
// is then not made.
using PresentObserver = std::function<void(platform::VideoSink& sink)>;

// Installs the SDL display system wrapped so that every present of a display it opens goes past
// observer first (closes any open display).
void InstallCaptureDisplay(PresentObserver observer);

// Reads the whole back buffer of the OpenGL sink about to present, as BGRA rows bottom first:
// the layout OpenGL (Mesa's too) keeps, so no pass is spent turning or swizzling it.
// width * height * 4 bytes; false on an OpenGL error.
bool ReadBackBgraBottomUp(platform::VideoSink& sink, std::uint8_t* bgra);

}  // namespace video
