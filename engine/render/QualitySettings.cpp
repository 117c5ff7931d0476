// Quality presets: parsed and checked from JSON, with the level and pixel-light count in force.
#include "engine/render/QualitySettings.h"

#include "engine/core/Log.h"
#include "engine/core/Schema.h"
#include "engine/render/GpuDevice.h"

#include <algorithm>

namespace nc {

namespace {

// Only used when the presets file cannot be read; the error has been logged.
std::vector<QualityPreset> Fallback() {
    // Fields not set below keep the defaults declared in QualityPreset.
    std::vector<QualityPreset> presets(4);
    const char* names[] = {"low", "medium", "high", "ultra"};
    for (int i = 0; i < 4; ++i) {
        presets[i].name = names[i];
        // One pixel light for low up to four for ultra; the next line turns lightmaps on for low
        // and medium only.
        presets[i].pixelLightCount = 1 + i;
        presets[i].lightmaps = i < 2;
    }
    return presets;
}

// {"presets": [{"name": "low", ...}, ...], "defaultLevel": 1}
struct PresetsFile {
    NC_RECORD(PresetsFile)
    NC_REQUIRED(std::vector<QualityPreset>, presets);
    // Optional, so that a missing value can be told from level 0; ParseDocument then picks the
    // last preset.
    NC_FIELD(std::optional<int>, defaultLevel);
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        // An empty list must be refused: SetLevel would clamp to an upper bound of -1 and Current
        // would have nothing to return.
        if (presets.empty()) return reader.Fail(at / "presets", "an empty list", "at least one preset");
        // Each name is compared with those before it, so the error points at the later one: in
        // low, high, low it is index 2.
        for (std::size_t i = 0; i < presets.size(); ++i)
            for (std::size_t k = 0; k < i; ++k)
                if (presets[k].name == presets[i].name)
                    return reader.Fail(at / "presets" / i / "name", "name '" + presets[i].name + "' repeats",
                                       "a name of its own");
        return !defaultLevel ||
               reader.Within(*defaultLevel, 0, static_cast<int>(presets.size()) - 1, at / "defaultLevel");
    }
};

// The outputs are written only once the whole document has been read, so a failure leaves both as
// they were.
bool ParseDocument(const JsonDocument& doc, std::vector<QualityPreset>& presets, int& defaultLevel,
                   std::string& error) {
    SchemaReader reader(doc);
    PresetsFile file;
    if (!reader.ReadRoot(file)) {
        error = reader.Error();
        return false;
    }
    presets = std::move(file.presets);
    // Counts the destination list, because file.presets has just been moved from.
    defaultLevel = file.defaultLevel.value_or(static_cast<int>(presets.size()) - 1);
    return true;
}

}  // namespace

// Checks stop at the first failure, so one problem is reported at a time. A power of two shares no
// bit with the number below it: 1024 & 1023 is 0, while 1000 & 999 is 992 and is refused.
bool QualityPreset::Validate(SchemaReader& reader, const JsonPath& at) const {
    return reader.Expect(!name.empty(), Json(name), at / "name", "a name that is not empty") &&
           reader.Within(renderScale, 0.25f, 2.0f, at / "renderScale") &&
           reader.Within(pixelLightCount, 0, kObjectLightSlots, at / "pixelLightCount") &&
           reader.Expect(msaa == 1 || msaa == 2 || msaa == 4 || msaa == 8, Json(msaa), at / "msaa",
                         "1, 2, 4 or 8") &&
           reader.Within(anisotropicFiltering, 1, 16, at / "anisotropicFiltering") &&
           reader.Within(shadowMapSize, 128, 4096, at / "shadowMapSize") &&
           reader.Expect((shadowMapSize & (shadowMapSize - 1)) == 0, Json(shadowMapSize),
                         at / "shadowMapSize", "a power of two") &&
           reader.Within(shadowDistance, 1.0f, 1000.0f, at / "shadowDistance") &&
           reader.Within(effectDetail, 0, 2, at / "effectDetail");
}

// Relies on presets_ being declared before level_, since the level is computed from the list's
// size.
QualitySettings::QualitySettings() : presets_(Fallback()), level_(static_cast<int>(presets_.size()) - 1) {}

bool QualitySettings::Parse(const std::string& text, const std::string& file,
                            std::vector<QualityPreset>& presets, int& defaultLevel, std::string& error) {
    JsonDocument doc;
    return doc.Parse(text, file, error) && ParseDocument(doc, presets, defaultLevel, error);
}

bool QualitySettings::Load(const std::filesystem::path& file, std::string& error) {
    JsonDocument doc;
    std::vector<QualityPreset> presets;
    int defaultLevel = 0;
    if (!doc.ReadFile(file, file.string(), error) || !ParseDocument(doc, presets, defaultLevel, error))
        return false;
    presets_ = std::move(presets);
    // Must follow the move, because the level is clamped against the new list. Passing true raises
    // the targets version even when the index is unchanged, as the preset behind it may differ.
    SetLevel(defaultLevel, true);
    return true;
}

void QualitySettings::LoadOrKeepBuiltIn(const std::filesystem::path& file) {
    std::string error;
    if (!Load(file, error)) Log::Error("quality presets " + error + "; using the built-in presets");
}

// With four presets, 9 becomes 3 and -1 becomes 0. Current changes at once either way; the flag
// decides only whether TargetsVersion moves.
void QualitySettings::SetLevel(int level, bool applyExpensiveChanges) {
    level_ = std::clamp(level, 0, static_cast<int>(presets_.size()) - 1);
    pixelLightOverride_ = -1;
    if (applyExpensiveChanges) ++targetsVersion_;
}

std::vector<std::string> QualitySettings::Names() const {
    std::vector<std::string> names;
    for (const QualityPreset& p : presets_) names.push_back(p.name);
    return names;
}

const QualityPreset& QualitySettings::Current() const {
    return presets_[static_cast<std::size_t>(level_)];
}

int QualitySettings::PixelLightCount() const {
    // Zero is a real override, meaning no pixel lights; only a negative value means none is set.
    return pixelLightOverride_ >= 0 ? pixelLightOverride_ : Current().pixelLightCount;
}

void QualitySettings::SetPixelLightCount(int count) {
    // The clamp keeps the count from going negative, so this cannot clear the override. Putting an
    // earlier count back still leaves an override in force until SetLevel.
    pixelLightOverride_ = std::clamp(count, 0, kObjectLightSlots);
}

}  // namespace nc
