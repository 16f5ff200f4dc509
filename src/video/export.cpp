// The export: options, the recording's size, the program set up to draw and sound into memory,
// the per-frame capture, and the file written whole or not at all.
#include "video/export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "framework/data_tree.h"
#include "framework/display_setup.h"
#include "framework/engine_test.h"
#include "framework/frame_pump.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/settings.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "platform/headless/capture_mixer.h"
#include "platform/headless/manual_clock.h"
#include "platform/system.h"
#include "video/capture.h"

namespace video {
namespace {

constexpr int kLogicFps = 60;
constexpr int kSoundPerFrame = AudioRate / kLogicFps;  // 800
constexpr int kDefaultLines = 720;
constexpr int kUsage = 64, kSoftware = 70, kCannotCreate = 73, kWriteFailed = 74;

using Clock = std::chrono::steady_clock;

std::atomic<int> stop_signal{0};

extern "C" void NoteStopSignal(int signal) {
    stop_signal.store(signal);
}

// Ends the playback from inside a frame: the export stopped for a signal, or the encoder failed.
struct ExportStopped {};

bool ParseSize(const std::string& text, int& width, int& height) {
    char* end = nullptr;
    width = static_cast<int>(std::strtol(text.c_str(), &end, 10));
    if (!end || *end != 'x') return false;
    const char* rest = end + 1;
    height = static_cast<int>(std::strtol(rest, &end, 10));
    return end && *end == '\0' && end != rest;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The recorded screen's virtual size, from the play settings the replay starts with.
bool RecordedScreen(const framework::ReplayHeader& header, int& width, int& height) {
    const std::size_t count = header.play_settings.size();
    if (count < 8) return false;
    width = header.play_settings[count - 7];
    height = header.play_settings[count - 6];
    return width > 0 && height > 0;
}

// The video's size: the one asked for when it has the recorded screen's shape, else 720 lines
// in that shape (rounded to even widths, as 4:2:0 pictures need).
bool ChooseSize(const ExportOptions& options, int virtual_width, int virtual_height, int& width, int& height,
                std::string& why) {
    if (options.width == 0) {
        height = kDefaultLines;
        width = (kDefaultLines * virtual_width / virtual_height) / 2 * 2;
        return true;
    }
    width = options.width;
    height = options.height;
    int shape_width = 0, shape_height = 0;
    framework::ChooseVirtualResolution(width, height, shape_width, shape_height);
    if (!framework::ModeShapeUsable(width, height) || shape_width != virtual_width ||
        shape_height != virtual_height) {
        why = "the replay's screen is " + std::to_string(virtual_width) + "x" + std::to_string(virtual_height) +
              ": the size must have its shape (" + std::to_string(kDefaultLines * virtual_width / virtual_height) +
              "x720, for one)";
        return false;
    }
    if (width % 2 != 0 || height % 2 != 0 || height < 240 || height > 2160 || width > 3840) {
        why = "the size must be even, 240 to 2160 lines and at most 3840 wide";
        return false;
    }
    return true;
}

// Standard output silenced while it lives: the game's own diagnostic lines stay off it, so the
// checker's answer is the only thing printed there.
class QuietOutput {
  public:
    QuietOutput() {
        std::fflush(stdout);
        kept_ = dup(STDOUT_FILENO);
        const int sink = open("/dev/null", O_WRONLY);
        if (sink >= 0) {
            dup2(sink, STDOUT_FILENO);
            close(sink);
        }
    }
    ~QuietOutput() {
        std::fflush(stdout);
        if (kept_ >= 0) {
            dup2(kept_, STDOUT_FILENO);
            close(kept_);
        }
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

  private:
    int kept_ = -1;
};

// SIGINT and SIGTERM noted instead of ending the process, while it lives; SIGXFSZ ignored, so
// that a file-size limit fails the write as a full disk does instead of ending the process with
// the temporary file left behind.
class StopSignals {
  public:
    StopSignals() {
        stop_signal.store(0);
        struct sigaction action {};
        action.sa_handler = NoteStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &old_int_);
        sigaction(SIGTERM, &action, &old_term_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &old_xfsz_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGTERM, &old_term_, nullptr);
        sigaction(SIGXFSZ, &old_xfsz_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct sigaction old_int_ {};
    struct sigaction old_term_ {};
    struct sigaction old_xfsz_ {};
};

// Seconds spent on the drawing side: processor time of the main thread per stage, and the
// waits in wall time (a read-back waits for the rasteriser's threads to finish the frame).
struct CaptureTimes {
    double read_back = 0, sound = 0;            // main thread, processor time
    double read_back_wait = 0, encoder_wait = 0;  // wall time
    double main_thread = 0, process = 0;        // processor time while armed
};

// Everything a frame of the game does with the capture.
class Recorder {
  public:
    // options must outlive the recorder.
    Recorder(Encoder& encoder, const ExportOptions& options, std::uint32_t total_frames)
        : encoder_(encoder), options_(options), total_(total_frames), sound_(kSoundPerFrame * 2) {}

    void Arm() {
        armed_ = true;
        start_ms_ = platform::MilliSecs();
        last_pump_ = framework::PumpPresents;
        started_ = last_report_ = Clock::now();
        times_.main_thread = -ThreadCpuSeconds();
        times_.process = -ProcessCpuSeconds();
    }
    void Disarm() {
        armed_ = false;
        times_.main_thread += ThreadCpuSeconds();
        times_.process += ProcessCpuSeconds();
        finished_ = Clock::now();
    }
    std::uint32_t Frames() const { return frames_; }
    const CaptureTimes& Times() const { return times_; }
    double Elapsed() const {
        return std::chrono::duration<double>((armed_ ? Clock::now() : finished_) - started_).count();
    }
    bool StillSaved() const { return still_saved_; }
    // Why the recording stopped on its side; empty when it did not.
    const std::string& Failure() const { return failure_; }
    const char* CodecName() const { return options_.codec == Codec::Vp8 ? "VP8" : "VP9"; }

    // The observer of every present: the frame pump's are the game's frames; other presents (the
    // game over shown on the last frame) are not frames of the game and are left out.
    void OnPresent(platform::VideoSink& sink) {
        if (!armed_ || framework::PumpPresents == last_pump_) return;
        last_pump_ = framework::PumpPresents;
        if (stop_signal.load() != 0) throw ExportStopped{};
        ++frames_;
        std::vector<std::uint8_t> picture;
        double cpu = ThreadCpuSeconds();
        auto wall = Clock::now();
        if (options_.fps == kLogicFps || frames_ % 2 == 1) {
            picture = encoder_.TakePictureBuffer();
            if (!ReadBackBgraBottomUp(sink, picture.data())) {
                failure_ = "OpenGL could not read frame " + std::to_string(frames_) + " back";
                throw ExportStopped{};
            }
            if (static_cast<int>(frames_) == options_.still_frame) SaveStill(picture, sink.Width(), sink.Height());
        }
        times_.read_back_wait += Seconds(wall, Clock::now());
        times_.read_back += ThreadCpuSeconds() - cpu;
        cpu = ThreadCpuSeconds();
        platform::headless::MixCaptured(sound_.data(), kSoundPerFrame);
        times_.sound += ThreadCpuSeconds() - cpu;
        wall = Clock::now();
        if (!encoder_.Push(std::move(picture), sound_.data(), kSoundPerFrame)) throw ExportStopped{};
        times_.encoder_wait += Seconds(wall, Clock::now());
        KeepTime();
        Progress(false);
    }

    // The progress line: frames done of all, frames a second, time left.
    void Progress(bool last) {
        const auto now = Clock::now();
        if (!last && now - last_report_ < std::chrono::milliseconds(tty_ ? 250 : 5000)) return;
        last_report_ = now;
        const double elapsed = Elapsed();
        const double rate = elapsed > 0 ? frames_ / elapsed : 0;
        const double left = rate > 0 && total_ > frames_ ? (total_ - frames_) / rate : 0;
        std::fprintf(stderr, "%sframe %u of %u, %.0f fps (%.2fx real time), %d:%02d left%s", tty_ ? "\r" : "",
                     frames_, total_, rate, rate / kLogicFps, static_cast<int>(left) / 60,
                     static_cast<int>(left) % 60, tty_ && !last ? "  " : "\n");
        std::fflush(stderr);
    }

  private:
    static double Seconds(Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    }

    // The replay's clock runs at exactly 60 frames a second of the video, so the music (which
    // follows the clock) keeps time with the pictures and the sound mixed for them.
    void KeepTime() {
        const int due = start_ms_ + static_cast<int>((static_cast<long long>(frames_) * 1000 + kLogicFps / 2) / kLogicFps);
        const int now = platform::MilliSecs();
        if (due > now) platform::headless::AdvanceClock(due - now);
    }

    // Saves the picture (BGRA, rows bottom first) as an opaque RGBA PNG.
    void SaveStill(const std::vector<std::uint8_t>& picture, int width, int height) {
        platform::Pixmap pixmap;
        pixmap.width = width;
        pixmap.height = height;
        pixmap.rgba.resize(picture.size());
        const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* from = picture.data() + (height - 1 - y) * row_bytes;
            std::uint8_t* to = pixmap.rgba.data() + y * row_bytes;
            for (std::size_t x = 0; x < row_bytes; x += 4) {
                to[x] = from[x + 2];
                to[x + 1] = from[x + 1];
                to[x + 2] = from[x];
                to[x + 3] = 255;
            }
        }
        still_saved_ = platform::SavePixmapPNG(pixmap, options_.still_path, 1);
    }

    Encoder& encoder_;
    const ExportOptions& options_;
    std::uint32_t total_;
    std::vector<float> sound_;
    bool armed_ = false;
    bool tty_ = isatty(STDERR_FILENO) != 0;
    int start_ms_ = 0;
    unsigned last_pump_ = 0;
    std::uint32_t frames_ = 0;
    bool still_saved_ = false;
    std::string failure_;
    CaptureTimes times_;
    Clock::time_point started_, last_report_, finished_;
};

// Enters the data tree beside the program and the game's folder, with the player's setup (its
// volumes among it), as the game's start-up does; nothing is logged.
void EnterGameFolder() {
    platform::EnterExecutableFolder();
    framework::EnterDataTree();
    framework::ReadSetupFile();
    platform::ChangeDir(framework::GameFolder());
}

// Opens the display at the video's size with OpenGL and loads everything drawn, as the game's display setup does.
bool OpenDisplay(int width, int height, int virtual_width, int virtual_height, std::string& why) {
    if (!platform::SetGraphicsDriver(platform::RendererOpenGL, 2)) {
        why = "OpenGL is not available (SDL's offscreen driver with EGL)";
        return false;
    }
    framework::DisplayWidth = width;
    framework::DisplayHeight = height;
    if (!platform::Graphics(width, height, 0, 0, 0) || platform::GraphicsWidth() != width ||
        platform::GraphicsHeight() != height) {
        why = "cannot open an OpenGL surface of " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    framework::VirtualWidth = virtual_width;
    framework::VirtualHeight = virtual_height;
    platform::SetVirtualResolution(static_cast<float>(virtual_width), static_cast<float>(virtual_height));
    framework::LoadCommonAssets();
    if (framework::Game.load_game_assets) framework::Game.load_game_assets();
    // The diagnostics overlay is the player's own tool, not part of the game's picture.
    framework::OverlayOn = 0;
    return true;
}

// A temporary name beside the output, hidden, unique to this process.
std::string TemporaryName(const std::filesystem::path& output) {
    // Appended, not a literal plus a temporary: GCC 12 warns falsely (-Wrestrict) on that at -O3.
    std::string name = ".";
    name += output.filename().string();
    name += '.';
    name += std::to_string(getpid());
    name += ".part";
    return (output.parent_path() / name).string();
}

// The cost of each stage per frame of the game, in processor milliseconds (what the machine's
// other work does not change), and the waits of the drawing thread.
void PrintStats(const Recorder& recorder, Encoder& encoder) {
    const EncoderTimes e = encoder.Times();
    const CaptureTimes& c = recorder.Times();
    const double ms = 1000.0 / std::max<std::uint32_t>(recorder.Frames(), 1);
    const double pictures = 1000.0 / static_cast<double>(std::max<std::int64_t>(encoder.PicturesWritten(), 1));
    const double game = c.main_thread - c.read_back - c.sound;
    const double rasteriser = c.process - c.main_thread - e.total;
    std::fprintf(stderr,
                 "processor ms per frame: game and drawing calls %.2f, rasterising %.2f, read-back %.2f, "
                 "sound mix %.3f, sound encoding %.2f\n"
                 "processor ms per picture: BGRA to YUV %.2f, %s encoding %.2f\n"
                 "wall ms per frame: %.2f in all, read-back (waiting for the rasteriser) %.2f, waiting for "
                 "the encoder %.2f\n",
                 game * ms, rasteriser * ms, c.read_back * ms, c.sound * ms, e.audio * ms, e.convert * pictures,
                 recorder.CodecName(), e.video * pictures, recorder.Elapsed() * ms, c.read_back_wait * ms,
                 c.encoder_wait * ms);
}

// What an export is to make, decided before anything is opened.
struct Plan {
    ExportOptions options;  // with absolute paths: the export enters the program's folder
    std::string output, temporary;
    framework::ReplayHeader header;
    int virtual_width = 0, virtual_height = 0;
    EncoderSettings settings;
};

// Reads the replay's header and settles the size and the encoder; false with the result filled
// when the replay cannot be read or the video cannot be made.
bool MakePlan(const ExportOptions& options, Plan& plan, ExportResult& result) {
    namespace fs = std::filesystem;
    std::error_code error;
    plan.options = options;
    plan.options.replay = fs::absolute(options.replay, error).string();
    if (!options.still_path.empty()) plan.options.still_path = fs::absolute(options.still_path, error).string();
    plan.output = fs::absolute(options.output, error).string();
    plan.temporary = TemporaryName(plan.output);
    std::string why;
    if (!framework::ReadReplayHeader(plan.options.replay, plan.header, why)) {
        result.status = plan.header.format_version != framework::ReplayFormatVersion ? 3 : 2;
        result.message = options.replay + ": " + why;
        return false;
    }
    if (!RecordedScreen(plan.header, plan.virtual_width, plan.virtual_height)) {
        result.status = 2;
        result.message = options.replay + ": the replay names no screen size";
        return false;
    }
    EncoderSettings& s = plan.settings;
    if (!ChooseSize(options, plan.virtual_width, plan.virtual_height, s.width, s.height, why) ||
        !EncoderAvailable(options.codec, why)) {
        result.status = kUsage;
        result.message = "cannot make " + options.output + ": " + why;
        return false;
    }
    s.fps = options.fps;
    s.codec = options.codec;
    s.quality = options.quality;
    // The drawing thread keeps one core busy; libvpx's threads wait busily, so only the other
    // cores are its.
    s.threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
    return true;
}

// The program as the checker sets it up, with the capture in place of the headless display and
// mixer, every frame drawn, the game's folder entered and the display open at the video's size.
bool SetUpProgram(const Plan& plan, const std::function<void()>& prepare, Recorder& recorder, std::string& why) {
    QuietOutput quiet;
    prepare();
    // SDL's off-screen driver draws with Mesa's EGL: no window system is needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform::headless::UseCaptureAudio(AudioRate);
    InstallCaptureDisplay([&recorder](platform::VideoSink& sink) { recorder.OnPresent(sink); });
    framework::FullSpriteBudgets = true;
    framework::DrawEveryFrame = true;
    // A game that no longer plays out as recorded is still shown to the end of its tape.
    framework::ContinuePastDifferences(true);
    EnterGameFolder();
    return OpenDisplay(plan.settings.width, plan.settings.height, plan.virtual_width, plan.virtual_height, why);
}

// After the playback: the file finished and renamed into place, or removed with the reason.
void Conclude(const Plan& plan, bool stopped, Recorder& recorder, Encoder& encoder, ExportResult& result) {
    const framework::ReplayOutcome::Kind kind = result.outcome.kind;
    const bool unplayable =
        !stopped && (kind == framework::ReplayOutcome::Unreadable || kind == framework::ReplayOutcome::OtherVersion);
    std::string why;
    if (!stopped && stop_signal.load() == 0 && !unplayable) {
        recorder.Progress(true);
        if (encoder.Finish(why) && stop_signal.load() == 0) {
            if (std::rename(plan.temporary.c_str(), plan.output.c_str()) == 0) {
                if (plan.options.still_frame > 0 && !recorder.StillSaved())
                    result.note = "frame " + std::to_string(plan.options.still_frame) + " was not saved to " +
                                  plan.options.still_path;
                if (plan.options.stats) PrintStats(recorder, encoder);
                result.played = true;
                return;
            }
            why = "cannot rename " + plan.temporary + " to it";
        }
    }
    if (why.empty()) why = encoder.Error();
    encoder.Abort();
    std::remove(plan.temporary.c_str());
    const std::string& output = plan.options.output;
    if (stop_signal.load() != 0) {
        result.status = 128 + stop_signal.load();
        result.message = "stopped by signal " + std::to_string(stop_signal.load()) + ": " + output + " was not written";
    } else if (!recorder.Failure().empty()) {
        result.status = kSoftware;
        result.message = recorder.Failure() + ": " + output + " was not written";
    } else if (unplayable) {
        result.status = kind == framework::ReplayOutcome::Unreadable ? 2 : 3;
        result.message = plan.options.replay + ": " + result.outcome.message;
    } else {
        result.status = kWriteFailed;
        result.message = "could not write " + output + ": " + why;
    }
}

}  // namespace

bool ParseExportArguments(int count, const char* const* words, ExportOptions& options, std::string& why) {
    if (count < 3 || std::string(words[1]) != "--video") {
        why = "expected FILE --video OUT.webm";
        return false;
    }
    options.replay = words[0];
    options.output = words[2];
    if (!EndsWith(options.output, ".webm")) {
        why = "the video's name must end in .webm: " + options.output;
        return false;
    }
    for (int i = 3; i < count; ++i) {
        const std::string word = words[i];
        const bool has_value = i + 1 < count;
        const std::string value = has_value ? words[i + 1] : "";
        if (word == "--stats") {
            options.stats = true;
            continue;
        }
        if (!has_value) {
            why = "unknown option or missing value: " + word;
            return false;
        }
        ++i;
        if (word == "--size") {
            if (!ParseSize(value, options.width, options.height) || options.width <= 0 || options.height <= 0) {
                why = "--size takes WIDTHxHEIGHT, as 960x720: " + value;
                return false;
            }
        } else if (word == "--fps") {
            if (value != "60" && value != "30") {
                why = "--fps takes 60 or 30: " + value;
                return false;
            }
            options.fps = std::atoi(value.c_str());
        } else if (word == "--quality") {
            if (value != "fast" && value != "good") {
                why = "--quality takes fast or good: " + value;
                return false;
            }
            options.quality = value == "fast" ? Quality::Fast : Quality::Good;
        } else if (word == "--codec") {
            if (value != "vp8" && value != "vp9") {
                why = "--codec takes vp8 or vp9: " + value;
                return false;
            }
            options.codec = value == "vp8" ? Codec::Vp8 : Codec::Vp9;
            options.codec_given = true;
        } else if (word == "--still") {
            options.still_frame = std::atoi(value.c_str());
            if (options.still_frame <= 0 || i + 1 >= count || !EndsWith(words[i + 1], ".png")) {
                why = "--still takes a frame number from 1 and a file name ending in .png";
                return false;
            }
            options.still_path = words[++i];
        } else {
            why = "unknown option: " + word;
            return false;
        }
    }
    if (!options.codec_given) options.codec = DefaultCodec(options.quality);
    return true;
}

ExportResult ExportReplay(const ExportOptions& options, const std::function<void()>& prepare,
                          const std::function<framework::ReplayOutcome(const std::string&)>& play) {
    ExportResult result;
    Plan plan;
    if (!MakePlan(options, plan, result)) return result;
    StopSignals signals;
    Encoder encoder;
    Recorder recorder(encoder, plan.options, plan.header.frame_count);
    std::string why;
    if (!SetUpProgram(plan, prepare, recorder, why)) {
        result.status = kSoftware;
        result.message = why;
        return result;
    }
    if (!encoder.Open(plan.temporary, plan.settings, why)) {
        encoder.Abort();
        std::remove(plan.temporary.c_str());
        result.status = kCannotCreate;
        result.message = "cannot make " + options.output + ": " + why;
        return result;
    }
    recorder.Arm();
    bool stopped = false;
    try {
        result.outcome = play(plan.options.replay);
    } catch (const ExportStopped&) {
        stopped = true;
    }
    recorder.Disarm();
    Conclude(plan, stopped, recorder, encoder, result);
    return result;
}

}  // namespace video
