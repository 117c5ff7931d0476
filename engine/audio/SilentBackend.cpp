// The backend with no sound library: nothing is mixed or heard, but every voice plays on with game
// time on the loopback renderer's own clock, so that playing states, ends of one-shots, loop points,
// stream clocks and the trace are exactly what they are when the mix is rendered.
#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

namespace nc {
namespace {

// The renderer's clock, mirrored: 48 kHz output rendered in groups of four frames and slices of
// 1024, each voice stepping through its samples in fixed point (12 fraction bits, its step rounded
// from pitch times the buffer's rate over the mix rate), carrying what it passes a buffer's end
// into the next buffer or the loop's start.
constexpr int kMixRate = 48000;
constexpr std::size_t kSliceFrames = 1024;
constexpr std::size_t kRenderQuantum = 4;
constexpr int kFractionBits = 12;
constexpr std::uint64_t kFractionOne = std::uint64_t{1} << kFractionBits;
constexpr float kMaxPitch = 255.0f;

class SilentBackend final : public AudioBackend {
public:
    AudioOutput Output() const override { return AudioOutput::Silent; }
    int MixRate() const override { return kMixRate; }

    Id NewBuffer() override {
        // Buffers and voices draw from one counter that is raised before use, so ids start at 1
        // and 0 is never given out.
        buffers_[++next_] = {};
        return next_;
    }
    void FillBuffer(Id buffer, const std::int16_t*, std::size_t frames, int, int rate) override {
        buffers_[buffer] = {frames, rate};
    }
    void DeleteBuffer(Id buffer) override { buffers_.erase(buffer); }

    Id NewVoice() override {
        voices_[++next_] = {};
        return next_;
    }
    void DeleteVoice(Id voice) override { voices_.erase(voice); }
    void SetStaticBuffer(Id voice, Id buffer) override {
        Voice& v = voices_[voice];
        v.queue.clear();
        if (buffer) v.queue.push_back(buffer);
        v.position = 0;
        v.queued = false;
    }
    void QueueBuffer(Id voice, Id buffer) override {
        Voice& v = voices_[voice];
        v.queue.push_back(buffer);
        v.queued = true;
    }
    void TakeProcessed(Id voice, std::vector<Id>& done) override {
        Voice& v = voices_[voice];
        done.insert(done.end(), v.processed.begin(), v.processed.end());
        v.processed.clear();
    }
    void Play(Id voice) override {
        Voice& v = voices_[voice];
        if (!v.paused) v.position = 0;  // playing a playing voice starts it again, as the library does
        v.playing = !v.queue.empty();
        v.paused = false;
    }
    void Pause(Id voice) override {
        Voice& v = voices_[voice];
        if (v.playing) v.paused = true;
        v.playing = false;
    }
    void Stop(Id voice) override {
        Voice& v = voices_[voice];
        v.playing = v.paused = false;
        if (v.queued) {
            v.processed.insert(v.processed.end(), v.queue.begin(), v.queue.end());
            v.queue.clear();
        }
        v.position = 0;
    }
    bool IsPlaying(Id voice) const override {
        auto it = voices_.find(voice);
        return it != voices_.end() && it->second.playing;
    }
    std::size_t FrameOffset(Id voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return 0;
        // As the library counts it: from the oldest buffer not yet taken back.
        std::size_t frames = static_cast<std::size_t>(it->second.position >> kFractionBits);
        for (Id b : it->second.processed) frames += buffers_.at(b).frames;
        return frames;
    }
    void SetParams(Id voice, const VoiceParams& params) override {
        Voice& v = voices_[voice];
        v.pitch = std::clamp(params.pitch, 0.01f, 10.0f);
        v.looping = params.looping;
    }
    void SetListener(Vec3, Vec3, Vec3) override {}
    void SetReverb(int) override {}
    void Advance(double seconds, const std::function<void()>& between) override {
        pending_ += seconds * kMixRate;
        while (pending_ >= kRenderQuantum) {
            const auto frames = static_cast<std::size_t>(std::min<double>(pending_, kSliceFrames)) /
                                kRenderQuantum * kRenderQuantum;
            for (auto& [id, v] : voices_)
                if (v.playing) Run(v, frames);
            pending_ -= static_cast<double>(frames);
            between();
        }
    }
    void SetCapture(std::vector<float>*) override {}

private:
    struct Buffer {
        std::size_t frames = 0;
        int rate = kMixRate;
    };
    struct Voice {
        std::deque<Id> queue;
        std::deque<Id> processed;
        std::uint64_t position = 0;  // into the head buffer, in 1/kFractionOne frames
        float pitch = 1.0f;
        bool looping = false;
        bool queued = false;
        bool playing = false;
        bool paused = false;
    };

    static std::uint64_t Step(const Voice& v, const Buffer& b) {
        const float pitch = static_cast<float>(b.rate) / static_cast<float>(kMixRate) * v.pitch;
        if (pitch > kMaxPitch) return static_cast<std::uint64_t>(kMaxPitch) << kFractionBits;
        return static_cast<std::uint64_t>(
            std::max(std::lrintf(pitch * static_cast<float>(kFractionOne)), 1L));
    }

    // Moves a playing voice on by `frames` output frames.
    void Run(Voice& v, std::uint64_t frames) {
        while (v.playing && frames > 0) {
            const Buffer& b = buffers_[v.queue.front()];
            const std::uint64_t step = Step(v, b);
            const std::uint64_t end = static_cast<std::uint64_t>(b.frames) << kFractionBits;
            const std::uint64_t toEnd = end > v.position ? (end - v.position + step - 1) / step : 0;
            if (frames < toEnd) {
                v.position += frames * step;
                return;
            }
            frames -= toEnd;
            v.position = v.position + toEnd * step - end;
            if (!v.queued) {
                if (v.looping && b.frames > 0) continue;
                v.playing = false;
                v.position = 0;
                return;
            }
            v.processed.push_back(v.queue.front());
            v.queue.pop_front();
            if (v.queue.empty()) {
                v.playing = false;
                v.position = 0;
            }
        }
    }

    Id next_ = 0;
    double pending_ = 0.0;  // output frames owed to the clock, as the renderer keeps them
    std::unordered_map<Id, Buffer> buffers_;
    std::unordered_map<Id, Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSilentBackend() {
    return std::make_unique<SilentBackend>();
}

}  // namespace nc
