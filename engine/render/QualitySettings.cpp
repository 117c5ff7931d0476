// Quality presets: parsed and checked from JSON, with the level and pixel-light count in force.
#include "engine/render/QualitySettings.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/render/GpuDevice.h"

#include <algorithm>
#include <sstream>

namespace nc {

namespace {

// Only used when the presets file cannot be read; the error has been logged.
std::vector<QualityPreset> Fallback() {
    // Fields left unset keep the defaults of QualityPreset, so the four differ just in name, pixel
    // lights (1, 2, 3, 4) and lightmaps, which the first two use.
    std::vector<QualityPreset> presets(4);
    const char* names[] = {"low", "medium", "high", "ultra"};
    for (int i = 0; i < 4; ++i) {
        presets[i].name = names[i];
        presets[i].pixelLightCount = 1 + i;
        presets[i].lightmaps = i < 2;
    }
    return presets;
}

// An absent key succeeds and leaves out as it was, so the struct's default stands. Bounds are
// inclusive and compared as double before the conversion, so 5000000000 for an int field is
// refused instead of being narrowed to another value.
template <class T>
bool ReadNumber(const nlohmann::json& preset, const char* key, T lo, T hi, T& out, std::string& error) {
    if (!preset.contains(key)) return true;
    const nlohmann::json& v = preset[key];
    // JSON 4.0 counts as a floating-point number, so an int field refuses it, while a float field
    // accepts a plain 1.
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

// On failure p may be half filled and error holds just the reason; ParseDocument drops p and adds
// the place in the document.
bool ParsePreset(const nlohmann::json& j, QualityPreset& p, std::string& error) {
    // A new field needs an entry here as well as a read below, or presets that use it are refused.
    static const char* const keys[] = {
        "name",    "renderScale",   "pixelLightCount", "msaa",         "anisotropicFiltering",
        "shadows", "shadowMapSize", "shadowDistance",  "effectDetail", "lightmaps"};
    if (!j.is_object()) {
        error = "expected an object";
        return false;
    }
    for (const auto& [key, value] : j.items())
        if (std::find(std::begin(keys), std::end(keys), key) == std::end(keys)) {
            error = "unknown field '" + key + "'";
            return false;
        }
    // The contains test comes first because operator[] on a const json object must not be given a
    // missing key.
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        error = "field name: expected a non-empty string";
        return false;
    }
    p.name = j["name"].get<std::string>();
    for (auto [key, flag] : {std::pair{"shadows", &p.shadows}, std::pair{"lightmaps", &p.lightmaps}}) {
        if (!j.contains(key)) continue;
        if (!j[key].is_boolean()) {
            error = std::string("field ") + key + ": expected true or false";
            return false;
        }
        *flag = j[key].get<bool>();
    }
    // The chain stops at the first bad field, so error describes that one.
    if (!ReadNumber(j, "renderScale", 0.25f, 2.0f, p.renderScale, error) ||
        !ReadNumber(j, "pixelLightCount", 0, kObjectLightSlots, p.pixelLightCount, error) ||
        !ReadNumber(j, "msaa", 1, 8, p.msaa, error) ||
        !ReadNumber(j, "anisotropicFiltering", 1, 16, p.anisotropicFiltering, error) ||
        !ReadNumber(j, "shadowMapSize", 128, 4096, p.shadowMapSize, error) ||
        !ReadNumber(j, "shadowDistance", 1.0f, 1000.0f, p.shadowDistance, error) ||
        !ReadNumber(j, "effectDetail", 0, 2, p.effectDetail, error))
        return false;
    // The range check lets 3, 5, 6 and 7 through; they are caught here.
    if (p.msaa != 1 && p.msaa != 2 && p.msaa != 4 && p.msaa != 8) {
        error = "field msaa: expected 1, 2, 4 or 8";
        return false;
    }
    // A power of two has a single bit set: 1024 & 1023 is 0, while 1536 & 1535 is 1024 and fails.
    // Zero would pass, but the range above starts at 128.
    if ((p.shadowMapSize & (p.shadowMapSize - 1)) != 0) {
        error = "field shadowMapSize: expected a power of two";
        return false;
    }
    return true;
}

// Fills presets and defaultLevel in place, so after a failure they may hold part of the document
// and are not to be used.
bool ParseDocument(const JsonDocument& doc, std::vector<QualityPreset>& presets, int& defaultLevel,
                   std::string& error) {
    const nlohmann::json& root = doc.Root();
    const nlohmann::json::json_pointer top;
    auto fail = [&](const nlohmann::json::json_pointer& at, const std::string& where,
                    const std::string& why) {
        error = doc.Error(at, where, why);
        return false;
    };
    if (!root.is_object() || !root.contains("presets") || !root["presets"].is_array() ||
        root["presets"].empty())
        return fail(top, "", "expected an object with a non-empty \"presets\" array");
    for (const auto& [key, value] : root.items())
        if (key != "presets" && key != "defaultLevel")
            return fail(top / key, "", "unknown field '" + key + "'");
    presets.clear();
    for (std::size_t i = 0; i < root["presets"].size(); ++i) {
        const auto at = top / "presets" / i;
        const std::string where = "presets[" + std::to_string(i) + "]";
        QualityPreset p;
        std::string why;
        if (!ParsePreset(root["presets"][i], p, why)) return fail(at, where, why);
        for (const QualityPreset& other : presets)
            if (other.name == p.name) return fail(at, where, "name '" + p.name + "' repeats");
        presets.push_back(p);
    }
    // Without a defaultLevel the last preset is taken, index 3 of four, so the order of the
    // presets in the file matters.
    defaultLevel = static_cast<int>(presets.size()) - 1;
    if (root.contains("defaultLevel")) {
        int level = -1;
        if (!JsonToInt(root["defaultLevel"], level) || level < 0 || level >= static_cast<int>(presets.size()))
            return fail(top / "defaultLevel", "", "field defaultLevel: expected the index of a preset");
        defaultLevel = level;
    }
    return true;
}

}  // namespace

// Relies on presets_ being declared before level_, since members are initialised in declaration
// order.
QualitySettings::QualitySettings() : presets_(Fallback()), level_(static_cast<int>(presets_.size()) - 1) {}

bool QualitySettings::Parse(const std::string& text, const std::string& file,
                            std::vector<QualityPreset>& presets, int& defaultLevel, std::string& error) {
    JsonDocument doc;
    return doc.Parse(text, file, error) && ParseDocument(doc, presets, defaultLevel, error);
}

bool QualitySettings::Load(const std::filesystem::path& file, std::string& error) {
    JsonDocument doc;
    // Parsing goes into locals, so a bad file leaves the presets, level and override untouched.
    std::vector<QualityPreset> presets;
    int defaultLevel = 0;
    if (!doc.ReadFile(file, file.string(), error) || !ParseDocument(doc, presets, defaultLevel, error))
        return false;
    // The new list must be in place before SetLevel, which clamps against its size.
    presets_ = std::move(presets);
    SetLevel(defaultLevel, true);
    return true;
}

void QualitySettings::LoadOrKeepBuiltIn(const std::filesystem::path& file) {
    std::string error;
    if (!Load(file, error)) Log::Error("quality presets " + error + "; using the built-in presets");
}

void QualitySettings::SetLevel(int level, bool applyExpensiveChanges) {
    // The clamp needs at least one preset; Fallback makes four and ParseDocument refuses an empty
    // array. With four, level 9 becomes 3 and -1 becomes 0.
    level_ = std::clamp(level, 0, static_cast<int>(presets_.size()) - 1);
    pixelLightOverride_ = -1;
    // The renderer compares this counter with its own copy. Without the bump, Current still
    // returns the new preset at once, but the targets stay as they are.
    if (applyExpensiveChanges) ++targetsVersion_;
}

std::vector<std::string> QualitySettings::Names() const {
    std::vector<std::string> names;
    for (const QualityPreset& p : presets_) names.push_back(p.name);
    return names;
}

const QualityPreset& QualitySettings::Current() const {
    // The reference points into presets_, so it does not survive a successful Load.
    return presets_[static_cast<std::size_t>(level_)];
}

int QualitySettings::PixelLightCount() const {
    // Zero is a real override meaning no pixel lights, so just negative values stand for none.
    return pixelLightOverride_ >= 0 ? pixelLightOverride_ : Current().pixelLightCount;
}

void QualitySettings::SetPixelLightCount(int count) {
    // Clamping at 0 means a negative count cannot clear the override; SetLevel does that.
    pixelLightOverride_ = std::clamp(count, 0, kObjectLightSlots);
}

}  // namespace nc
