// Reading clips, groups, mixers and reverb presets from scene data.
#include "engine/audio/AudioCodecs.h"

#include "engine/audio/AudioBackend.h"

#include <algorithm>

namespace nc {
namespace {

// Turns the audio fields of a scene file into live values and reports bad ones through an error
// string. Each reader checks the JSON shape first, then looks the name or path up, and assigns its
// target only once everything has succeeded, so a failed read leaves the old value in place.
// Groups and mixers are found in the layout of the content folder, presets in the backend's list.
// A sound path goes through a deferred setter instead of a direct assignment.
bool ReadName(const Json& j, const char* what, std::string& name, std::string& error) {
    if (!j.is_string() || j.get<std::string>().empty()) {
        error = std::string("expected the name of a ") + what;
        return false;
    }
    name = j.get<std::string>();
    return true;
}

std::shared_ptr<const MixerLayout> Layout(const ParseContext& ctx) {
    return MixerLayout::LoadOrDefault(ctx.contentRoot);
}

}  // namespace

// The clip is loaded here, during parsing, and the setter only hands over the shared pointer, so
// every target it is applied to shares one clip. JSON null leaves the pointer null, which clears
// the field.
bool Codec<std::shared_ptr<SoundClip>>::Parse(const Json& j, Apply<std::shared_ptr<SoundClip>>& out,
                                              const ParseContext& ctx, std::string& error) {
    std::shared_ptr<SoundClip> clip;
    if (!j.is_null()) {
        if (!j.is_string()) {
            error = "expected a sound path string";
            return false;
        }
        // An unsafe path is a fault of the scene file, not of a sound: it fails the load.
        if (!IsSafeAssetPath(j.get<std::string>(), error)) return false;
        clip = SoundClip::Load(ctx.contentRoot, j.get<std::string>());
    }
    out = [clip](std::shared_ptr<SoundClip>& target, const LinkResolver&, std::string&) {
        target = clip;
        return true;
    };
    return true;
}

// A clip without a path is written by its name; a null pointer becomes JSON null.
Json Codec<std::shared_ptr<SoundClip>>::Write(const std::shared_ptr<SoundClip>& v) {
    return v ? Json(v->Path().empty() ? v->Name() : v->Path()) : Json();
}

bool Codec<MixerGroup>::Read(const Json& j, MixerGroup& v, const ParseContext& ctx, std::string& error) {
    if (j.is_null()) {
        v = {};
        return true;
    }
    std::string name;
    if (!ReadName(j, "mixer group", name, error)) return false;
    auto layout = Layout(ctx);
    const int index = layout->FindGroup(name);
    if (index < 0) {
        error = "no mixer group '" + name + "' in " + MixerLayout::kFile + " (" + layout->GroupNames() + ")";
        return false;
    }
    // The index means something only within this layout, so the value keeps the layout alive
    // beside it.
    v = {layout, index};
    return true;
}

bool Codec<AudioMixer>::Read(const Json& j, AudioMixer& v, const ParseContext& ctx, std::string& error) {
    if (j.is_null()) {
        v = {};
        return true;
    }
    std::string name;
    if (!ReadName(j, "mixer", name, error)) return false;
    auto layout = Layout(ctx);
    const int index = layout->FindMixer(name);
    if (index < 0) {
        error = "no mixer '" + name + "' in " + MixerLayout::kFile + " (" + layout->MixerNames() + ")";
        return false;
    }
    v = {layout, index};
    return true;
}

// Null is refused here, unlike for groups and mixers, because ReadName accepts only a non-empty
// string.
bool Codec<ReverbPreset>::Read(const Json& j, ReverbPreset& v, const ParseContext&, std::string& error) {
    std::string name;
    if (!ReadName(j, "reverb preset", name, error)) return false;
    const auto& names = ReverbPresetNames();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end()) {
        error = "no reverb preset '" + name + "'; one of:";
        for (const std::string& n : names) error += " " + n;
        return false;
    }
    // The position in the list is the number SetReverb expects; the name is kept for writing the
    // field back.
    v = {static_cast<int>(it - names.begin()), name};
    return true;
}

}  // namespace nc
