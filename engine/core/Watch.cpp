// Watched values are compared once a frame; a new scene's instances are traced when it activates.
#include "engine/core/Watch.h"

#include "engine/core/Harness.h"
#include "engine/core/Log.h"

namespace nc {

bool Watcher::Add(const std::string& key, std::string& error) {
    std::vector<std::pair<std::string, Json>> values;
    if (!Harness::Read(nullptr, key, values, error)) return false;
    keys_.push_back(key);
    return true;
}

void Watcher::SceneActivated(Scene& scene) {
    // The new scene's instances are new: each is traced once at start, whatever the old one held.
    std::erase_if(last_, [](const auto& entry) { return !entry.first.second.empty(); });
    Check(&scene);
}

void Watcher::Attach(Engine& engine) {
    engine_ = &engine;
    engine.Schedule(Stage::EndOfFrame, [this] { Check(engine_->ActiveScene()); });
}

void Watcher::Check(const Scene* scene) {
    std::vector<std::pair<std::string, Json>> values;
    for (const std::string& key : keys_) {
        std::string error;
        if (!Harness::Read(scene, key, values, error)) continue;
        for (const auto& [path, value] : values) {
            auto [it, added] = last_.try_emplace({key, path}, value);
            if (!added && it->second == value) continue;
            it->second = value;
            Json ev = {{"ev", "watch"}, {"key", key}, {"value", value}};
            if (!path.empty()) ev["obj"] = path;
            engine_->Context().trace.Emit(ev);
        }
    }
}

}  // namespace nc
