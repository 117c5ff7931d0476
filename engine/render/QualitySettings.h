// Graphics quality presets (content/quality.json) and the level in force, changeable at run time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nc {

struct QualityPreset {
    std::string name;
    float renderScale = 1.0f;      // the scene is drawn at this share of the window size
    int pixelLightCount = 4;       // lights per object shaded per pixel; the next ones per vertex
    int msaa = 1;                  // samples per pixel of the scene target
    int anisotropicFiltering = 1;  // texture anisotropy level
    bool shadows = false;          // shadow maps for lights marked to cast them
    int shadowMapSize = 1024;      // pixels a side of each light's shadow map
    float shadowDistance = 30.0f;  // metres of directional-light shadow in front of the camera
    int effectDetail = 2;          // 0..2: cost of the image effects (bloom levels and resolution)
};

class QualitySettings {
public:
    // Replaces the presets; on failure the old ones stay and the error names the file and field.
    static bool Load(const std::filesystem::path& file, std::string& error);
    static bool Parse(const std::string& text, const std::string& file, std::vector<QualityPreset>& presets,
                      int& defaultLevel, std::string& error);

    // Clamped to the presets. Expensive changes (targets, shadow maps, MSAA) are applied at the next
    // frame when asked; otherwise they wait for the next such request or a window resize.
    static void SetLevel(int level, bool applyExpensiveChanges = true);
    static int GetLevel();
    static std::vector<std::string> Names();
    static const QualityPreset& Current();

    // The pixel-light count in force: the preset's, until code sets another (a mirror does so for
    // its reflection and puts it back); SetLevel restores the preset's.
    static int PixelLightCount();
    static void SetPixelLightCount(int count);

    // Bumped when targets must be made again.
    static std::uint64_t TargetsVersion();

private:
    static void EnsureLoaded();
};

}  // namespace nc
