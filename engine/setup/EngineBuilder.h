// The one place that puts an engine together from its platform modules, for the game, the tests
// and the benchmarks, in the order that each stage of a frame needs.
#pragma once

#include "engine/ads/AdService.h"
#include "engine/anim/AnimationModule.h"
#include "engine/app/AppServices.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Watch.h"
#include "engine/debug/DeveloperOverlay.h"
#include "engine/debug/PhysicsDebugView.h"
#include "engine/input/InputActions.h"
#include "engine/input/InputModule.h"
#include "engine/nav/NavModule.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/ui/UiModule.h"

#include <cassert>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace nc {

class Prefs;
class Renderer;

// The modules an engine was built with, each null unless it was asked for. They join the engine in
// the order of the table in EngineBuilder::Build, and the scene ends while they all still stand:
// keep this beside its engine, declared after it.
class EngineModules {
public:
    explicit EngineModules(Engine& engine) : engine_(engine) {}
    ~EngineModules() { engine_.Shutdown(); }
    EngineModules(const EngineModules&) = delete;
    EngineModules& operator=(const EngineModules&) = delete;

    AppServices& App() { return Get(app_); }
    Watcher& Watches() { return Get(watcher_); }
    InputModule& Input() { return Get(input_); }
    PhysicsModule& Physics() { return Get(physics_); }
    NavModule& Nav() { return Get(nav_); }
    AdService& Ads() { return Get(ads_); }
    ui::UiModule& Interface() { return Get(ui_); }
    AudioModule& Audio() { return Get(audio_); }
    AnimationModule& Animation() { return Get(animation_); }
    DeveloperOverlay& Overlay() { return Get(overlay_); }

private:
    friend class EngineBuilder;
    template <class M>
    static M& Get(const std::unique_ptr<M>& module) {
        assert(module && "the engine was built without this module");
        return *module;
    }

    Engine& engine_;
    std::unique_ptr<AppServices> app_;
    std::unique_ptr<EngineModule> prefsSaver_;
    std::unique_ptr<Watcher> watcher_;
    std::unique_ptr<InputModule> input_;
    std::unique_ptr<PhysicsModule> physics_;
    std::unique_ptr<NavModule> nav_;
    std::unique_ptr<PhysicsDebugView> physicsView_;
    std::unique_ptr<AdService> ads_;
    std::unique_ptr<ui::UiModule> ui_;
    std::unique_ptr<InputActionDispatcher> inputActions_;
    std::unique_ptr<AudioModule> audio_;
    std::unique_ptr<AnimationModule> animation_;
    std::unique_ptr<DeveloperOverlay> overlay_;
};

// Says which modules an engine runs with; Build makes them and adds them to the engine. Nothing is
// made unless asked for, so a test gets the few modules it is about.
class EngineBuilder {
public:
    // Quit, addresses, system language, focus hooks.
    EngineBuilder& App();
    // Writes the store at every scene change and focus loss; the context's store is the caller's.
    EngineBuilder& SavePrefs(Prefs& prefs);
    // --watch: the keys are added to Watches() after the build.
    EngineBuilder& Watches();
    // Devices into the input state; devices are added to Input() after the build.
    EngineBuilder& Input();
    EngineBuilder& Physics();
    // Navigation meshes, cached in `cacheFolder` (none when empty).
    EngineBuilder& Nav(std::filesystem::path cacheFolder = {});
    // Cameras, interface and present through a renderer the caller made and keeps.
    EngineBuilder& Render(Renderer& renderer);
    EngineBuilder& Ads(AdBehaviour behaviour = AdBehaviour::Fill);
    // The interface: layout, pointer and focus; the size is the screen's when there is no renderer.
    EngineBuilder& Interface(int screenWidth = 1280, int screenHeight = 720);
    // The players' input records, told what every device and control wrote this frame.
    EngineBuilder& InputActions();
    EngineBuilder& Audio(AudioOutput output = AudioOutput::Loopback);
    // Cutscenes, animators, rigs, follow cameras.
    EngineBuilder& Animation();
    // The developer overlay, with the colliders view when there is a renderer.
    EngineBuilder& Overlay();

    std::unique_ptr<EngineModules> Build(Engine& engine) const;

private:
    bool app_ = false;
    Prefs* prefs_ = nullptr;
    bool watches_ = false;
    bool input_ = false;
    bool physics_ = false;
    std::optional<std::filesystem::path> navCache_;
    Renderer* renderer_ = nullptr;
    std::optional<AdBehaviour> ads_;
    std::optional<std::pair<int, int>> screen_;
    bool inputActions_ = false;
    std::optional<AudioOutput> audio_;
    bool animation_ = false;
    bool overlay_ = false;
};

}  // namespace nc
