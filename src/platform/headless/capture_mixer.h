// The capture mixer: an audio back-end that opens no device and makes sound only when asked,
// into memory, so that a recording of the output (a video export) gets exactly the channels'
// sound, frame by frame, however fast or slow the program runs.
#pragma once

namespace platform::headless {

// Installs a fresh capture mixer at `rate` output frames a second, stopping every channel. It
// stays in place across SetAudioDriver, which then only changes the name CurrentAudioDriver
// reports; AudioOutputIsSilent is false. Installing another audio back-end ends it. A channel set playing starts at the next MixCaptured.
void UseCaptureAudio(int rate);
// Mixes the next `frames` output frames of every playing, unpaused channel into out (interleaved
// left/right floats, full scale 1.0, clipped), and moves the channels on by as much: a one-shot
// sound stops counting as playing once it has been mixed to its end. Silence when the capture
// mixer is not installed.
void MixCaptured(float* out, int frames);
bool CaptureAudioActive();

}  // namespace platform::headless
