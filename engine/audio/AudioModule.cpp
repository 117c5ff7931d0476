// Voices, streams, the listener and the reverb, moved on once a frame in the audio stage.
#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioFile.h"
#include "engine/audio/ReverbZone.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Log.h"
#include "engine/geometry/CameraView.h"

#include <algorithm>
#include <cmath>

namespace nc {
namespace {

// Plays sounds through an AudioBackend, keeping one Voice record for each backend voice and giving
// callers a VoiceHandle instead of a pointer. Start, StartAt and Open take a slot through NewVoice
// and feed it from one shared buffer or from a queue of its own. Once a frame Advance places the
// listener, pushes settings to the live voices, refills queues, lets the mix run and frees
// finished voices. Attach has to come before the first sound, since group gains and limiters come
// from the mixers it creates. Release is the one place where a slot is given back.
constexpr std::size_t kStreamChunkFrames = 8192;
// Four chunks of 8192 frames keep up to 32768 frames ahead, about 0.74 seconds at 44100 Hz and
// normal pitch, so a late frame shorter than that causes no gap.
constexpr int kStreamBuffers = 4;

// What a streamed clip reads where nothing is mixed: its length alone, so that the stream ends and
// loops when the decoded one would, without decoding a sample.
class FrameCounter final : public AudioReader {
public:
    explicit FrameCounter(const SoundClip& clip) {
        channels_ = clip.Channels();
        sampleRate_ = clip.SampleRate();
        frames_ = clip.Frames();
    }
    // Nothing is written to the output. read_ never passes frames_, so the unsigned subtraction
    // cannot wrap: for a clip of 10000 frames, reads of 8192 return 8192, then 1808, then 0.
    std::size_t Read(std::int16_t*, std::size_t frames) override {
        const std::size_t got = std::min(frames, frames_ - read_);
        read_ += got;
        return got;
    }
    bool Rewind() override {
        read_ = 0;
        return true;
    }

private:
    std::size_t read_ = 0;
};

}  // namespace

// A slot outlives the sounds that use it: Release resets everything except the generation, which
// goes up by one. Queue buffers belong to the voice and sit in spare or queued; the buffer of an
// unstreamed clip belongs to clipBuffers_ and is not recorded here.
struct AudioModule::Voice {
    std::uint32_t generation = 0;
    bool live = false;
    AudioBackend::Id id = 0;
    std::shared_ptr<SoundClip> clip;
    int group = 0;
    std::optional<PeakLimit> limit;  // the group's limiter when the voice started
    SoundSource* owner = nullptr;    // null for sounds at a point and PCM streams
    float scale = 1.0f;
    bool oneShot = false;
    VoiceParams fixed;  // what an ownerless voice plays with, before its group's gain
    // Streamed clips and PCM streams feed a queue of buffers.
    std::unique_ptr<AudioReader> reader;
    // The reader has given its last frames. Queued buffers may still be sounding, so the stream is
    // over only when queued is empty as well.
    bool streamEnded = false;
    bool pcm = false;
    bool paused = false;
    int channels = 1;
    int rate = 48000;
    std::vector<AudioBackend::Id> spare;
    std::deque<std::pair<AudioBackend::Id, std::size_t>> queued;  // buffer, frames
    // Counts only buffers that have left the queue; the progress inside the current one comes from
    // FrameOffset.
    std::uint64_t playedFrames = 0;
    std::vector<std::int16_t> scratch;

    bool Queued() const { return reader || pcm; }
};

// A stream of pushed samples on a voice of its own.
class ModulePcmStream final : public PcmStream {
public:
    // Holding a handle means that calls made after the voice is gone do nothing or return zero.
    // The module is held by reference and must outlive the stream.
    ModulePcmStream(AudioModule& module, VoiceHandle voice) : module_(module), voice_(voice) {}
    ~ModulePcmStream() override { module_.Stop(voice_); }
    void Push(const float* interleaved, std::size_t frames) override {
        module_.QueuePcm(voice_, interleaved, frames);
    }
    // Frames still to be heard: with two buffers of 1024 queued and 300 frames of the first
    // played, 1748. The min keeps the result from wrapping below zero.
    std::size_t QueuedFrames() const override {
        const AudioModule::Voice* v = module_.Find(voice_);
        if (!v) return 0;
        std::size_t queued = 0;
        for (const auto& [buffer, frames] : v->queued) queued += frames;
        return queued - std::min(queued, module_.backend_->FrameOffset(v->id));
    }
    // Time in the stream's own frames: 48000 frames finished plus 24000 into the current buffer at
    // 48000 Hz gives 1.5 seconds.
    double PlayedSeconds() const override {
        const AudioModule::Voice* v = module_.Find(voice_);
        if (!v) return 0.0;
        const auto played = v->playedFrames + module_.backend_->FrameOffset(v->id);
        return static_cast<double>(played) / v->rate;
    }
    // Resuming with an empty queue only clears the flag; the next QueuePcm then starts the voice.
    // While the flag is set, neither QueuePcm nor FeedStreams starts it.
    void SetPaused(bool paused) override {
        AudioModule::Voice* v = module_.Find(voice_);
        if (!v || v->paused == paused) return;
        v->paused = paused;
        if (paused)
            module_.backend_->Pause(v->id);
        else if (!v->queued.empty())
            module_.backend_->Play(v->id);
    }

private:
    AudioModule& module_;
    VoiceHandle voice_;
};

AudioModule::AudioModule(AudioOutput wanted) : wanted_(wanted) {
    std::string note;
    backend_ = OpenOpenAlBackend(wanted, note);
    if (!note.empty()) Log::Warning("audio: " + note);
}

// Voices go before the clip buffers, because OpenAL refuses to delete a buffer that a voice still
// has attached. Capture is detached first, as the backend holds a pointer to recorded_.
AudioModule::~AudioModule() {
    if (recording_) backend_->SetCapture(nullptr);
    for (auto& v : voices_)
        if (v->live) Release(*v);
    for (const ClipBuffer& b : clipBuffers_) backend_->DeleteBuffer(b.buffer);
}

void AudioModule::Attach(Engine& engine) {
    context_ = &engine.Context();
    mixers_ = std::make_unique<AudioMixers>(MixerLayout::LoadOrDefault(engine.ContentRoot()));
    context_->Provide<AudioModule>(this);
    context_->Provide<AudioMixers>(mixers_.get());
    context_->Provide<PcmStreams>(this);
    engine.Schedule(Stage::Audio, [this] { Advance(context_->time.deltaTime); });
}

void AudioModule::SceneEnding(Scene&) {
    // Sounds at a point belong to the scene that played them; sources stop their own.
    for (auto& v : voices_)
        if (v->live && !v->owner && !v->pcm) Release(*v);
    // Runs after the releases above, which drop those voices' references to their clips. A count
    // of one then means that only this cache still holds the clip, so its buffer can go.
    std::erase_if(clipBuffers_, [this](const ClipBuffer& entry) {
        if (entry.clip.use_count() > 1) return false;
        backend_->DeleteBuffer(entry.buffer);
        return true;
    });
}

// Losing focus mutes nothing here; regaining it clears the FocusLost reason, whoever set it.
void AudioModule::FocusChanged(bool focused) {
    if (focused) SetMuted(MuteReason::FocusLost, false);
}

// Each reason has its own bit, so ending an ad does not bring sound back while the focus reason
// still holds. A call that changes nothing returns early and leaves no trace event. Live voices
// are updated at once instead of waiting for the next Advance.
void AudioModule::SetMuted(MuteReason reason, bool muted) {
    const auto bit = static_cast<unsigned>(reason);
    if (((muteReasons_ & bit) != 0) == muted) return;
    muteReasons_ = muted ? muteReasons_ | bit : muteReasons_ & ~bit;
    for (auto& v : voices_)
        if (v->live) UpdateParams(*v);
    if (context_)
        context_->trace.Emit(
            {{"ev", "mute"}, {"why", reason == MuteReason::FocusLost ? "focus" : "ad"}, {"on", muted}});
}

// The order matters: PickReverb tests the position FollowCamera has just stored, settings and
// fresh buffers must be in place before the mix moves on, and Reap comes last so that voices which
// ended during this step are freed in the same frame.
void AudioModule::Advance(double seconds) {
    if (Scene* scene = context_ ? context_->engine.ActiveScene() : nullptr) {
        FollowCamera(*scene);
        PickReverb(*scene);
    }
    for (auto& v : voices_)
        if (v->live) UpdateParams(*v);
    FeedStreams();
    // A loopback step can be longer than the queued audio, so queues are refilled between slices
    // as well.
    backend_->Advance(seconds, [this] { FeedStreams(); });
    if (recording_) {
        // Two floats make one stereo frame, hence the halved size. Clearing afterwards keeps a
        // frame from being written twice.
        recording_->Append(recorded_.data(), recorded_.size() / 2);
        recorded_.clear();
    }
    Reap();
}

// Works only with the loopback output, since a device or the silent backend gives no samples to
// store. From here on the backend appends to recorded_, which Advance empties into the file.
bool AudioModule::RecordMix(const std::filesystem::path& file, std::string& error) {
    if (backend_->Output() != AudioOutput::Loopback) {
        error = file.string() + ": the mix is not rendered in memory in this run (" +
                (backend_->Output() == AudioOutput::Device ? "it plays on a device" : "sound is silent") +
                "), so it cannot be recorded";
        return false;
    }
    recording_ = WavWriter::Create(file, 2, backend_->MixRate(), error);
    if (!recording_) return false;
    backend_->SetCapture(&recorded_);
    return true;
}

// Returns true when no recording was running. Capture stops before the file is closed, and the
// writer is dropped even if finishing fails, so a new recording can begin.
bool AudioModule::FinishRecording(std::string& error) {
    if (!recording_) return true;
    backend_->SetCapture(nullptr);
    const bool written = recording_->Finish(error);
    recording_.reset();
    return written;
}

// The listener is the camera the renderer shows last on the screen: among the active cameras that
// draw to the screen, the one of greatest depth (the latest to become active among equals).
void AudioModule::FollowCamera(Scene& scene) {
    CameraView* main = nullptr;
    for (CameraView* c : scene.Active<CameraView>())
        if (c->DrawsToScreen() && (!main || c->ViewDepth() >= main->ViewDepth())) main = c;
    // Without such a camera the listener stays where it last was.
    if (!main) return;
    const Transform& t = main->ViewTransform();
    listener_ = t.Position();
    backend_->SetListener(listener_, t.Forward(), t.Up());
}

// Of the active zones around the listener, the one that became active last wins.
void AudioModule::PickReverb(Scene& scene) {
    // Stays -1, meaning no reverb, when no active zone contains the listener.
    int preset = -1;
    for (ReverbZone* zone : scene.Active<ReverbZone>())
        if (zone->Contains(listener_)) preset = zone->preset.index;
    backend_->SetReverb(preset);
}

// Rebuilds the full settings on each call. A voice with an owner reads them from its SoundSource,
// so changes to volume, pitch or position are heard while it plays; the owner must therefore stop
// its voices before it is destroyed. Other voices use the values fixed at their start.
void AudioModule::UpdateParams(Voice& v) {
    VoiceParams p = v.fixed;
    if (SoundSource* s = v.owner) {
        v.group = mixers_->Resolve(s->outputAudioMixerGroup);
        p.gain = s->mute ? 0.0f : s->volume * v.scale;
        p.pitch = s->pitch;
        p.looping = !v.oneShot && s->loop;
        p.spatial = s->spatial;
        p.position = s->GetTransform().Position();
        p.minDistance = s->minDistance;
        p.maxDistance = s->maxDistance;
    }
    // The clamp comes before the group gain, so a group can still boost: volume 0.8 with scale 1.5
    // gives 1.2, held to 1, and a group at gain 0.5 makes it 0.5. Muting only sets the gain to
    // zero, so the sound keeps running and returns at its later position.
    p.gain = Muted() ? 0.0f : std::clamp(p.gain, 0.0f, 1.0f) * mixers_->GroupGain(v.group);
    if (v.Queued()) p.looping = false;  // a stream loops by rewinding its file
    p.filter = mixers_->GroupFilter(v.group);
    p.reverbSend = mixers_->GroupFeedsReverb(v.group);
    backend_->SetParams(v.id, p);
}

// Takes back played buffers, refills file streams from them and restarts voices that ran dry. PCM
// voices only get their buffers back as spares, since their samples come through QueuePcm.
void AudioModule::FeedStreams() {
    std::vector<AudioBackend::Id> done;
    for (auto& vp : voices_) {
        Voice& v = *vp;
        if (!v.live || !v.Queued()) continue;
        done.clear();
        backend_->TakeProcessed(v.id, done);
        for (AudioBackend::Id b : done) {
            if (!v.queued.empty() && v.queued.front().first == b) {
                v.playedFrames += v.queued.front().second;
                v.queued.pop_front();
            }
            v.spare.push_back(b);
        }
        if (v.reader) Feed(v);
        // A queue that ran dry before it was fed again starts where it stopped.
        if (!v.paused && !v.queued.empty() && !backend_->IsPlaying(v.id)) backend_->Play(v.id);
    }
}

// Fills spare buffers until none is left or the reader ends. A clip of 20000 frames that does not
// loop gives chunks of 8192, 8192 and 3616, and the short one marks the end. The loop flag is read
// on each call, so switching it off lets the current pass play out.
void AudioModule::Feed(Voice& v) {
    const bool looping = v.owner && !v.oneShot && v.owner->loop;
    const auto channels = static_cast<std::size_t>(v.channels);
    while (!v.spare.empty() && !v.streamEnded) {
        v.scratch.resize(kStreamChunkFrames * channels);
        std::size_t got = v.reader->Read(v.scratch.data(), kStreamChunkFrames);
        // Loops are joined inside a chunk to avoid a gap: a clip of 3000 frames fills one as 3000,
        // 3000 and 2192. An empty read after a rewind breaks out, otherwise a file without frames
        // would spin here forever.
        while (looping && got < kStreamChunkFrames && v.reader->Rewind()) {
            const std::size_t more =
                v.reader->Read(v.scratch.data() + got * channels, kStreamChunkFrames - got);
            if (more == 0) break;
            got += more;
        }
        if (got < kStreamChunkFrames) v.streamEnded = true;
        // Happens when the previous chunk ended exactly at the end of the file; the buffer stays
        // spare and nothing is queued.
        if (got == 0) break;
        if (v.limit && Mixed()) LimitPeaks(v.scratch, v.channels, v.rate, *v.limit);
        const AudioBackend::Id b = v.spare.back();
        v.spare.pop_back();
        backend_->FillBuffer(b, v.scratch.data(), got, v.channels, v.rate);
        backend_->QueueBuffer(v.id, b);
        v.queued.emplace_back(b, got);
    }
}

// A stopped file stream is kept while it has frames to come, because FeedStreams will restart it.
// PCM voices are never reaped: silence between pushes is normal, and they live until their stream
// object is destroyed.
void AudioModule::Reap() {
    for (auto& vp : voices_) {
        Voice& v = *vp;
        if (!v.live || v.pcm || backend_->IsPlaying(v.id)) continue;
        if (!v.reader || (v.streamEnded && v.queued.empty())) Release(v);
    }
}

// Slots in handles count from 1, so a default handle with slot 0 finds nothing. The generation
// rejects old handles: once a voice of generation 5 is released, its slot moves on to 6 and the
// old handle no longer matches.
AudioModule::Voice* AudioModule::Find(VoiceHandle handle) {
    if (handle.slot == 0 || handle.slot > voices_.size()) return nullptr;
    Voice& v = *voices_[handle.slot - 1];
    return v.live && v.generation == handle.generation ? &v : nullptr;
}

const AudioModule::Voice* AudioModule::Find(VoiceHandle handle) const {
    return const_cast<AudioModule*>(this)->Find(handle);
}

// Returns an empty handle when the backend has no voice left, and warns about that only once. The
// caller still has to attach sound, set the parameters and start playback.
VoiceHandle AudioModule::NewVoice(const std::shared_ptr<SoundClip>& clip, int group) {
    const AudioBackend::Id id = backend_->NewVoice();
    if (!id) {
        if (!warnedNoVoice_) Log::Warning("audio: every voice is busy; sounds are dropped until one is free");
        warnedNoVoice_ = true;
        return {};
    }
    // A free slot is reused before the list grows. Voices are held by pointer, so growing the list
    // does not move those already in use.
    auto free = std::find_if(voices_.begin(), voices_.end(), [](const auto& v) { return !v->live; });
    if (free == voices_.end()) free = voices_.insert(voices_.end(), std::make_unique<Voice>());
    Voice& v = **free;
    const std::uint32_t generation = v.generation;
    v = Voice{};
    v.generation = generation;
    v.live = true;
    v.id = id;
    v.clip = clip;
    v.group = group;
    if (const PeakLimit* limit = mixers_->GroupLimiter(group)) v.limit = *limit;
    return {static_cast<std::uint32_t>(free - voices_.begin()) + 1, generation};
}

// Stopping first lets the queued buffers count as processed, so they can be taken off and deleted;
// clearing the static buffer detaches a shared clip buffer without deleting it. v.queued still
// lists the buffers just taken off, and the search in spare guards against deleting one twice.
// Raising the generation makes existing handles to this voice stale.
void AudioModule::Release(Voice& v) {
    backend_->Stop(v.id);
    std::vector<AudioBackend::Id> done;
    backend_->TakeProcessed(v.id, done);
    backend_->SetStaticBuffer(v.id, 0);
    for (AudioBackend::Id b : v.spare) backend_->DeleteBuffer(b);
    for (const auto& [b, frames] : v.queued)
        if (std::find(v.spare.begin(), v.spare.end(), b) == v.spare.end()) backend_->DeleteBuffer(b);
    backend_->DeleteVoice(v.id);
    const std::uint32_t generation = v.generation + 1;
    v = Voice{};
    v.generation = generation;
}

// Voices playing the same clip with the same limit share one buffer, which stays cached until a
// scene ends with nobody else holding the clip. The limiter works on a copy, because the clip's
// own samples also serve voices with another limit or none.
AudioBackend::Id AudioModule::BufferOf(const std::shared_ptr<SoundClip>& clip,
                                       const std::optional<PeakLimit>& limit) {
    for (const ClipBuffer& b : clipBuffers_)
        if (b.clip == clip && b.limit == limit) return b.buffer;
    const AudioBackend::Id buffer = backend_->NewBuffer();
    std::vector<std::int16_t> limited;
    if (limit && Mixed()) {
        limited = clip->Samples();
        LimitPeaks(limited, clip->Channels(), clip->SampleRate(), *limit);
    }
    const std::vector<std::int16_t>& samples = limited.empty() ? clip->Samples() : limited;
    backend_->FillBuffer(buffer, samples.data(), clip->Frames(), clip->Channels(), clip->SampleRate());
    clipBuffers_.push_back({clip, limit, buffer});
    return buffer;
}

// Returns an empty handle when there is nothing to play, no voice is free or the file cannot be
// opened. A streamed clip gets its own buffers and is filled once before playing; when nothing is
// mixed, a FrameCounter stands in for the file so that timing still works.
VoiceHandle AudioModule::Start(SoundSource& owner, const std::shared_ptr<SoundClip>& clip, float scale,
                               bool oneShot) {
    if (!clip || clip->IsSilent()) return {};
    const VoiceHandle handle = NewVoice(clip, mixers_->Resolve(owner.outputAudioMixerGroup));
    Voice* v = Find(handle);
    if (!v) return {};
    v->owner = &owner;
    v->scale = scale;
    v->oneShot = oneShot;
    v->channels = clip->Channels();
    v->rate = clip->SampleRate();
    if (clip->Streamed()) {
        std::string error;
        v->reader = Mixed() ? OpenAudioFile(clip->File(), error) : std::make_unique<FrameCounter>(*clip);
        if (!v->reader) {
            Log::Error("sound " + clip->Name() + ": " + error);
            Release(*v);
            return {};
        }
        for (int i = 0; i < kStreamBuffers; ++i) v->spare.push_back(backend_->NewBuffer());
        Feed(*v);
    } else {
        backend_->SetStaticBuffer(v->id, BufferOf(clip, v->limit));
    }
    // Settings go in before Play, so the first samples already have the right gain and place.
    UpdateParams(*v);
    backend_->Play(v->id);
    return handle;
}

// Streamed clips are refused here. The voice has no owner: its volume and position stay as given,
// and it lasts until it finishes, is stopped or the scene ends.
VoiceHandle AudioModule::StartAt(const std::shared_ptr<SoundClip>& clip, Vec3 position, float volume,
                                 const MixerGroup& group) {
    if (!clip || clip->IsSilent() || clip->Streamed()) return {};
    const VoiceHandle handle = NewVoice(clip, mixers_->Resolve(group));
    Voice* v = Find(handle);
    if (!v) return {};
    v->fixed.gain = volume;
    v->fixed.spatial = true;
    v->fixed.position = position;
    backend_->SetStaticBuffer(v->id, BufferOf(clip, v->limit));
    UpdateParams(*v);
    backend_->Play(v->id);
    return handle;
}

void AudioModule::Stop(VoiceHandle handle) {
    if (Voice* v = Find(handle)) Release(*v);
}

// A file stream that ran dry for a moment still counts as playing while its reader has more to
// give.
bool AudioModule::IsPlaying(VoiceHandle handle) const {
    const Voice* v = Find(handle);
    return v && (backend_->IsPlaying(v->id) || (v->reader && !v->streamEnded));
}

std::size_t AudioModule::LiveVoices() const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const auto& v) { return v->live; }));
}

// An empty group name means the root, while an unknown one is an error. The voice starts silent
// with an empty queue, and the first push sets it playing. Destroying the returned stream releases
// the voice.
std::unique_ptr<PcmStream> AudioModule::Open(int channels, int sampleRate, const std::string& group,
                                             std::string& error) {
    if (channels < 1 || channels > 2 || sampleRate < 8000 || sampleRate > 192000) {
        error = "a sound stream needs one or two channels and a rate of 8 to 192 kHz";
        return nullptr;
    }
    const MixerGroup target = group.empty() ? MixerGroup{} : mixers_->Group(group);
    if (!group.empty() && !target.IsSet()) {
        error = "no mixer group '" + group + "' (" + mixers_->Layout().GroupNames() + ")";
        return nullptr;
    }
    const VoiceHandle handle = NewVoice(nullptr, mixers_->Resolve(target));
    Voice* v = Find(handle);
    if (!v) {
        error = "every voice is busy";
        return nullptr;
    }
    v->pcm = true;
    v->channels = channels;
    v->rate = sampleRate;
    UpdateParams(*v);
    return std::make_unique<ModulePcmStream>(*this, handle);
}

// Buffers that FeedStreams has taken back are reused, and a new one is made only when none is
// spare, so the queue grows with however much the caller pushes ahead. Pushing to a stopped voice
// also restarts it, unless it is paused.
void AudioModule::QueuePcm(VoiceHandle handle, const float* interleaved, std::size_t frames) {
    Voice* v = Find(handle);
    if (!v || frames == 0) return;
    const std::size_t samples = frames * static_cast<std::size_t>(v->channels);
    v->scratch.resize(samples);
    // Samples outside -1..1 are clamped first, as they would overflow 16 bits: 0.5 becomes 16384,
    // and 1.7 becomes 32767.
    for (std::size_t i = 0; i < samples; ++i)
        v->scratch[i] =
            static_cast<std::int16_t>(std::lround(std::clamp(interleaved[i], -1.0f, 1.0f) * 32767.0f));
    AudioBackend::Id b = 0;
    if (v->spare.empty()) {
        b = backend_->NewBuffer();
    } else {
        b = v->spare.back();
        v->spare.pop_back();
    }
    backend_->FillBuffer(b, v->scratch.data(), frames, v->channels, v->rate);
    backend_->QueueBuffer(v->id, b);
    v->queued.emplace_back(b, frames);
    if (!v->paused && !backend_->IsPlaying(v->id)) backend_->Play(v->id);
}

}  // namespace nc
