// The backend with no sound library: nothing is heard, but every voice plays on with game time,
// so playing states, stream clocks and the trace stay what they would be with sound.
#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace nc {
namespace {

// Simulates playback without making a sound, by moving each playing voice through its buffers as
// time advances. Buffers keep only their length and rate, since these are enough to tell when one
// ends. Advance lets Run move each playing voice on; finished buffers of a queued voice collect in
// its processed list until TakeProcessed hands them back, so a streaming caller sees the same
// cycle as with a sound library.
class SilentBackend final : public AudioBackend {
public:
    AudioOutput Output() const override { return AudioOutput::Silent; }
    int MixRate() const override { return 48000; }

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
        v.queue.assign(1, buffer);
        v.position = 0.0;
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
        // Only a stopped voice starts from the beginning; a paused one resumes at its position.
        // With nothing queued the voice stays stopped.
        if (!v.playing && !v.paused) v.position = 0.0;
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
        // Stopping a queued voice counts its remaining buffers as processed, so the caller gets
        // them all back. A static voice keeps its buffer and can be played again.
        if (v.queued) {
            v.processed.insert(v.processed.end(), v.queue.begin(), v.queue.end());
            v.queue.clear();
        }
        v.position = 0.0;
    }
    bool IsPlaying(Id voice) const override {
        auto it = voices_.find(voice);
        return it != voices_.end() && it->second.playing;
    }
    std::size_t FrameOffset(Id voice) const override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return 0;
        // As a library counts it: from the oldest buffer not yet taken back.
        std::size_t frames = static_cast<std::size_t>(it->second.position);
        // Two processed buffers of 1024 frames and a position of 100 give 2148. A buffer must not
        // be deleted before it is taken back, because at() throws for an unknown id.
        for (Id b : it->second.processed) frames += buffers_.at(b).frames;
        return frames;
    }
    void SetParams(Id voice, const VoiceParams& params) override {
        Voice& v = voices_[voice];
        // Run divides by the rate times this pitch, so it has to stay above zero.
        v.pitch = std::max(params.pitch, 0.01f);
        v.looping = params.looping;
    }
    void SetListener(Vec3, Vec3, Vec3) override {}
    void SetReverb(int) override {}
    void Advance(double seconds, const std::function<void()>& between) override {
        for (auto& [id, v] : voices_)
            if (v.playing) Run(v, seconds);
        between();
    }
    void SetCapture(std::vector<float>*) override {}

private:
    struct Buffer {
        std::size_t frames = 0;
        int rate = 48000;
    };
    struct Voice {
        std::deque<Id> queue;
        std::deque<Id> processed;
        double position = 0.0;  // frames into the head buffer
        float pitch = 1.0f;
        bool looping = false;
        bool queued = false;
        bool playing = false;
        bool paused = false;
    };

    // Spends the given time buffer by buffer, so one long step can finish several. With queued
    // buffers of 4800 frames at 48000 Hz and pitch 1, 0.25 s finishes two of 0.1 s each and leaves
    // the position at 2400 in the third.
    void Run(Voice& v, double seconds) {
        while (v.playing && seconds > 0.0) {
            const Buffer& b = buffers_[v.queue.front()];
            const double rate = static_cast<double>(b.rate) * v.pitch;
            const double left = (static_cast<double>(b.frames) - v.position) / rate;
            if (seconds < left) {
                v.position += seconds * rate;
                return;
            }
            seconds -= left;
            v.position = 0.0;
            if (!v.queued) {
                // An empty buffer uses up no time, so looping it would never end this loop.
                if (!v.looping || b.frames == 0) v.playing = false;
                continue;
            }
            v.processed.push_back(v.queue.front());
            v.queue.pop_front();
            if (v.queue.empty()) v.playing = false;
        }
    }

    Id next_ = 0;
    std::unordered_map<Id, Buffer> buffers_;
    std::unordered_map<Id, Voice> voices_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeSilentBackend() {
    return std::make_unique<SilentBackend>();
}

}  // namespace nc
