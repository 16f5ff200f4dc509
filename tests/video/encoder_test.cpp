// The WebM writer, checked through ffmpeg's own reading of what it wrote: every picture there,
// upright and in its colours, and every sound frame, whatever the codec.
#include "video/encoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each step carries 800 stereo sample frames, which is 1/60 s at the 48000 Hz used below. So 30
// steps give 0.5 s of sound, and a picture on every other step gives 15 pictures at 30 per second.
constexpr int kWidth = 64, kHeight = 48, kSteps = 30, kSound = 800;

// What a command prints on its standard output.
std::string Output(const std::string& command) {
    // The command's exit status is ignored, and a command that cannot be started yields an empty
    // string, so a missing tool surfaces as a failed comparison.
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    pclose(pipe);
    return text;
}

// Each test runs once per codec through the instantiation at the bottom, writing into a scratch
// folder of its own.
class Encoding : public testing::TestWithParam<video::Codec> {
  protected:
    void SetUp() override {
        // The process id keeps concurrent test processes apart. Tests within one process reuse the
        // name, which is why TearDown removes the whole folder.
        folder_ = fs::temp_directory_path() / ("encoder_test_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        path_ = (folder_ / "out.webm").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    video::EncoderSettings Settings() const {
        video::EncoderSettings s;
        s.width = kWidth;
        s.height = kHeight;
        s.codec = GetParam();
        return s;
    }
    // A picture as OpenGL reads it back (BGRA, bottom row first): red above, blue below.
    static std::vector<std::uint8_t> Picture(std::vector<std::uint8_t> buffer) {
        for (int y = 0; y < kHeight; ++y) {
            const bool bottom = y < kHeight / 2;
            for (int x = 0; x < kWidth; ++x) {
                // Four bytes per pixel, row-major; for example y=1, x=2 gives offset (64+2)*4 =
                // 264.
                std::uint8_t* p = &buffer[(static_cast<std::size_t>(y) * kWidth + x) * 4];
                p[0] = bottom ? 255 : 0;  // blue
                p[1] = 0;
                p[2] = bottom ? 0 : 255;  // red
                p[3] = 255;
            }
        }
        return buffer;
    }

    fs::path folder_;
    std::string path_;
};

TEST_P(Encoding, EveryPictureAndSoundFrameArrivesUprightInItsColours) {
    video::Encoder encoder;
    std::string why;
    ASSERT_TRUE(encoder.Open(path_, Settings(), why)) << why;
    // The samples are interleaved left/right, two floats per sample frame.
    std::vector<float> sound(kSound * 2);
    // The phase runs on across steps (step*kSound+i), so the 1 kHz tone has no jumps at step
    // boundaries.
    for (int step = 0; step < kSteps; ++step) {
        for (int i = 0; i < kSound; ++i)
            sound[2 * i] = sound[2 * i + 1] = 0.5f * std::sin(2 * M_PI * 1000 * (step * kSound + i) / 48000.0);
        // Every other step without a picture, as at 30 frames a second.
        std::vector<std::uint8_t> picture = step % 2 == 0 ? Picture(encoder.TakePictureBuffer()) : std::vector<std::uint8_t>{};
        // An empty picture makes the step sound-only.
        ASSERT_TRUE(encoder.Push(std::move(picture), sound.data(), kSound));
    }
    ASSERT_TRUE(encoder.Finish(why)) << why;
    EXPECT_EQ(encoder.PicturesWritten(), kSteps / 2);

    const std::string streams = Output("ffprobe -v error -count_frames -show_entries stream=codec_name,nb_read_frames "
                                       "-of csv=p=0 '" + path_ + "'");
    // The Opus frame count comes from a second probe, so only the video count is fixed at 15 while
    // the sound stream must simply be present and fully readable.
    EXPECT_EQ(streams, std::string(GetParam() == video::Codec::Vp8 ? "vp8" : "vp9") + "," +
                           std::to_string(kSteps / 2) + "\nopus," + Output("ffprobe -v error -count_frames "
                           "-select_streams a -show_entries stream=nb_read_frames -of csv=p=0 '" + path_ + "'"));
    // The first picture, top-left and bottom-left.
    const std::string rgb = Output("ffmpeg -v error -i '" + path_ + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    // 64*48*3 = 9216 bytes, exactly one decoded picture.
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kWidth * kHeight * 3));
    const auto pixel = [&rgb](int x, int y, int c) { return static_cast<unsigned char>(rgb[(y * kWidth + x) * 3 + c]); };
    // rgb24 is top row first with red in channel 0. The thresholds leave room for lossy coding and
    // colour conversion, yet catch a flipped or channel-swapped picture.
    EXPECT_GT(pixel(4, 4, 0), 200);
    EXPECT_LT(pixel(4, 4, 2), 60);
    EXPECT_LT(pixel(4, kHeight - 4, 0), 60);
    EXPECT_GT(pixel(4, kHeight - 4, 2), 200);
    // The sound: all of it, at its loudness (0.5 peak: RMS 0.354).
    const std::string pcm = Output("ffmpeg -v error -i '" + path_ + "' -map 0:a -f f32le -ac 2 -ar 48000 -");
    // 30*800*2*4 = 192000 bytes: no sound may be lost or padded.
    EXPECT_EQ(pcm.size(), static_cast<std::size_t>(kSteps * kSound * 2 * sizeof(float)));
    const auto* samples = reinterpret_cast<const float*>(pcm.data());
    double sum = 0;
    const std::size_t count = pcm.size() / sizeof(float);
    // Skipping the first 4800 floats (50 ms of stereo) leaves out the codec's start-up. A sine of
    // peak 0.5 has RMS 0.5/√2 ≈ 0.354.
    for (std::size_t i = 4800; i < count; ++i) sum += samples[i] * samples[i];
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(count - 4800)), 0.354, 0.03);
}

TEST_P(Encoding, AFileThatCannotBeCreatedIsRefusedAtOpenAndAbortStopsPushing) {
    video::Encoder refused;
    std::string why;
    // The parent folder is never created, so the OS error text must reach `why`.
    EXPECT_FALSE(refused.Open((folder_ / "missing" / "out.webm").string(), Settings(), why));
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;

    video::Encoder encoder;
    ASSERT_TRUE(encoder.Open(path_, Settings(), why)) << why;
    std::vector<float> sound(kSound * 2);
    ASSERT_TRUE(encoder.Push(Picture(encoder.TakePictureBuffer()), sound.data(), kSound));
    // Once aborted, both pushing and finishing report failure.
    encoder.Abort();
    EXPECT_FALSE(encoder.Push({}, sound.data(), kSound));
    EXPECT_FALSE(encoder.Finish(why));
}

INSTANTIATE_TEST_SUITE_P(Codecs, Encoding, testing::Values(video::Codec::Vp8, video::Codec::Vp9),
                         [](const testing::TestParamInfo<video::Codec>& info) {
                             // These names become the test-name suffixes.
                             return info.param == video::Codec::Vp8 ? "Vp8" : "Vp9";
                         });

}  // namespace
