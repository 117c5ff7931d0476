// The FFmpeg backend of VideoDecoder: demuxing, decoding, RGBA conversion and float sound.
#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

#ifndef NC_FFMPEG_LINKED
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdio>

namespace nc {

namespace {

// FFmpeg's libraries, and the hundred-odd libraries they load in turn, are opened with the first
// clip: a start that shows no video neither maps them nor binds their symbols. Each is opened by
// the soname of the headers this file is built with, so every call keeps the ABI it was compiled for.
#define NC_FFMPEG_CALLS(X)                    \
    X(avutil, av_channel_layout_default)      \
    X(avutil, av_dict_free)                   \
    X(avutil, av_dict_set)                    \
    X(avutil, av_frame_alloc)                 \
    X(avutil, av_frame_free)                  \
    X(avutil, av_frame_unref)                 \
    X(avutil, av_log_set_level)               \
    X(avutil, av_strerror)                    \
    X(avcodec, av_packet_alloc)               \
    X(avcodec, av_packet_free)                \
    X(avcodec, av_packet_unref)               \
    X(avcodec, avcodec_alloc_context3)        \
    X(avcodec, avcodec_find_decoder)          \
    X(avcodec, avcodec_flush_buffers)         \
    X(avcodec, avcodec_free_context)          \
    X(avcodec, avcodec_get_name)              \
    X(avcodec, avcodec_open2)                 \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_receive_frame)         \
    X(avcodec, avcodec_send_packet)           \
    X(avformat, av_find_best_stream)          \
    X(avformat, av_guess_frame_rate)          \
    X(avformat, av_read_frame)                \
    X(avformat, av_seek_frame)                \
    X(avformat, avformat_close_input)         \
    X(avformat, avformat_find_stream_info)    \
    X(avformat, avformat_open_input)          \
    X(swresample, swr_alloc_set_opts2)        \
    X(swresample, swr_convert)                \
    X(swresample, swr_free)                   \
    X(swresample, swr_get_out_samples)        \
    X(swresample, swr_init)                   \
    X(swscale, sws_freeContext)               \
    X(swscale, sws_getCachedContext)          \
    X(swscale, sws_getCoefficients)           \
    X(swscale, sws_scale)                     \
    X(swscale, sws_setColorspaceDetails)

// Decodes a clip into RGBA pictures and interleaved float sound through a table of FFmpeg function
// pointers. VideoDecoder::Open fills that table on its first call, then builds a decoder and lets
// Init open the file, its streams and the converters. Each Next asks the video decoder for a
// picture and, while it has none, feeds it packets from the file; sound met on the way is decoded
// and appended to the caller's buffer. Rewind seeks back and clears what the finished pass left
// behind.
struct FfmpegCalls {
// The leading :: picks FFmpeg's own declaration, since the member has the same name. It stands
// inside decltype only, so the struct itself needs no symbol at link time.
#define NC_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
    NC_FFMPEG_CALLS(NC_FFMPEG_POINTER)
#undef NC_FFMPEG_POINTER
};
// Filled once, by the first VideoDecoder::Open; every decoder is made after that.
FfmpegCalls ff;

#ifdef NC_FFMPEG_LINKED
// A browser page has no shared libraries: FFmpeg is linked in and its calls are bound at once.
std::string LoadFfmpeg() {
#define NC_FFMPEG_BIND(library, name) ff.name = &::name;
    NC_FFMPEG_CALLS(NC_FFMPEG_BIND)
#undef NC_FFMPEG_BIND
    return {};
}
#else
// Opens the libraries and finds every call; the reason when one is missing, or nothing.
std::string LoadFfmpeg() {
    // Keeps the first failure only; later ones leave it as it is.
    std::string missing;
    auto openLibrary = [&](const char* soname) -> void* {
        void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
        if (!handle && missing.empty()) missing = dlerror();
        return handle;
    };
    // The header's major version becomes part of the file name, so a machine that has only another
    // major version gets an error here instead of mismatched structs.
    void* avutil = openLibrary("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR));
    void* avcodec = openLibrary("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR));
    void* avformat = openLibrary("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR));
    void* swresample = openLibrary("libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR));
    void* swscale = openLibrary("libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR));
    // Must come before the symbol search: dlsym does not take a null handle as a failed library
    // but may search the whole process instead. The handles are not closed, because the pointers
    // in ff need the libraries to stay loaded.
    if (!missing.empty()) return "cannot load FFmpeg: " + missing;
    auto find = [&](void* library, const char* name) -> void* {
        void* symbol = dlsym(library, name);
        if (!symbol && missing.empty()) missing = name;
        return symbol;
    };
// The first macro argument names one of the local handles above: X(avutil, av_frame_free) looks up
// "av_frame_free" in avutil. A new library in the list needs a local of the same name.
#define NC_FFMPEG_FIND(library, name) ff.name = reinterpret_cast<decltype(ff.name)>(find(library, #name));
    NC_FFMPEG_CALLS(NC_FFMPEG_FIND)
#undef NC_FFMPEG_FIND
    return missing.empty() ? std::string() : "the FFmpeg libraries lack " + missing;
}
#endif

// Needs the table filled, so it cannot describe a failure of LoadFfmpeg itself.
std::string Reason(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff.av_strerror(code, text, sizeof text);
    return text;
}

std::string Seconds(double s) {
    char text[32] = {};
    std::snprintf(text, sizeof text, "%.2f", s);
    return text;
}

// FFmpeg's free functions take the address of the pointer and null it; here that is the deleter's
// own copy. This one closes the file as well as freeing the context.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { ff.avformat_close_input(&c); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { ff.avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { ff.av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { ff.av_packet_free(&p); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { ff.swr_free(&s); }
};
// Unlike the others, sws_freeContext takes the pointer itself.
struct SwsFreer {
    void operator()(SwsContext* s) const { ff.sws_freeContext(s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

// One core per clip: the playback already decodes on a worker of its own.
CodecPtr OpenCodec(const AVStream& stream, std::string& error) {
    const AVCodec* codec = ff.avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) {
        error =
            std::string("no decoder for the ") + ff.avcodec_get_name(stream.codecpar->codec_id) + " codec";
        return nullptr;
    }
    // Owned from here on, so the error returns below free the context.
    CodecPtr context(ff.avcodec_alloc_context3(codec));
    if (!context || ff.avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) {
        error = "cannot set up the decoder";
        return nullptr;
    }
    context->thread_count = 1;
    // Tells the decoder the unit of the packets' timestamps, which the copied codec parameters do
    // not carry.
    context->pkt_timebase = stream.time_base;
    if (const int r = ff.avcodec_open2(context.get(), codec, nullptr); r < 0) {
        error = std::string("cannot open the ") + codec->name + " decoder: " + Reason(r);
        return nullptr;
    }
    return context;
}

// One open clip. The fields down to startPts_ are set up by Init, except picturesEnd_ and
// soundFrames_, which with flushed_ describe the current pass and are reset by Rewind.
class FfmpegVideo final : public VideoDecoder {
public:
    bool Init(const std::filesystem::path& file, std::string& error);
    const VideoInfo& Info() const override { return info_; }
    bool Next(VideoFrame& frame, std::vector<float>& audio, std::string& error) override;
    bool Rewind(std::string& error) override;

private:
    bool Feed(std::vector<float>& audio, std::string& error);
    bool DrainAudio(std::vector<float>& audio, std::string& error);
    bool Convert(VideoFrame& frame, std::string& error);

    VideoInfo info_;
    FormatPtr format_;
    CodecPtr video_;
    CodecPtr audio_;
    std::unique_ptr<SwrContext, SwrFreer> resampler_;
    std::unique_ptr<SwsContext, SwsFreer> scaler_;
    // These initialisers already call through ff, so an object may be made only after LoadFfmpeg
    // has succeeded. A failed allocation leaves null here, which Init reports.
    FramePtr picture_{ff.av_frame_alloc()};
    FramePtr sound_{ff.av_frame_alloc()};
    PacketPtr packet_{ff.av_packet_alloc()};
    int videoIndex_ = -1;
    // -1 means silent: no packet has that stream index, so Feed then drops the sound packets.
    int audioIndex_ = -1;
    double timeBase_ = 0.0;
    double declaredLength_ = 0.0;   // what the file says of itself; 0 when it does not
    double picturesEnd_ = 0.0;      // where the pictures decoded in this pass end
    std::int64_t soundFrames_ = 0;  // of sound decoded in this pass
    // First timestamp of the video stream, in its own ticks; subtracted from every picture's so
    // that clip time starts at 0.
    std::int64_t startPts_ = 0;
    bool flushed_ = false;  // the whole file is read and the decoders were told so
};

// On false, error holds the reason and the object is of no further use; Open discards it.
bool FfmpegVideo::Init(const std::filesystem::path& file, std::string& error) {
    // Only plain files: a playlist inside a clip cannot reach out to other protocols.
    AVDictionary* options = nullptr;
    ff.av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const int opened = ff.avformat_open_input(&raw, file.c_str(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed
    // whether or not the open worked. After a failed open raw is null and there is nothing else to
    // release.
    ff.av_dict_free(&options);
    if (opened < 0) {
        const bool cut = opened == AVERROR(EIO) || opened == AVERROR_EOF;
        error = "cannot open: " +
                std::string(cut ? "damaged or cut short (" + Reason(opened) + ")" : Reason(opened));
        return false;
    }
    format_.reset(raw);
    if (const int r = ff.avformat_find_stream_info(format_.get(), nullptr); r < 0) {
        error = "cannot read the streams: " + Reason(r);
        return false;
    }
    videoIndex_ = ff.av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex_ < 0) {
        error = "no video stream";
        return false;
    }
    AVStream& video = *format_->streams[videoIndex_];
    if (!(video_ = OpenCodec(video, error))) return false;
    // Convert sizes its pixel buffer from these numbers, so they are bounded before any picture is
    // decoded.
    if (video_->width <= 0 || video_->height <= 0 || video_->width > kMaxImageSide ||
        video_->height > kMaxImageSide) {
        error = "picture size " + std::to_string(video_->width) + "x" + std::to_string(video_->height) +
                " is out of range";
        return false;
    }
    timeBase_ = av_q2d(video.time_base);
    // The container counts in AV_TIME_BASE units, microseconds: 12500000 becomes 12.5 s. An
    // unknown duration is negative and leaves the length at 0, which turns off the check for cut
    // files in Next.
    if (format_->duration > 0) declaredLength_ = static_cast<double>(format_->duration) / AV_TIME_BASE;
    startPts_ = video.start_time == AV_NOPTS_VALUE ? 0 : video.start_time;
    info_.width = video_->width;
    info_.height = video_->height;
    const AVRational rate = ff.av_guess_frame_rate(format_.get(), &video, nullptr);
    // Must end up above zero, because Next and Convert divide by it. A rate of 30000/1001 gives
    // about 29.97; an unknown one counts as 30.
    info_.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;

    // A clip whose sound cannot be decoded still plays, silent.
    audioIndex_ = ff.av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
    if (audioIndex_ >= 0) {
        std::string why;
        audio_ = OpenCodec(*format_->streams[audioIndex_], why);
        SwrContext* swr = nullptr;
        AVChannelLayout out{};
        // Mono stays mono and anything wider is mixed down to two channels: 6 become 2. A decoder
        // that did not open counts as 0.
        const int channels = audio_ ? std::min(2, audio_->ch_layout.nb_channels) : 0;
        if (channels > 0) ff.av_channel_layout_default(&out, channels);
        // The order of the tests matters: with 0 channels audio_ may be null, and the first test
        // keeps the later ones from reading through it. Input and output rate are equal, so the
        // resampler changes only the sample format and the channel layout.
        if (channels <= 0 ||
            ff.swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, audio_->sample_rate, &audio_->ch_layout,
                                   audio_->sample_fmt, audio_->sample_rate, 0, nullptr) < 0 ||
            ff.swr_init(swr) < 0) {
            ff.swr_free(&swr);
            audio_.reset();
            audioIndex_ = -1;
        } else {
            resampler_.reset(swr);
            info_.audioChannels = channels;
            info_.audioSampleRate = audio_->sample_rate;
        }
    }
    if (!picture_ || !sound_ || !packet_) {
        error = "out of memory";
        return false;
    }
    return true;
}

// Returns true with one picture, or false at the end: an empty error then means the clip is over,
// a filled one that it failed. The caller passes error in empty. Sound is only ever appended to
// audio, and a call may add none or the sound of several packets.
bool FfmpegVideo::Next(VideoFrame& frame, std::vector<float>& audio, std::string& error) {
    for (;;) {
        // Asks before reading: one packet can yield no picture or several, and those already
        // decoded must leave the decoder before it is fed again.
        const int r = ff.avcodec_receive_frame(video_.get(), picture_.get());
        if (r == 0) return Convert(frame, error);
        if (r == AVERROR_EOF) {
            // A file cut short reads as a clean end; its own length tells the two apart. The length
            // is that of its longest stream, so a sound track that rings on past the last picture
            // is no cut.
            const double soundEnd = audio_ ? static_cast<double>(soundFrames_) / info_.audioSampleRate : 0.0;
            // Allows one and a half pictures of rounding, 0.05 s at 30 per second. With 10 s
            // declared, an end at 9.97 s passes (10.02), while one at 6 s is reported as cut
            // short.
            if (std::max(picturesEnd_, soundEnd) + 1.5 / info_.frameRate < declaredLength_)
                error = "cut short: its pictures end at " + Seconds(picturesEnd_) + " s of " +
                        Seconds(declaredLength_) + " s";
            return false;
        }
        // EAGAIN only means that the decoder needs another packet, so the loop goes on to Feed.
        if (r != AVERROR(EAGAIN)) {
            error = "damaged video data: " + Reason(r);
            return false;
        }
        if (!Feed(audio, error)) return false;
    }
}

// Reads one packet into its decoder; at the end of the file both decoders are flushed.
bool FfmpegVideo::Feed(std::vector<float>& audio, std::string& error) {
    if (flushed_) return false;  // the video decoder asked for more after its flush: nothing is left
    const int read = ff.av_read_frame(format_.get(), packet_.get());
    if (read < 0) {
        if (read != AVERROR_EOF) {
            error = "cannot read the file: " + Reason(read);
            return false;
        }
        flushed_ = true;
        // A null packet starts draining: the decoder hands out the pictures it still holds, then
        // answers AVERROR_EOF, which ends Next.
        ff.avcodec_send_packet(video_.get(), nullptr);
        if (audio_) {
            ff.avcodec_send_packet(audio_.get(), nullptr);
            // No later Feed gets this far, so the last sound has to be taken out now.
            return DrainAudio(audio, error);
        }
        return true;
    }
    // Packets of other streams, such as subtitles, leave this at 0 and are dropped as a success.
    int sent = 0;
    if (packet_->stream_index == videoIndex_) {
        sent = ff.avcodec_send_packet(video_.get(), packet_.get());
    } else if (packet_->stream_index == audioIndex_) {
        sent = ff.avcodec_send_packet(audio_.get(), packet_.get());
        // Emptying the sound decoder after each packet leaves it ready to accept the next one. The
        // -1 only marks the failure; DrainAudio has already written the reason, which the test
        // below keeps.
        if (sent >= 0 && !DrainAudio(audio, error)) sent = -1;
    }
    // The packet is reused for each read, so its data is released before the error return too.
    ff.av_packet_unref(packet_.get());
    if (sent < 0) {
        if (error.empty()) error = "damaged data: " + Reason(sent);
        return false;
    }
    return true;
}

// Takes out every sound frame the decoder has ready and appends it, converted, to audio. Running
// dry, whether for now or after the flush, is the normal way out.
bool FfmpegVideo::DrainAudio(std::vector<float>& audio, std::string& error) {
    for (;;) {
        const int r = ff.avcodec_receive_frame(audio_.get(), sound_.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) {
            error = "damaged sound data: " + Reason(r);
            return false;
        }
        // An upper bound in samples per channel. The buffer grows to it and is cut back to what
        // was made: with room for 1100 stereo samples and 1024 made, 2200 floats shrink to 2048.
        const int room = ff.swr_get_out_samples(resampler_.get(), sound_->nb_samples);
        const std::size_t at = audio.size();
        audio.resize(at + static_cast<std::size_t>(std::max(0, room) * info_.audioChannels));
        // Taken after the resize, which may move the buffer. Interleaved output has a single
        // plane, so one pointer is enough.
        auto* out = reinterpret_cast<std::uint8_t*>(audio.data() + at);
        const int made =
            ff.swr_convert(resampler_.get(), &out, room,
                           const_cast<const std::uint8_t**>(sound_->extended_data), sound_->nb_samples);
        audio.resize(at + static_cast<std::size_t>(std::max(0, made) * info_.audioChannels));
        // Counted per channel, so that dividing by the sample rate in Next gives seconds.
        soundFrames_ += std::max(0, made);
        ff.av_frame_unref(sound_.get());
        if (made < 0) {
            error = "cannot convert the sound: " + Reason(made);
            return false;
        }
    }
}

// Converts the picture held in picture_ to tightly packed RGBA and stamps it with clip time. The
// reference p reads from picture_, so the unref has to come after its last use; the error paths do
// it as well.
bool FfmpegVideo::Convert(VideoFrame& frame, std::string& error) {
    const AVFrame& p = *picture_;
    // Info() has already given the caller one size for the whole clip.
    if (p.width != info_.width || p.height != info_.height) {
        error = "the picture size changes within the clip";
        ff.av_frame_unref(picture_.get());
        return false;
    }
    // sws_getCachedContext returns the same context while size and format stay the same, and
    // otherwise frees it and makes another. Ownership is therefore released into the call; keeping
    // it in scaler_ would free the old context twice.
    scaler_.reset(ff.sws_getCachedContext(scaler_.release(), p.width, p.height,
                                          static_cast<AVPixelFormat>(p.format), p.width, p.height,
                                          AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr));
    if (!scaler_) {
        error = "cannot convert pictures of this pixel format";
        ff.av_frame_unref(picture_.get());
        return false;
    }
    const int space = p.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : p.colorspace;
    const int* coefficients = ff.sws_getCoefficients(space);
    // The source range follows the picture and the output is full range: limited-range luma 16
    // becomes 0 and 235 becomes 255. Brightness 0 and 1 << 16 for contrast and saturation (1.0 in
    // 16.16 fixed point) leave the colours unchanged.
    ff.sws_setColorspaceDetails(scaler_.get(), coefficients, p.color_range == AVCOL_RANGE_JPEG, coefficients,
                                1, 0, 1 << 16, 1 << 16);
    Image& image = frame.image;
    image.width = p.width;
    image.height = p.height;
    image.channels = 4;
    // The cast comes first so that the product is computed in size_t. 1920 x 1080 takes 8294400
    // bytes.
    image.pixels.resize(static_cast<std::size_t>(p.width) * p.height * 4);
    std::uint8_t* planes[1] = {image.pixels.data()};
    const int strides[1] = {p.width * 4};
    ff.sws_scale(scaler_.get(), p.data, p.linesize, 0, p.height, planes, strides);
    const std::int64_t pts = p.best_effort_timestamp == AV_NOPTS_VALUE ? startPts_ : p.best_effort_timestamp;
    // With 90000 ticks per second and a start at 9000, a timestamp of 99000 is 1.0 s.
    frame.time = static_cast<double>(pts - startPts_) * timeBase_;
    frame.duration = 1.0 / info_.frameRate;
    // Where this picture stops showing, not where it starts: at 25 per second one at 9.96 s ends
    // at 10.00 s, the figure Next compares with the declared length.
    picturesEnd_ = frame.time + frame.duration;
    ff.av_frame_unref(picture_.get());
    return true;
}

bool FfmpegVideo::Rewind(std::string& error) {
    // The backward flag lands on a key picture at or before the start, from which decoding can
    // begin. On failure nothing of the current pass has been changed yet.
    const int r = ff.av_seek_frame(format_.get(), videoIndex_, startPts_, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
        error = "cannot go back to the start: " + Reason(r);
        return false;
    }
    // Drops what is left of the old pass and also ends draining; without it a decoder that had
    // reached its end would go on answering AVERROR_EOF.
    ff.avcodec_flush_buffers(video_.get());
    if (audio_) ff.avcodec_flush_buffers(audio_.get());
    flushed_ = false;
    // Left over from a full pass, these would hide a cut in the next one.
    picturesEnd_ = 0.0;
    soundFrames_ = 0;
    return true;
}

}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::filesystem::path& file, std::string& error) {
    // A static local is initialised once, even with several threads calling. A failed load is
    // remembered too: later calls return the same reason without trying again.
    static const std::string unavailable = LoadFfmpeg();
    if (!unavailable.empty()) {
        error = unavailable;
        return nullptr;
    }
    // The caller reports what went wrong, once; the library's own lines would only repeat it.
    ff.av_log_set_level(AV_LOG_QUIET);
    auto decoder = std::make_unique<FfmpegVideo>();
    // A failed Init destroys the decoder here, and its members release whatever had been opened.
    if (!decoder->Init(file, error)) return nullptr;
    return decoder;
}

}  // namespace nc
