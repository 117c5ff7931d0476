// Making the modules an engine was asked to run with, and adding them in the order of each stage.
#include "engine/setup/EngineBuilder.h"

#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"

namespace nc {

namespace {

// Writes the preferences at every scene change and focus loss, as the store promises.
class PrefsSaver : public EngineModule {
public:
    explicit PrefsSaver(Prefs& prefs) : prefs_(prefs) {}
    void SceneEnding(Scene&) override { prefs_.Flush(); }
    void FocusChanged(bool focused) override {
        if (!focused) prefs_.Flush();
    }

private:
    Prefs& prefs_;
};

}  // namespace

EngineBuilder& EngineBuilder::App() {
    app_ = true;
    return *this;
}

EngineBuilder& EngineBuilder::SavePrefs(Prefs& prefs) {
    prefs_ = &prefs;
    return *this;
}

EngineBuilder& EngineBuilder::Watches() {
    watches_ = true;
    return *this;
}

EngineBuilder& EngineBuilder::Input() {
    input_ = true;
    return *this;
}

EngineBuilder& EngineBuilder::Physics() {
    physics_ = true;
    return *this;
}

EngineBuilder& EngineBuilder::Nav(std::filesystem::path cacheFolder) {
    navCache_ = std::move(cacheFolder);
    return *this;
}

EngineBuilder& EngineBuilder::Render(Renderer& renderer) {
    renderer_ = &renderer;
    return *this;
}

EngineBuilder& EngineBuilder::Ads(AdBehaviour behaviour) {
    ads_ = behaviour;
    return *this;
}

EngineBuilder& EngineBuilder::Interface(int screenWidth, int screenHeight) {
    screen_ = {screenWidth, screenHeight};
    return *this;
}

EngineBuilder& EngineBuilder::InputActions() {
    inputActions_ = true;
    return *this;
}

EngineBuilder& EngineBuilder::Audio(AudioOutput output) {
    audio_ = output;
    return *this;
}

EngineBuilder& EngineBuilder::Animation() {
    animation_ = true;
    return *this;
}

EngineBuilder& EngineBuilder::Overlay() {
    overlay_ = true;
    return *this;
}

// Work within a stage runs in the order its modules joined, so the order below is the order of
// each stage (docs/conventions.md has the same table):
//   Input           devices and the input script; the ad on screen takes its presses; the
//                   interface lays out and handles pointer and focus; the input actions hear what
//                   every device and on-screen control wrote
//   PhysicsStep     the collision step and triggers
//   PhysicsStepEnd  the presses this step saw are spent
//   Animation       navigation agents move; then cutscenes, animators, rigs and cameras follow them
//   Audio           listener and sources
//   Render          the colliders view hands its lines over; the cameras draw; the overlay
//                   gathers its figures
//   Interface       the interface; the ad on screen over it; the overlay over both
//   Present         the image goes to the window
//   EndOfFrame      watches
// The interface joins after the renderer because it paints through it.
std::unique_ptr<EngineModules> EngineBuilder::Build(Engine& engine) const {
    auto built = std::make_unique<EngineModules>(engine);
    EngineModules& m = *built;
    if (app_) m.app_ = std::make_unique<AppServices>();
    if (prefs_) m.prefsSaver_ = std::make_unique<PrefsSaver>(*prefs_);
    if (watches_) m.watcher_ = std::make_unique<Watcher>();
    if (input_) m.input_ = std::make_unique<InputModule>();
    if (physics_) m.physics_ = std::make_unique<PhysicsModule>();
    if (navCache_) m.nav_ = std::make_unique<NavModule>(*navCache_);
    if (overlay_ && renderer_) m.physicsView_ = std::make_unique<PhysicsDebugView>();
    if (ads_) m.ads_ = std::make_unique<AdService>(*ads_);
    if (screen_) {
        m.ui_ = std::make_unique<ui::UiModule>();
        m.ui_->SetScreenSize(screen_->first, screen_->second);
    }
    if (inputActions_) m.inputActions_ = std::make_unique<InputActionDispatcher>();
    if (audio_) m.audio_ = std::make_unique<AudioModule>(*audio_);
    if (animation_) m.animation_ = std::make_unique<AnimationModule>();
    if (overlay_) m.overlay_ = std::make_unique<DeveloperOverlay>(m.physicsView_.get());

    const auto join = [&engine](EngineModule* module) {
        if (module) engine.AddModule(*module);
    };
    join(m.app_.get());
    join(m.prefsSaver_.get());
    join(m.watcher_.get());
    join(m.input_.get());
    join(m.physics_.get());
    join(m.nav_.get());
    join(m.physicsView_.get());
    join(renderer_);
    join(m.ads_.get());
    join(m.ui_.get());
    join(m.inputActions_.get());
    join(m.audio_.get());
    join(m.animation_.get());
    join(m.overlay_.get());
    return built;
}

}  // namespace nc
