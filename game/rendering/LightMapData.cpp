// The lightmap record: a renderer link, its lightmap index and its rectangle of that lightmap.
#include "game/rendering/LightMapData.h"

#include "engine/core/Codec.h"
#include "engine/core/Register.h"

namespace nc {

// {"renderer": "#Path:MeshRenderer" or null, "lightmapIndex": 0, "lightmapOffsetScale": [1, 1, 0, 0]};
// a missing entry keeps its default.
template <>
struct Codec<RendererInfo> {
    // Works in two phases: this call checks the JSON and builds `out`; the record is written only
    // when `out` runs, with a resolver for the renderer link.
    static bool Parse(const Json& j, Apply<RendererInfo>& out, const ParseContext& ctx, std::string& error) {
        if (!j.is_object()) {
            error = ErrorText("got " + DescribeValue(j),
                              "an object with renderer, lightmapIndex and lightmapOffsetScale");
            return false;
        }
        // A misspelt key such as "lightmapindex" fails the parse instead of silently leaving the
        // index at its default.
        for (const auto& [key, value] : j.items())
            if (key != "renderer" && key != "lightmapIndex" && key != "lightmapOffsetScale") {
                error =
                    ErrorText("unknown key '" + key + "'", "renderer, lightmapIndex or lightmapOffsetScale");
                return false;
            }
        Apply<MeshRenderer*> renderer = detail::NullLink<MeshRenderer*>();
        // These two steps run when their entry is missing: they succeed without touching the
        // target, so it keeps the value it had.
        Apply<int> index = [](int&, const LinkResolver&, std::string&) { return true; };
        Apply<Vec4> offsetScale = [](Vec4&, const LinkResolver&, std::string&) { return true; };
        // An absent key counts as success. The codec argument only supplies its type, and a
        // failure gets the key's name in front, as in "lightmapIndex: ...".
        auto entry = [&](const char* key, auto& apply, auto codec) {
            if (!j.contains(key)) return true;
            if (decltype(codec)::Parse(j[key], apply, ctx, error)) return true;
            error = std::string(key) + ": " + error;
            return false;
        };
        if (!entry("renderer", renderer, Codec<MeshRenderer*>{}) ||
            !entry("lightmapIndex", index, Codec<int>{}) ||
            !entry("lightmapOffsetScale", offsetScale, Codec<Vec4>{}))
            return false;
        // Captured by value, as the three locals are gone when this runs. The chain stops at the
        // first failure, so fields before it may already be written.
        out = [renderer, index, offsetScale](RendererInfo& target, const LinkResolver& links,
                                             std::string& err) {
            return renderer(target.renderer, links, err) && index(target.lightmapIndex, links, err) &&
                   offsetScale(target.lightmapOffsetScale, links, err);
        };
        return true;
    }
    static Json Write(const RendererInfo& v) {
        return {{"renderer", Codec<MeshRenderer*>::Write(v.renderer)},
                {"lightmapIndex", v.lightmapIndex},
                {"lightmapOffsetScale", Codec<Vec4>::Write(v.lightmapOffsetScale)}};
    }
};

NC_COMPONENT(LightMapData, NC_OP(GetInfo))

void LightMapData::GetInfo() {
    m_RendererInfo.renderer = GetComponent<MeshRenderer>();
    if (!m_RendererInfo.renderer) return;
    // A snapshot: GetInfo must run again after the renderer's lightmap values change.
    m_RendererInfo.lightmapIndex = m_RendererInfo.renderer->lightmapIndex;
    m_RendererInfo.lightmapOffsetScale = m_RendererInfo.renderer->lightmapScaleOffset;
}

}  // namespace nc
