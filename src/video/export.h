// Exporting a replay to a video file: the replay plays as the checker plays it, on the headless
// clock and input, while every frame of the game is drawn with OpenGL at the video's size on an
// off-screen surface, read back, and encoded with the sound of the game's channels into WebM.
#pragma once

#include <functional>
#include <string>

#include "framework/replay.h"
#include "video/encoder.h"

namespace video {

struct ExportOptions {
    std::string replay;  // the replay file
    std::string output;  // ends in ".webm"
    int width = 0, height = 0;  // 0: 720 lines in the shape of the recorded screen
    int fps = 60;               // 60: every frame of the game; 30: every other one
    Quality quality = Quality::Fast;
    bool codec_given = false;  // else the quality's DefaultCodec
    Codec codec = Codec::Vp8;
    int still_frame = 0;     // > 0: also saves that frame of the game, as drawn, as a PNG
    std::string still_path;  // where
    bool stats = false;      // the time each stage took, per frame, on standard error
};

// Reads `FILE --video OUT.webm [options]` (the words after the program's name); false with why
// for words it does not know, a value it cannot use or an output name that does not end in
// ".webm".
bool ParseExportArguments(int count, const char* const* words, ExportOptions& options, std::string& why);

// How an export went. When played is false, nothing was played and status is the exit status
// (2 unreadable, 3 another version, 64 a size or codec it cannot make, 70 the display or encoder
// failed, 73 the file cannot be created, 74 writing failed, 128 + n stopped by signal n) and
// message says why. When played is true the video is complete and outcome says whether the game
// still plays out as recorded.
struct ExportResult {
    bool played = false;
    int status = 0;
    std::string message;
    std::string note;  // something to say even though the video is complete; empty when nothing
    framework::ReplayOutcome outcome;
};

// Exports the replay. prepare puts the program's tables at their start-up state with the game
// connected and the headless back-ends installed; play plays a replay file to its end in
// ReplayMode::Verify. The output appears whole or not at all: it is written under a temporary
// name beside it and renamed when complete; an interruption (SIGINT, SIGTERM) or a failed write
// leaves neither file.
ExportResult ExportReplay(const ExportOptions& options, const std::function<void()>& prepare,
                          const std::function<framework::ReplayOutcome(const std::string&)>& play);

}  // namespace video
