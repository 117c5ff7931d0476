// Quality presets: parsed and checked from JSON, with the level and pixel-light count in force.
#include "engine/render/QualitySettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/GpuDevice.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace nc {

namespace {

struct State {
    std::vector<QualityPreset> presets;
    int level = 0;
    int pixelLightOverride = -1;
    std::uint64_t targetsVersion = 1;
    bool loaded = false;
};

State& S() {
    static State state;
    return state;
}

// Only used when the presets file cannot be read; the error has been logged.
std::vector<QualityPreset> Fallback() {
    std::vector<QualityPreset> presets(4);
    const char* names[] = {"low", "medium", "high", "ultra"};
    for (int i = 0; i < 4; ++i) {
        presets[i].name = names[i];
        presets[i].pixelLightCount = 1 + i;
    }
    return presets;
}

template <class T>
bool ReadNumber(const nlohmann::json& preset, const char* key, T lo, T hi, T& out, std::string& error) {
    if (!preset.contains(key)) return true;
    const nlohmann::json& v = preset[key];
    const bool ok = std::is_integral_v<T> ? v.is_number_integer() : v.is_number();
    if (!ok || v.get<double>() < static_cast<double>(lo) || v.get<double>() > static_cast<double>(hi)) {
        std::ostringstream range;
        range << lo << ".." << hi;
        error = std::string("field ") + key + ": expected " +
                (std::is_integral_v<T> ? "a whole number" : "a number") + " in " + range.str();
        return false;
    }
    out = v.get<T>();
    return true;
}

bool ParsePreset(const nlohmann::json& j, QualityPreset& p, std::string& error) {
    static const char* const keys[] = {"name",          "renderScale",          "pixelLightCount",
                                       "msaa",          "anisotropicFiltering", "shadows",
                                       "shadowMapSize", "shadowDistance",       "effectDetail"};
    if (!j.is_object()) {
        error = "expected an object";
        return false;
    }
    for (const auto& [key, value] : j.items())
        if (std::find(std::begin(keys), std::end(keys), key) == std::end(keys)) {
            error = "unknown field '" + key + "'";
            return false;
        }
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        error = "field name: expected a non-empty string";
        return false;
    }
    p.name = j["name"].get<std::string>();
    if (j.contains("shadows")) {
        if (!j["shadows"].is_boolean()) {
            error = "field shadows: expected true or false";
            return false;
        }
        p.shadows = j["shadows"].get<bool>();
    }
    if (!ReadNumber(j, "renderScale", 0.25f, 2.0f, p.renderScale, error) ||
        !ReadNumber(j, "pixelLightCount", 0, kObjectLightSlots, p.pixelLightCount, error) ||
        !ReadNumber(j, "msaa", 1, 8, p.msaa, error) ||
        !ReadNumber(j, "anisotropicFiltering", 1, 16, p.anisotropicFiltering, error) ||
        !ReadNumber(j, "shadowMapSize", 128, 4096, p.shadowMapSize, error) ||
        !ReadNumber(j, "shadowDistance", 1.0f, 1000.0f, p.shadowDistance, error) ||
        !ReadNumber(j, "effectDetail", 0, 2, p.effectDetail, error))
        return false;
    if (p.msaa != 1 && p.msaa != 2 && p.msaa != 4 && p.msaa != 8) {
        error = "field msaa: expected 1, 2, 4 or 8";
        return false;
    }
    if ((p.shadowMapSize & (p.shadowMapSize - 1)) != 0) {
        error = "field shadowMapSize: expected a power of two";
        return false;
    }
    return true;
}

}  // namespace

bool QualitySettings::Parse(const std::string& text, const std::string& file,
                            std::vector<QualityPreset>& presets, int& defaultLevel, std::string& error) {
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    auto fail = [&](const std::string& why) {
        error = "quality presets " + file + ": " + why;
        return false;
    };
    if (doc.is_discarded()) return fail("not valid JSON");
    if (!doc.is_object() || !doc.contains("presets") || !doc["presets"].is_array() || doc["presets"].empty())
        return fail("expected an object with a non-empty \"presets\" array");
    for (const auto& [key, value] : doc.items())
        if (key != "presets" && key != "defaultLevel") return fail("unknown field '" + key + "'");
    presets.clear();
    for (std::size_t i = 0; i < doc["presets"].size(); ++i) {
        QualityPreset p;
        std::string why;
        if (!ParsePreset(doc["presets"][i], p, why))
            return fail("presets[" + std::to_string(i) + "]: " + why);
        for (const QualityPreset& other : presets)
            if (other.name == p.name)
                return fail("presets[" + std::to_string(i) + "]: name '" + p.name + "' repeats");
        presets.push_back(p);
    }
    defaultLevel = static_cast<int>(presets.size()) - 1;
    if (doc.contains("defaultLevel")) {
        const auto& d = doc["defaultLevel"];
        if (!d.is_number_integer() || d.get<int>() < 0 || d.get<int>() >= static_cast<int>(presets.size()))
            return fail("field defaultLevel: expected the index of a preset");
        defaultLevel = d.get<int>();
    }
    return true;
}

bool QualitySettings::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "quality presets " + file.string() + ": cannot open the file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<QualityPreset> presets;
    int defaultLevel = 0;
    if (!Parse(text.str(), file.string(), presets, defaultLevel, error)) return false;
    State& s = S();
    s.presets = std::move(presets);
    s.loaded = true;
    SetLevel(defaultLevel, true);
    return true;
}

void QualitySettings::EnsureLoaded() {
    State& s = S();
    if (s.loaded) return;
    s.loaded = true;
    const std::filesystem::path root =
        Engine::Current() ? Engine::Current()->ContentRoot() : std::filesystem::path(NC_CONTENT_DIR);
    std::string error;
    if (!Load(root / "quality.json", error)) {
        Log::Error(error + "; using built-in presets");
        s.presets = Fallback();
        s.level = static_cast<int>(s.presets.size()) - 1;
    }
}

void QualitySettings::SetLevel(int level, bool applyExpensiveChanges) {
    EnsureLoaded();
    State& s = S();
    s.level = std::clamp(level, 0, static_cast<int>(s.presets.size()) - 1);
    s.pixelLightOverride = -1;
    if (applyExpensiveChanges) ++s.targetsVersion;
}

int QualitySettings::GetLevel() {
    EnsureLoaded();
    return S().level;
}

std::vector<std::string> QualitySettings::Names() {
    EnsureLoaded();
    std::vector<std::string> names;
    for (const QualityPreset& p : S().presets) names.push_back(p.name);
    return names;
}

const QualityPreset& QualitySettings::Current() {
    EnsureLoaded();
    return S().presets[static_cast<std::size_t>(S().level)];
}

int QualitySettings::PixelLightCount() {
    EnsureLoaded();
    return S().pixelLightOverride >= 0 ? S().pixelLightOverride : Current().pixelLightCount;
}

void QualitySettings::SetPixelLightCount(int count) {
    EnsureLoaded();
    S().pixelLightOverride = std::clamp(count, 0, kObjectLightSlots);
}

std::uint64_t QualitySettings::TargetsVersion() {
    return S().targetsVersion;
}

}  // namespace nc
