// A small interface world for the ui tests: an engine with the input and interface modules, a
// scene made in code, and an input device the test feeds frame by frame.
#pragma once

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nc::test {

// Runs what the test queued for the next poll.
class QueuedDevice : public InputDevice {
public:
    void Poll(InputFeed& feed, Engine&) override {
        for (auto& f : next) f(feed);
        next.clear();
    }
    std::vector<std::function<void(InputFeed&)>> next;
};

class UiFixture {
public:
    // `more` asks for modules beside the input and the interface.
    explicit UiFixture(Vec2 screen = {1920.0f, 1080.0f}, EngineBuilder more = {})
        : modules(
              more.Input().Interface(static_cast<int>(screen.x), static_cast<int>(screen.y)).Build(engine)) {
        auto device = std::make_unique<QueuedDevice>();
        device_ = device.get();
        input.AddDevice(std::move(device));
        auto made = std::make_unique<Scene>(engine.Context(), "ui", 0);
        scene = made.get();
        engine.SetScene(std::move(made));
        canvas = scene->CreateObject("Canvas");
        canvas->AddComponent<ui::Canvas>();
    }
    // The scene ends while the modules still stand, as the game's own shutdown has it.
    ~UiFixture() { engine.Shutdown(); }

    // An element under `parent` (the canvas when null) placed by its rect.
    SceneObject* Element(const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 offset,
                         Vec2 size, SceneObject* parent = nullptr) {
        SceneObject* o = scene->CreateObject(name, parent ? parent : canvas);
        auto* r = o->AddComponent<ui::RectTransform>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->pivot = pivot;
        r->offset = offset;
        r->size = size;
        return o;
    }
    // A box of that size with its top left at `topLeft`, in reference pixels.
    SceneObject* Box(const std::string& name, Vec2 topLeft, Vec2 size, SceneObject* parent = nullptr) {
        return Element(name, {0, 0}, {0, 0}, {0, 0}, topLeft, size, parent);
    }

    // Runs one frame with `poll` applied to the input at its start.
    void Frame(std::function<void(InputFeed&)> poll = nullptr) {
        if (poll) device_->next.push_back(std::move(poll));
        engine.Frame(1.0 / 60.0);
    }
    // Touch positions are normalised; these take screen pixels.
    Vec2 Normalised(Vec2 pixels) const {
        const Vec2 s = ui.ScreenSize();
        return {pixels.x / s.x, pixels.y / s.y};
    }

    Engine engine{NC_SOURCE_DIR "/content"};
    std::unique_ptr<EngineModules> modules;
    InputModule& input = modules->Input();
    ui::UiModule& ui = modules->Interface();
    Scene* scene = nullptr;
    SceneObject* canvas = nullptr;

private:
    QueuedDevice* device_ = nullptr;
};

// An event call that writes `label` into a journal, bound to `target`.
inline EventCall JournalCall(Component& target, std::vector<std::string>& journal, std::string label) {
    EventCall call;
    call.target = &target;
    call.typeName = "Journal";
    call.opName = label;
    call.invoke = [&journal, label](Component&) { journal.push_back(label); };
    return call;
}

}  // namespace nc::test
