// --watch: traces fields and statics at start and whenever they change.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Json.h"

#include <map>
#include <string>
#include <vector>

namespace nc {

class Watcher : public EngineModule {
public:
    // False with a message when the key names nothing registered.
    bool Add(const std::string& key, std::string& error);
    void Attach(Engine& engine) override;
    void SceneActivated(Scene& scene) override;

private:
    void Check(const Scene* scene);
    Engine* engine_ = nullptr;
    std::vector<std::string> keys_;
    std::map<std::pair<std::string, std::string>, Json> last_;  // (key, object path) -> value
};

}  // namespace nc
