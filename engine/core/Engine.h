// The frame loop, scene switching by build index and background loading.
#pragma once

#include "engine/core/Context.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nc {

class Engine;

// The named stages of a frame where modules do their work, in the order they run (between them
// the core runs starts, ticks, sequences and late ticks; see docs/engine.md). A module names the
// stage its work belongs to, so the order modules are added in never matters across stages.
enum class Stage {
    Input,           // devices into the input state
    PhysicsStep,     // once a physics step, after the PhysicsTicks: collision step, triggers
    PhysicsStepEnd,  // once a physics step, last: presses seen by this step are spent
    Animation,       // after the late ticks: animation, rigs, camera noise
    Audio,           // listener and sources follow what moved
    Render,          // every camera, then the image effects
    Interface,       // the interface over the finished image
    Present,         // the image goes to the window
    EndOfFrame,      // after end-of-frame waits: watches, flushes
    Count
};

// A platform module (input, physics, audio, rendering, interface) plugs its work into stages.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    // Called once when the module is added: it schedules its stage work and provides its services.
    // A module outlives every frame it runs in.
    virtual void Attach(Engine&) {}
    virtual void SceneActivated(Scene&) {}  // a new scene is in place, before its first frame
    virtual void SceneEnding(Scene&) {}     // the old scene is about to be destroyed
    virtual void FocusChanged(bool) {}
};

// A background load: progress runs 0..1 and the scene takes over on its own when ready.
class AsyncLoad {
public:
    float Progress() const { return std::min(progress_.load(), paced_.load()); }
    bool IsDone() const { return done_.load(); }
    int BuildIndex() const { return buildIndex_; }

private:
    friend class Engine;
    int buildIndex_ = -1;
    double requestedAt_ = 0.0;  // game time
    std::atomic<float> progress_{0.0f};
    std::atomic<float> paced_{1.0f};  // below 1 while a load delay holds the load back
    std::size_t objects_ = 0;         // in the parsed scene, counted once by the worker
    std::atomic<bool> parsed_{false};
    std::atomic<bool> done_{false};
    std::optional<SceneData> data;
    std::string error;
    std::jthread worker;
};

struct SceneEntry {
    NC_RECORD(SceneEntry)
    NC_REQUIRED(int, index) = -1;
    NC_REQUIRED(std::string, name);
    NC_REQUIRED(std::string, file);  // relative to the content folder
    bool Validate(SchemaReader& reader, const JsonPath& at) const;
};

class Engine {
public:
    explicit Engine(std::filesystem::path contentRoot);
    ~Engine();
    // Ends the scene while the modules can still hear of it; the destructor tells them nothing.
    void Shutdown();

    EngineContext& Context() { return context_; }
    const std::filesystem::path& ContentRoot() const { return context_.contentRoot; }
    void AddModule(EngineModule& module);
    // Work that runs in `stage` every frame (every physics step for the two step stages), after
    // the work scheduled there before it.
    void Schedule(Stage stage, std::function<void()> work);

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
    // Holds each background load for `seconds` of game time per object it reads, its progress
    // rising evenly meanwhile, so that a loading screen can be watched as on a slow device (QA).
    void SetLoadDelay(double seconds) { loadDelay_ = seconds; }

private:
    void SwitchPending();
    bool LoadDelayOver(AsyncLoad& load) const;
    void Replace(const SceneData& data);
    void Activate(std::unique_ptr<Scene> scene);
    void Flush() {
        if (scene_) scene_->FlushDestroyed();
    }
    void Run(Stage stage);

    EngineContext context_;
    std::vector<EngineModule*> modules_;
    std::array<std::vector<std::function<void()>>, static_cast<std::size_t>(Stage::Count)> stages_;
    std::vector<SceneEntry> catalogue_;
    std::unique_ptr<Scene> scene_;
    std::optional<int> pendingIndex_;
    std::vector<std::shared_ptr<AsyncLoad>> asyncLoads_;
    double physicsAccumulator_ = 0.0;
    int activations_ = 0;
    double activatedAt_ = 0.0;
    bool deterministicLoads_ = false;
    double loadDelay_ = 0.0;
};

}  // namespace nc
