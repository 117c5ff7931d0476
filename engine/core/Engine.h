// The frame loop, scene switching by build index and background loading.
#pragma once

#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nc {

// A platform module (input, physics, audio, rendering) plugs into the frame at fixed points.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void PollInput() {}             // 1. devices into the input state
    virtual void PhysicsStep(float) {}      // 3. after PhysicsTicks: collision step, triggers
    virtual void AfterPhysicsStep() {}      // 3. presses seen by this step are spent
    virtual void LateFrame() {}             // 7. animation, rigs, camera noise, audio listener
    virtual void Render() {}                // 8. cameras, then the interface
    virtual void EndFrame() {}              // 9. after end-of-frame waits
    virtual void SceneActivated(Scene&) {}  // a new scene is in place, before its first frame
    virtual void SceneEnding(Scene&) {}     // the old scene is about to be destroyed
    virtual void FocusChanged(bool) {}
};

// A background load: progress runs 0..1 and the scene takes over on its own when ready.
class AsyncLoad {
public:
    float Progress() const { return progress_.load(); }
    bool IsDone() const { return done_.load(); }
    int BuildIndex() const { return buildIndex_; }

private:
    friend class Engine;
    int buildIndex_ = -1;
    std::atomic<float> progress_{0.0f};
    std::atomic<bool> parsed_{false};
    std::atomic<bool> done_{false};
    std::optional<SceneData> data;
    std::string error;
    std::jthread worker;
};

struct SceneEntry {
    int index = -1;
    std::string name;
    std::string file;  // relative to the content folder
};

class Engine {
public:
    explicit Engine(std::filesystem::path contentRoot);
    ~Engine();
    // Ends the scene while the modules can still hear of it; the destructor tells them nothing.
    void Shutdown();

    static Engine* Current() { return current_; }
    const std::filesystem::path& ContentRoot() const { return contentRoot_; }
    void AddModule(EngineModule* module) { modules_.push_back(module); }

    // Reads content/scenes/catalogue.json.
    bool LoadCatalogue(std::string& error);
    const std::vector<SceneEntry>& Catalogue() const { return catalogue_; }
    const SceneEntry* FindEntry(int index) const;

    // Switches at the end of the current frame; everything of the old scene ends, statics survive.
    void LoadScene(int buildIndex);
    // Parses and decodes on a worker thread; the main thread activates at the end of a frame.
    std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex);
    // Loads at once, outside a frame (start-up and tests).
    bool LoadSceneNow(int buildIndex, std::string& error);
    // Puts a scene made in code in place, as a load would (tests).
    void SetScene(std::unique_ptr<Scene> scene);

    Scene* ActiveScene() const { return scene_.get(); }
    int ActiveSceneIndex() const { return scene_ ? scene_->BuildIndex() : -1; }
    // How many scenes have become active, and the game time of the latest activation.
    int Activations() const { return activations_; }
    double ActivatedAt() const { return activatedAt_; }

    // Game time sums frame lengths in double precision, so fixed steps stay exact over long runs.
    void Frame(double dt);
    void SetFocus(bool focused);
    // Headless runs finish a background load at the end of the frame that asked for it, so that the
    // same input always gives the same trace.
    void SetDeterministicLoads(bool on) { deterministicLoads_ = on; }

private:
    void SwitchPending();
    void Replace(const SceneData& data);
    void Activate(std::unique_ptr<Scene> scene);
    void Flush() {
        if (scene_) scene_->FlushDestroyed();
    }
    void EachModule(void (EngineModule::*hook)());

    static inline Engine* current_ = nullptr;
    std::filesystem::path contentRoot_;
    std::vector<EngineModule*> modules_;
    std::vector<SceneEntry> catalogue_;
    std::unique_ptr<Scene> scene_;
    std::optional<int> pendingIndex_;
    std::vector<std::shared_ptr<AsyncLoad>> asyncLoads_;
    double physicsAccumulator_ = 0.0;
    int activations_ = 0;
    double activatedAt_ = 0.0;
    bool deterministicLoads_ = false;
};

// The calls the game makes, on the current engine.
namespace SceneManager {
void LoadScene(int buildIndex);
std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex);
int ActiveSceneIndex();
}  // namespace SceneManager

}  // namespace nc
