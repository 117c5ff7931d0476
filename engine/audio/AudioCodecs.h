// How the audio module's field types are read from scene data: clips by path, output groups and
// mixers by their names in the mixer file, reverb presets by name. Included by the sources that
// register fields of these types.
#pragma once

#include "engine/audio/MixerLayout.h"
#include "engine/audio/ReverbZone.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Codec.h"

namespace nc {

// A path relative to the content folder, or null. A file that is missing or damaged is logged,
// naming it, and the field gets a silent clip: the scene still loads and the game goes on.
template <>
struct Codec<std::shared_ptr<SoundClip>> {
    static bool Parse(const Json& j, Apply<std::shared_ptr<SoundClip>>& out, const ParseContext& ctx,
                      std::string& error);
    static Json Write(const std::shared_ptr<SoundClip>& v);
};

// A group's name ("Music", "OnCall"), or null for the root; unknown names are load errors.
template <>
struct Codec<MixerGroup> : ValueCodec<MixerGroup> {
    static bool Read(const Json& j, MixerGroup& v, const ParseContext& ctx, std::string& error);
    static Json Write(const MixerGroup& v) { return v.IsSet() ? Json(v.Name()) : Json(); }
};

// A mixer's name ("GameMixer"), or null for none.
template <>
struct Codec<AudioMixer> : ValueCodec<AudioMixer> {
    static bool Read(const Json& j, AudioMixer& v, const ParseContext& ctx, std::string& error);
    static Json Write(const AudioMixer& v) { return v.IsSet() ? Json(v.Name()) : Json(); }
};

template <>
struct Codec<ReverbPreset> : ValueCodec<ReverbPreset> {
    static bool Read(const Json& j, ReverbPreset& v, const ParseContext& ctx, std::string& error);
    static Json Write(const ReverbPreset& v) { return v.name; }
};

}  // namespace nc
