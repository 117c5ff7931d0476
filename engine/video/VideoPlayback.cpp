// The decode worker and the clock-driven choice of picture.
#include "engine/video/VideoPlayback.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace nc {

namespace {
// Game time sums frame lengths, so a picture due exactly at a frame's time may be off by rounding.
constexpr double kDueSlack = 1e-6;
}  // namespace

VideoPlayback::VideoPlayback(std::unique_ptr<VideoDecoder> decoder, bool looping)
    : decoder_(std::move(decoder)), info_(decoder_->Info()), looping_(looping) {
    worker_ = std::jthread([this] { Decode(); });
}

VideoPlayback::~VideoPlayback() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void VideoPlayback::Decode() {
    const std::size_t channels = static_cast<std::size_t>(info_.audioChannels);
    double passStart = 0.0;  // clip time at which the current pass began
    double passEnd = 0.0;
    bool passHasPicture = false;
    std::size_t soundFrames = 0;  // handed over so far, to pad a short sound track at each loop
    VideoFrame frame;
    std::vector<float> sound;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || ready_.size() < kAhead || AudioShort(); });
            if (stopping_) return;
            if (!spare_.empty()) {
                frame = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        std::string error;
        sound.clear();
        bool got = decoder_->Next(frame, sound, error);
        bool rewound = false;
        if (!got && error.empty() && looping_ && passHasPicture) {
            // The next pass starts where this one's last picture ends; silence fills the sound to there.
            passStart = passEnd;
            passHasPicture = false;
            rewound = decoder_->Rewind(error);
            const auto due = static_cast<std::size_t>(std::llround(passStart * info_.audioSampleRate));
            const std::size_t have = channels ? soundFrames + sound.size() / channels : 0;
            if (rewound && channels && have < due) sound.resize(sound.size() + (due - have) * channels, 0.0f);
        }
        std::lock_guard lock(mutex_);
        if (channels) soundFrames += sound.size() / channels;
        audio_.insert(audio_.end(), sound.begin(), sound.end());
        if (got) {
            frame.time += passStart;
            passEnd = frame.time + frame.duration;
            passHasPicture = true;
            end_ = passEnd;
            ready_.push_back(std::move(frame));
        } else if (!rewound) {
            ended_ = true;
            error_ = error;
        }
        changed_.notify_all();
        if (ended_) return;
    }
}

const VideoFrame* VideoPlayback::FrameAt(double t) {
    std::unique_lock lock(mutex_);
    for (;;) {
        bool took = false;
        while (!ready_.empty() && ready_.front().time <= t + kDueSlack) {
            if (serial_ > 0) spare_.push_back(std::move(shown_));
            shown_ = std::move(ready_.front());
            ready_.pop_front();
            ++serial_;
            took = true;
        }
        if (took) changed_.notify_all();
        // The picture after `t` is known, or there is none: what is shown no longer depends on the worker.
        if (!ready_.empty() || ended_) break;
        changed_.wait(lock);
    }
    return serial_ > 0 ? &shown_ : nullptr;
}

bool VideoPlayback::Finished(double t) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
    return ended_ && ready_.empty() && t + kDueSlack >= end_;
}

bool VideoPlayback::AudioShort() const {
    const auto channels = static_cast<std::size_t>(info_.audioChannels);
    return channels && audioTaken_ + audio_.size() / channels < audioWanted_;
}

void VideoPlayback::TakeAudioUntil(double t, std::vector<float>& out) {
    const auto channels = static_cast<std::size_t>(info_.audioChannels);
    if (!channels) return;
    std::unique_lock lock(mutex_);
    audioWanted_ = static_cast<std::size_t>(std::llround(std::max(t, 0.0) * info_.audioSampleRate));
    changed_.notify_all();
    changed_.wait(lock, [this] { return ended_ || !AudioShort(); });
    const std::size_t frames =
        std::min(audio_.size() / channels, audioWanted_ > audioTaken_ ? audioWanted_ - audioTaken_ : 0);
    out.insert(out.end(), audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(frames * channels));
    audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(frames * channels));
    audioTaken_ += frames;
}

bool VideoPlayback::AudioEnded() {
    std::lock_guard lock(mutex_);
    return ended_ && audio_.empty();
}

std::string VideoPlayback::TakeError() {
    std::lock_guard lock(mutex_);
    return std::exchange(error_, std::string());
}

}  // namespace nc
