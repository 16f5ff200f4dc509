// The WebM writer on libavformat, libavcodec (libvpx, libopus) and libswscale.
#include "video/encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <ctime>
#include <cstring>
#include <memory>

namespace video {
namespace {

// Steps waiting for the encoder before Push waits: enough to ride out a slow frame, few enough
// that a long export holds little memory.
constexpr std::size_t kQueueSteps = 4;

const char* EncoderName(Codec codec) {
    return codec == Codec::Vp9 ? "libvpx-vp9" : "libvpx";
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Rate control: a constant quality with a bitrate ceiling, in libvpx's real-time mode (its
// "good" mode costs several times the time for a few per cent of size). Measured on the golden
// games at 960 x 720 on one thread (bench/video.sh): VP8 at speed 6 takes 3.6 to 4.6 ms a frame
// for 16 to 18 MB a minute; VP9 at speed 8 about 4.9 ms for 10 to 11 MB, both above 35 dB of
// PSNR on the busiest frames; at 1280 x 960 VP8 takes 6 ms and VP9 8 to 9 ms. Fast is VP8, good
// is VP9 (DefaultCodec). VP8's speed is given negative: a positive one lets libvpx change
// it with the time each frame takes, so the same replay would not give the same file.
void SetVideoOptions(AVDictionary** options, AVCodecContext* context, const EncoderSettings& s) {
    const bool fast = s.quality == Quality::Fast;
    const double pixels_per_second = static_cast<double>(s.width) * s.height * s.fps;
    // The ceiling in bits a pixel: 2.5 Mbit/s at 960 x 720 and 60 frames a second for fast
    // (under 19 MB a minute at worst), 2 Mbit/s for good; calm scenes take far less.
    context->bit_rate = static_cast<std::int64_t>(pixels_per_second * (fast ? 0.06 : 0.048));
    context->gop_size = s.fps * 5;
    context->thread_count = s.threads;
    av_dict_set(options, "deadline", "realtime", 0);
    av_dict_set(options, "lag-in-frames", "0", 0);
    if (s.codec == Codec::Vp8) {
        av_dict_set(options, "cpu-used", "-6", 0);
        av_dict_set(options, "crf", fast ? "12" : "16", 0);
    } else {
        av_dict_set(options, "cpu-used", "8", 0);
        av_dict_set(options, "crf", fast ? "30" : "34", 0);
        av_dict_set(options, "row-mt", "1", 0);
    }
}

}  // namespace

struct Encoder::Codecs {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    bool small_last_frame = false;
    std::int64_t next_sound_pts = 0;

    ~Codecs() {
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

double ThreadCpuSeconds() {
    return CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double ProcessCpuSeconds() {
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

Codec DefaultCodec(Quality quality) {
    return quality == Quality::Fast ? Codec::Vp8 : Codec::Vp9;
}

bool EncoderAvailable(Codec codec, std::string& why) {
    if (!avcodec_find_encoder_by_name(EncoderName(codec))) {
        why = std::string("this libavcodec has no ") + EncoderName(codec) + " encoder";
        return false;
    }
    if (!avcodec_find_encoder_by_name("libopus")) {
        why = "this libavcodec has no libopus encoder";
        return false;
    }
    return true;
}

Encoder::~Encoder() {
    Abort();
}

bool Encoder::Open(const std::string& path, const EncoderSettings& settings, std::string& why) {
    settings_ = settings;
    // libvpx's version banner and the muxer's notes are not for the player.
    av_log_set_level(AV_LOG_ERROR);
    auto av = std::make_unique<Codecs>();
    if (avformat_alloc_output_context2(&av->format, nullptr, "webm", path.c_str()) < 0 || !av->format) {
        why = "libavformat cannot write WebM";
        return false;
    }
    const AVCodec* video_codec = avcodec_find_encoder_by_name(EncoderName(settings.codec));
    const AVCodec* audio_codec = avcodec_find_encoder_by_name("libopus");
    if (!video_codec || !audio_codec) {
        EncoderAvailable(settings.codec, why);
        return false;
    }
    // No random segment identifier or date: the same replay gives the same file, byte for byte.
    av->format->flags |= AVFMT_FLAG_BITEXACT;
    const bool global_header = (av->format->oformat->flags & AVFMT_GLOBALHEADER) != 0;

    av->video = avcodec_alloc_context3(video_codec);
    AVCodecContext* v = av->video;
    v->width = settings.width;
    v->height = settings.height;
    v->time_base = AVRational{1, settings.fps};
    v->framerate = AVRational{settings.fps, 1};
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->color_range = AVCOL_RANGE_MPEG;
    v->colorspace = AVCOL_SPC_SMPTE170M;
    if (global_header) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    SetVideoOptions(&options, v, settings);
    int result = avcodec_open2(v, video_codec, &options);
    av_dict_free(&options);
    if (result < 0) {
        why = std::string("cannot open the ") + EncoderName(settings.codec) + " encoder: " + AvError(result);
        return false;
    }

    av->audio = avcodec_alloc_context3(audio_codec);
    AVCodecContext* a = av->audio;
    a->sample_rate = AudioRate;
    a->sample_fmt = AV_SAMPLE_FMT_FLT;
    av_channel_layout_default(&a->ch_layout, 2);
    a->bit_rate = 96000;
    // Half of libopus's effort (its default is the most) halves the sound's share of the time.
    a->compression_level = settings.quality == Quality::Fast ? 5 : 10;
    a->time_base = AVRational{1, AudioRate};
    if (global_header) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    result = avcodec_open2(a, audio_codec, nullptr);
    if (result < 0) {
        why = "cannot open the Opus encoder: " + AvError(result);
        return false;
    }

    av->video_stream = avformat_new_stream(av->format, nullptr);
    av->audio_stream = avformat_new_stream(av->format, nullptr);
    if (!av->video_stream || !av->audio_stream ||
        avcodec_parameters_from_context(av->video_stream->codecpar, v) < 0 ||
        avcodec_parameters_from_context(av->audio_stream->codecpar, a) < 0) {
        why = "cannot set up the WebM streams";
        return false;
    }
    av->video_stream->time_base = v->time_base;
    av->audio_stream->time_base = a->time_base;

    av->scaler = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGRA, settings.width, settings.height,
                                AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    av->picture = av_frame_alloc();
    av->sound = av_frame_alloc();
    av->packet = av_packet_alloc();
    if (!av->scaler || !av->picture || !av->sound || !av->packet) {
        why = "out of memory";
        return false;
    }
    av->picture->format = AV_PIX_FMT_YUV420P;
    av->picture->width = settings.width;
    av->picture->height = settings.height;
    av->sound->format = AV_SAMPLE_FMT_FLT;
    av->sound->sample_rate = AudioRate;
    av_channel_layout_default(&av->sound->ch_layout, 2);
    av->sound->nb_samples = a->frame_size > 0 ? a->frame_size : 960;
    av->small_last_frame = (audio_codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    if (av_frame_get_buffer(av->picture, 0) < 0 || av_frame_get_buffer(av->sound, 0) < 0) {
        why = "out of memory";
        return false;
    }

    result = avio_open(&av->format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) {
        why = "cannot create it: " + AvError(result);
        return false;
    }
    result = avformat_write_header(av->format, nullptr);
    if (result < 0) {
        why = "cannot write: " + AvError(result);
        return false;
    }
    av_ = av.release();
    thread_ = std::thread(&Encoder::Run, this);
    return true;
}

std::vector<std::uint8_t> Encoder::TakePictureBuffer() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_pictures_.empty()) {
        return std::vector<std::uint8_t>(static_cast<std::size_t>(settings_.width) * settings_.height * 4);
    }
    std::vector<std::uint8_t> buffer = std::move(spare_pictures_.back());
    spare_pictures_.pop_back();
    return buffer;
}

bool Encoder::Push(std::vector<std::uint8_t> picture, const float* sound, int sound_frames) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < kQueueSteps || failed_ || !av_; });
    if (failed_ || !av_) return false;
    Step step;
    step.picture = std::move(picture);
    step.sound.assign(sound, sound + static_cast<std::ptrdiff_t>(sound_frames) * 2);
    queue_.push_back(std::move(step));
    changed_.notify_all();
    return true;
}

void Encoder::Fail(const std::string& why) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!failed_) error_ = why;
    failed_ = true;
    changed_.notify_all();
}

void Encoder::Run() {
    for (;;) {
        Step step;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || finishing_ || stopping_; });
            if (stopping_ || failed_) break;
            if (queue_.empty()) break;  // finishing, and everything is encoded
            step = std::move(queue_.front());
            queue_.pop_front();
            changed_.notify_all();
        }
        if (!EncodeStep(step)) break;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!step.picture.empty()) spare_pictures_.push_back(std::move(step.picture));
    }
    bool stopping;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping = stopping_ || failed_;
    }
    if (!stopping && Drain(true)) {
        const int result = av_write_trailer(av_->format);
        if (result < 0) Fail(AvError(result));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    times_.total = ThreadCpuSeconds();
    changed_.notify_all();
}

// Sends a frame (nullptr: the end) to a codec and writes every packet it gives back.
namespace {

int SendAndWrite(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame,
                 AVPacket* packet, std::string& why) {
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) {
        why = "the encoder failed: " + AvError(result);
        return result;
    }
    while ((result = avcodec_receive_packet(codec, packet)) == 0) {
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        result = av_interleaved_write_frame(format, packet);
        if (result < 0 || (format->pb && format->pb->error < 0)) {
            why = AvError(result < 0 ? result : format->pb->error);
            return result < 0 ? result : format->pb->error;
        }
    }
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
    why = "the encoder failed: " + AvError(result);
    return result;
}

}  // namespace

bool Encoder::EncodeStep(Step& step) {
    std::string why;
    if (!step.picture.empty()) {
        double start = ThreadCpuSeconds();
        if (av_frame_make_writable(av_->picture) < 0) {
            Fail("out of memory");
            return false;
        }
        // The rows come bottom first: the last one in memory is the top of the picture.
        const int row_bytes = settings_.width * 4;
        const std::uint8_t* rows[1] = {step.picture.data() + static_cast<std::size_t>(settings_.height - 1) * row_bytes};
        const int strides[1] = {-row_bytes};
        sws_scale(av_->scaler, rows, strides, 0, settings_.height, av_->picture->data, av_->picture->linesize);
        av_->picture->pts = pictures_;
        const double convert = ThreadCpuSeconds() - start;
        start = ThreadCpuSeconds();
        const int result = SendAndWrite(av_->format, av_->video, av_->video_stream, av_->picture, av_->packet, why);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            times_.convert += convert;
            times_.video += ThreadCpuSeconds() - start;
            ++pictures_;
        }
        if (result < 0) {
            Fail(why);
            return false;
        }
    }
    pending_sound_.insert(pending_sound_.end(), step.sound.begin(), step.sound.end());
    return Drain(false);
}

// Encodes the whole Opus frames of the pending sound; at the end also the last, shorter one.
bool Encoder::Drain(bool end) {
    const double start = ThreadCpuSeconds();
    const int frame_size = av_->sound->nb_samples;
    std::size_t used = 0;
    std::string why;
    int result = 0;
    for (;;) {
        const int left = static_cast<int>((pending_sound_.size() - used) / 2);
        if (left == 0 || (left < frame_size && !end)) break;
        const int frames = std::min(left, frame_size);
        // An encoder that takes no short last frame gets it padded with silence.
        const int padded = frames < frame_size && !av_->small_last_frame ? frame_size : frames;
        if (av_frame_make_writable(av_->sound) < 0) {
            Fail("out of memory");
            return false;
        }
        av_->sound->nb_samples = padded;
        float* samples = reinterpret_cast<float*>(av_->sound->data[0]);
        std::fill(samples, samples + static_cast<std::ptrdiff_t>(padded) * 2, 0.0f);
        std::memcpy(samples, pending_sound_.data() + used, static_cast<std::size_t>(frames) * 2 * sizeof(float));
        av_->sound->pts = av_->next_sound_pts;
        av_->next_sound_pts += padded;
        used += static_cast<std::size_t>(frames) * 2;
        result = SendAndWrite(av_->format, av_->audio, av_->audio_stream, av_->sound, av_->packet, why);
        av_->sound->nb_samples = frame_size;
        if (result < 0) break;
    }
    pending_sound_.erase(pending_sound_.begin(), pending_sound_.begin() + static_cast<std::ptrdiff_t>(used));
    if (result >= 0 && end) {
        result = SendAndWrite(av_->format, av_->audio, av_->audio_stream, nullptr, av_->packet, why);
        if (result >= 0) result = SendAndWrite(av_->format, av_->video, av_->video_stream, nullptr, av_->packet, why);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        times_.audio += ThreadCpuSeconds() - start;
        sound_frames_ = av_->next_sound_pts;
    }
    if (result < 0) {
        Fail(why);
        return false;
    }
    return true;
}

bool Encoder::Finish(std::string& why) {
    if (!av_) {
        why = "the file was not opened";
        return false;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    int result = 0;
    if (!failed_) {
        avio_flush(av_->format->pb);
        if (av_->format->pb->error < 0) Fail(AvError(av_->format->pb->error));
        result = avio_closep(&av_->format->pb);
        if (result < 0) Fail(AvError(result));
    }
    why = error_;
    Close();
    return !failed_;
}

void Encoder::Abort() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    Close();
}

void Encoder::Close() {
    delete av_;
    av_ = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
}

std::string Encoder::Error() {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

EncoderTimes Encoder::Times() {
    std::lock_guard<std::mutex> lock(mutex_);
    return times_;
}

std::int64_t Encoder::PicturesWritten() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_;
}

std::int64_t Encoder::SoundFramesWritten() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sound_frames_;
}

}  // namespace video
