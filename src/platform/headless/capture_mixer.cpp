// The capture mixer: the software mixing kernel driven by the caller instead of a device.
#include "platform/headless/capture_mixer.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/audio_driver.h"

namespace platform::headless {
namespace {

class CaptureDriver;
CaptureDriver* installed = nullptr;  // owned by the audio services while installed

class CaptureDriver final : public detail::AudioDriver {
  public:
    explicit CaptureDriver(int rate) : rate_(rate) {}
    // Another back-end installed in its place ends it, and the capture with it.
    ~CaptureDriver() override {
        if (installed == this) installed = nullptr;
    }

    bool Silent() const override { return false; }
    int VoiceCount() const override { return detail::kMaxVoices; }

    void Start(int voice, const Sound& sound, const detail::VoiceParams& params, bool paused) override {
        Voice& v = voices_[voice];
        v = Voice{};
        v.held = sound;
        v.mix.sound = sound.get();
        v.mix.loop = sound->loop;
        detail::ConfigureMixVoice(v.mix, params, rate_);
        v.paused = paused;
    }
    void Stop(int voice) override { voices_[voice] = Voice{}; }
    void Pause(int voice, bool paused) override { voices_[voice].paused = paused; }
    void Update(int voice, const detail::VoiceParams& params) override {
        if (voices_[voice].held) detail::ConfigureMixVoice(voices_[voice].mix, params, rate_);
    }
    bool Sounding(int voice) override { return voices_[voice].held && !voices_[voice].finished; }

    void Mix(float* out, int frames) {
        std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
        for (Voice& v : voices_) {
            if (!v.held || v.paused || v.finished) continue;
            if (!detail::MixVoice(v.mix, out, frames)) v.finished = true;
        }
        // Many loud voices can add up past full scale; an encoder is given the clipped sound the
        // player's mixer would have made.
        for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }

  private:
    struct Voice {
        Sound held;  // keeps the sample alive while mix points into it
        detail::MixVoiceState mix;
        bool paused = false;
        bool finished = false;  // a one-shot mixed to its end
    };
    int rate_;
    std::array<Voice, detail::kMaxVoices> voices_{};
};

}  // namespace

void UseCaptureAudio(int rate) {
    auto driver = std::make_unique<CaptureDriver>(rate);
    installed = driver.get();
    detail::InstallTestAudioDriver(std::move(driver));
}

void MixCaptured(float* out, int frames) {
    if (installed) {
        installed->Mix(out, frames);
    } else {
        std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    }
}

bool CaptureAudioActive() {
    return installed != nullptr;
}

}  // namespace platform::headless
