// Graphics quality presets (content/quality.json) and the level in force, changeable at run time.
#pragma once

#include "engine/core/Describe.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nc {

struct QualityPreset {
    NC_RECORD(QualityPreset)
    NC_REQUIRED(std::string, name);
    NC_FIELD(float, renderScale) = 1.0f;      // the scene is drawn at this share of the window size
    NC_FIELD(int, pixelLightCount) = 4;       // lights per object shaded per pixel; the next ones per vertex
    NC_FIELD(int, msaa) = 1;                  // samples per pixel of the scene target
    NC_FIELD(int, anisotropicFiltering) = 1;  // texture anisotropy level
    NC_FIELD(bool, shadows) = false;          // shadow maps for lights marked to cast them
    NC_FIELD(int, shadowMapSize) = 1024;      // pixels a side of each light's shadow map
    NC_FIELD(float, shadowDistance) = 30.0f;  // metres of directional-light shadow in front of the camera
    NC_FIELD(int, effectDetail) = 2;          // 0..2: cost of the image effects (bloom levels and resolution)
    NC_FIELD(bool, lightmaps) = false;  // baked lighting in place of the baked lights on static renderers
    bool Validate(SchemaReader& reader, const JsonPath& at) const;
};

// The presets and the level in force, changeable at run time; the app owns one and provides it to
// the engine's modules and components.
class QualitySettings {
public:
    QualitySettings();  // the built-in presets, at the best level
    // Replaces the presets; on failure the old ones stay and the error names the file and field.
    bool Load(const std::filesystem::path& file, std::string& error);
    // Loads, or logs why not and keeps the presets there are.
    void LoadOrKeepBuiltIn(const std::filesystem::path& file);
    static bool Parse(const std::string& text, const std::string& file, std::vector<QualityPreset>& presets,
                      int& defaultLevel, std::string& error);

    // Clamped to the presets. Expensive changes (targets, shadow maps, MSAA) are applied at the next
    // frame when asked; otherwise they wait for the next such request or a window resize.
    void SetLevel(int level, bool applyExpensiveChanges = true);
    int GetLevel() const { return level_; }
    std::vector<std::string> Names() const;
    const QualityPreset& Current() const;

    // The pixel-light count in force: the preset's, until code sets another (a mirror does so for
    // its reflection and puts it back); SetLevel restores the preset's.
    int PixelLightCount() const;
    void SetPixelLightCount(int count);

    // Bumped when targets must be made again.
    std::uint64_t TargetsVersion() const { return targetsVersion_; }

private:
    std::vector<QualityPreset> presets_;
    int level_ = 0;
    int pixelLightOverride_ = -1;
    std::uint64_t targetsVersion_ = 1;
};

}  // namespace nc
