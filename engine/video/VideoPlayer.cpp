// VideoPlayer: preparing, the playback clock, pictures onto the texture, sound into the mixer.
#include "engine/video/VideoPlayer.h"

#include "engine/audio/PcmStream.h"
#include "engine/core/AssetCache.h"
#include "engine/core/Context.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/render/Painter2D.h"
#include "engine/render/Texture.h"
#include "engine/video/VideoPlayback.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace nc {

inline constexpr const char* kVideoTargetNames[] = {"screen", "texture"};
template <>
struct Codec<VideoTarget> : NamedEnumCodec<VideoTarget, kVideoTargetNames, 2> {};

namespace {
// Opaque, so that a surface showing it before the first picture or after Stop is black and not
// see-through.
Image Black() {
    Image black;
    black.width = black.height = 1;
    black.pixels = {0, 0, 0, 255};
    return black;
}
}  // namespace

// One texture serves the component for life: materials keep a pointer to it, and pictures arrive
// by replacing its pixels. Prepare opens the clip and starts the worker, Play resets the clock,
// and each Tick moves the clock, shows the picture due and tops up the sound until Finish or Stop.
VideoPlayer::VideoPlayer() : picture_(std::make_shared<Texture2D>(Black(), true, false)) {
    picture_->SetRepeat(false);
}

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::OnStart() {
    if (playOnStart) Play();
}

void VideoPlayer::OnDisable() {
    Stop();
}

// Does nothing when a playback exists or an earlier try failed. failed_ stays set until SetClip,
// so a broken clip is logged once and not at each Play. Creating the VideoPlayback already starts
// decoding, so preparing early shortens the wait in Play.
void VideoPlayer::Prepare() {
    if (playback_ || failed_) return;
    if (clip.empty()) {
        failed_ = true;
        Log::Error("video player " + Owner().Path() + ": no clip to prepare");
        return;
    }
    std::string error;
    // Has to come before the path is joined to the content root.
    if (!IsSafeAssetPath(clip, error)) return Fail(error);
    const std::filesystem::path file = Context().contentRoot / clip;
    // With an error code the filesystem calls report trouble as false instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return Fail(std::filesystem::exists(file, ec) ? "not a file" : "no such file");
    std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(file, error);
    if (!decoder) return Fail(error);
    // `looping` is read only here; changing it later has no effect until the next playback is
    // made.
    playback_ = std::make_unique<VideoPlayback>(std::move(decoder), looping);
    if (renderMode == VideoTarget::Texture && targetRenderer)
        targetRenderer->GetMaterial().SetTexture(targetProperty, picture_);
    Emit("prepared");
}

void VideoPlayer::Play() {
    if (playing_) return;
    if (showing_) {  // played to its end: start again from a fresh decoder
        playback_.reset();
        showing_ = false;
        // A new playback counts its serials from the start, so a stale value could match and keep
        // a new picture from being uploaded.
        shownSerial_ = 0;
    }
    Prepare();
    if (!playback_) return;
    playing_ = true;
    time_ = 0.0;
    // Lets a Tick later in this same frame leave the clock at 0 instead of adding a frame's time
    // at once.
    playFrame_ = Context().time.frameCount;
    OpenSound();
    Emit("play");
    // Waits for the worker if need be, so a first picture due at 0 is up before Play returns.
    ShowFrameAt(time_);
    FeedSound();
}

// Without a playback this is silent, with no event. Destroying the playback joins its worker, so
// the call can last as long as the decoding step in progress.
void VideoPlayer::Stop() {
    if (!playback_) return;
    playing_ = false;
    showing_ = false;
    shownSerial_ = 0;
    time_ = 0.0;
    sound_.reset();
    playback_.reset();
    picture_->UpdatePixels(Black());
    Emit("stop");
}

void VideoPlayer::SetClip(std::string path) {
    // Before `clip` changes, so that the stop event still names the old clip.
    Stop();
    clip = std::move(path);
    failed_ = false;
}

bool VideoPlayer::IsPrepared() const {
    // Stays true after the clip has run to its end, because Finish keeps the playback.
    return playback_ != nullptr;
}

void VideoPlayer::Tick() {
    if (!playing_) return;
    // The sound's position leads while it plays, and the max keeps the clock from stepping back.
    // When followSound_ is cleared, game time carries on from the value reached.
    if (followSound_)
        time_ = std::max(time_, sound_->PlayedSeconds());
    else if (playFrame_ != Context().time.frameCount)
        time_ += Context().time.deltaTime;
    ShowFrameAt(time_);
    FeedSound();
    if (playback_->Finished(time_)) Finish();
}

void VideoPlayer::ShowFrameAt(double t) {
    const VideoFrame* frame = playback_->FrameAt(t);
    // Null means no picture is due yet. The serial saves uploads: a 24 Hz clip ticked at 60 Hz
    // replaces the texture only every second or third tick.
    if (!frame || playback_->Serial() == shownSerial_) return;
    shownSerial_ = playback_->Serial();
    picture_->UpdatePixels(frame->image);
    showing_ = true;
}

void VideoPlayer::OpenSound() {
    sound_.reset();
    // Set again below only if a stream opened, so Tick and FeedSound may use sound_ without a test
    // whenever this is true.
    followSound_ = false;
    const VideoInfo& info = playback_->Info();
    PcmStreams* streams = Context().Find<PcmStreams>();
    if (info.audioChannels == 0 || !streams) return;  // silent: the clock is game time
    std::string error;
    sound_ = streams->Open(info.audioChannels, info.audioSampleRate, audioOutput, error);
    if (!sound_)
        Log::Warning("video player " + Owner().Path() + ": clip '" + clip +
                     "': plays without sound: " + error);
    followSound_ = sound_ != nullptr;
}

// Keeps the sound a fixed lead ahead of the picture, so the mix never runs dry between frames and
// the same clock always hands over the same samples.
void VideoPlayer::FeedSound() {
    samples_.clear();
    // Taken even when there is no stream to push to, so that decoded sound does not pile up in the
    // playback.
    playback_->TakeAudioUntil(time_ + kSoundLead, samples_);
    const int channels = playback_->Info().audioChannels;
    if (sound_ && channels > 0 && !samples_.empty())
        sound_->Push(samples_.data(), samples_.size() / static_cast<std::size_t>(channels));
    // Once the sound has all played, game time carries the picture on (a sound track shorter than the
    // picture).
    if (followSound_ && playback_->AudioEnded() && sound_->QueuedFrames() == 0) followSound_ = false;
}

// Keeps the playback and showing_, so the last picture stays up and Play can tell a finished clip
// from a prepared one. A clip stopped by an error logs it and emits no end event.
void VideoPlayer::Finish() {
    playing_ = false;
    const std::string error = playback_->TakeError();
    if (error.empty()) {
        Emit("end");
        return;
    }
    // Reported when the clock reaches the damage, not when the worker meets it, so that a run's trace
    // does not depend on the worker's speed.
    char at[32] = {};
    std::snprintf(at, sizeof at, "%.2f", time_);
    Log::Error("video player " + Owner().Path() + ": clip '" + clip + "': stops at " + at + " s: " + error);
}

void VideoPlayer::OnPaintScreen(Painter2D& painter) {
    if (renderMode != VideoTarget::Screen || !showing_) return;
    const auto screenW = static_cast<float>(painter.Width());
    const auto screenH = static_cast<float>(painter.Height());
    const auto w = static_cast<float>(picture_->Width());
    const auto h = static_cast<float>(picture_->Height());
    // The smaller ratio fits the whole picture. A 1280x720 picture on a 1920x1200 screen gets
    // min(1.5, 1.67) = 1.5, so it is drawn 1920x1080 with bars of 60 above and below.
    const float scale = std::min(screenW / w, screenH / h);
    // Drawn first, so that it lies under the picture and shows only as the bars.
    painter.DrawQuad(0.0f, 0.0f, screenW, screenH, nullptr, Color::Black());
    painter.DrawQuad((screenW - w * scale) * 0.5f, (screenH - h * scale) * 0.5f, w * scale, h * scale,
                     picture_, Color::White());
}

void VideoPlayer::Fail(const std::string& what) {
    failed_ = true;
    Log::Error("video player " + Owner().Path() + ": clip '" + clip + "': " + what);
}

void VideoPlayer::Emit(const char* op) const {
    Context().trace.Emit({{"ev", "video"}, {"obj", Owner().Path()}, {"op", op}, {"clip", clip}});
}

NC_COMPONENT(VideoPlayer, NC_OP(Prepare), NC_OP(Play), NC_OP(Stop), NC_OP(SetClip))

}  // namespace nc
