// Surfaces by tag, and the scene-data form of a surface.
#include "game/player/FootStepManager.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Context.h"
#include "engine/core/Register.h"

namespace nc {

namespace {

// A member of a layer object: parsed when present, left at its default when absent.
template <class T>
bool ParseMember(const Json& j, const char* key, Apply<T>& out, const ParseContext& ctx, std::string& error) {
    // A missing key still yields a callable step that changes nothing, so the caller can run both
    // members' steps without checking which were present.
    if (!j.contains(key)) {
        out = [](T&, const LinkResolver&, std::string&) { return true; };
        return true;
    }
    if (Codec<T>::Parse(j[key], out, ctx, error)) return true;
    error = std::string(key) + ": " + error;
    return false;
}

}  // namespace

template <>
struct Codec<Layer> {
    using Clips = std::vector<std::shared_ptr<SoundClip>>;

    static bool Parse(const Json& j, Apply<Layer>& out, const ParseContext& ctx, std::string& error) {
        if (!j.is_object()) {
            error = ErrorText("got " + DescribeValue(j), "an object with layerTag and footstepsSounds");
            return false;
        }
        // Rejecting other keys turns a misspelt name into an error; otherwise ParseMember would
        // treat the member as absent and keep its default.
        for (const auto& [key, value] : j.items())
            if (key != "layerTag" && key != "footstepsSounds") {
                error = ErrorText("unknown key '" + key + "'", "layerTag or footstepsSounds");
                return false;
            }
        Apply<std::string> tag;
        Apply<Clips> sounds;
        if (!ParseMember(j, "layerTag", tag, ctx, error) ||
            !ParseMember(j, "footstepsSounds", sounds, ctx, error))
            return false;
        // Parsing only prepares the steps; the layer is filled when this runs with a link
        // resolver. The tag goes first, and a failure there leaves the sounds untouched. Both
        // steps are captured by copy because the locals end with Parse.
        out = [tag, sounds](Layer& target, const LinkResolver& links, std::string& err) {
            return tag(target.layerTag, links, err) && sounds(target.footstepsSounds, links, err);
        };
        return true;
    }
    static Json Write(const Layer& v) {
        return {{"layerTag", v.layerTag}, {"footstepsSounds", Codec<Clips>::Write(v.footstepsSounds)}};
    }
};

NC_COMPONENT(FootStepManager)

std::shared_ptr<SoundClip> FootStepManager::AudioClipsSurface(const std::string& tag) {
    for (const Layer& layer : layers) {
        if (layer.layerTag != tag) continue;
        // The first matching layer decides: an empty list ends the search even if a later layer
        // has the same tag. With three clips the index must be 0, 1 or 2.
        if (layer.footstepsSounds.empty()) return nullptr;
        const int count = static_cast<int>(layer.footstepsSounds.size());
        return layer.footstepsSounds[static_cast<std::size_t>(Context().random.Range(0, count))];
    }
    return nullptr;
}

}  // namespace nc
