// The WebM writer: VP8 or VP9 pictures and Opus sound, encoded on a thread of its own so that
// drawing the next frames and encoding the last ones overlap.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace video {

enum class Codec { Vp8, Vp9 };
// Fast: quick to make; good: a smaller file at a higher quality for about twice the encoding time.
enum class Quality { Fast, Good };

// The codec a quality uses unless another is asked for: VP8 for fast, VP9 for good.
Codec DefaultCodec(Quality quality);

inline constexpr int AudioRate = 48000;

struct EncoderSettings {
    int width = 0, height = 0;  // even
    int fps = 60;
    Codec codec = Codec::Vp8;
    Quality quality = Quality::Fast;
    int threads = 1;  // the video encoder's own threads
};

// Processor time spent by the encoder's thread, in seconds (machine load does not count).
struct EncoderTimes {
    double convert = 0;  // BGRA to YUV 4:2:0
    double video = 0;    // the picture encoder
    double audio = 0;    // the sound encoder
    double total = 0;    // the thread's whole time, known once it has ended
};

// Processor time of the calling thread, and of the whole process, in seconds.
double ThreadCpuSeconds();
double ProcessCpuSeconds();

// Whether this machine's libavcodec has the encoder of the codec (and Opus).
bool EncoderAvailable(Codec codec, std::string& why);

class Encoder {
  public:
    Encoder() = default;
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Creates the file at path and starts the encoding thread; false with why when it cannot.
    bool Open(const std::string& path, const EncoderSettings& settings, std::string& why);
    // A picture buffer of width x height BGRA pixels, rows bottom first (as OpenGL reads them
    // back), to fill and hand to Push.
    std::vector<std::uint8_t> TakePictureBuffer();
    // Hands over one step of the recording: a picture (empty: no picture this step) and its
    // sound (interleaved stereo floats at AudioRate). Waits while the thread is a few frames
    // behind. False once encoding or writing has failed (Error says why).
    bool Push(std::vector<std::uint8_t> picture, const float* sound, int sound_frames);
    // Encodes what is left, ends the file and closes it; false with why when that fails.
    bool Finish(std::string& why);
    // Stops at once and closes the file unfinished (the caller deletes it).
    void Abort();
    std::string Error();
    EncoderTimes Times();
    // Pictures and sound frames written so far.
    std::int64_t PicturesWritten();
    std::int64_t SoundFramesWritten();

  private:
    struct Step {
        std::vector<std::uint8_t> picture;
        std::vector<float> sound;
    };
    struct Codecs;
    void Run();
    bool EncodeStep(Step& step);
    bool Drain(bool end);
    void Close();
    void Fail(const std::string& why);

    Codecs* av_ = nullptr;
    EncoderSettings settings_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Step> queue_;
    std::vector<std::vector<std::uint8_t>> spare_pictures_;
    std::vector<float> pending_sound_;  // thread only: sound not yet a whole Opus frame
    bool finishing_ = false, stopping_ = false, failed_ = false;
    std::string error_;
    EncoderTimes times_;
    std::int64_t pictures_ = 0, sound_frames_ = 0;
};

}  // namespace video
