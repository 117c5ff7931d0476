// Interface costs on the CPU: laying out and building the draw list of a large menu, laying out a
// paragraph of text from scratch, and the touch controls laid out from a moved layout.
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/MovableControl.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TouchLayout.h"
#include "engine/ui/UiModule.h"

#include <benchmark/benchmark.h>

namespace nc {
namespace {

SceneObject* Widget(Scene& scene, SceneObject* parent, int i, Vec2 size) {
    SceneObject* o = scene.CreateObject("Widget", parent);
    auto* r = o->AddComponent<ui::RectTransform>();
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    r->offset = {static_cast<float>(40 + (i % 10) * 185), static_cast<float>(20 + (i / 10) * 35)};
    r->size = size;
    return o;
}

// An engine with the interface module, and a scene holding one canvas; the scene ends before the
// module goes.
struct CanvasScene {
    explicit CanvasScene(const char* name) {
        engine.SetScene(std::make_unique<Scene>(engine.Context(), name, 0));
        canvas = scene().CreateObject("Canvas");
        canvas->AddComponent<ui::Canvas>();
    }
    ~CanvasScene() { engine.Shutdown(); }

    Engine engine{NC_CONTENT_DIR};
    std::unique_ptr<EngineModules> modules = EngineBuilder().Interface().Build(engine);
    ui::UiModule& ui = modules->Interface();
    SceneObject* canvas = nullptr;
    Scene& scene() { return *engine.ActiveScene(); }
};

// 300 widgets: 100 buttons with sliced art and a label each, 100 sliders with a fill, 100 gauges.
void BM_Ui_MenuLayoutAndDraw(benchmark::State& state) {
    CanvasScene menu("menu");
    Scene& scene = menu.scene();
    SceneObject* canvas = menu.canvas;
    ui::UiModule& ui = menu.ui;
    std::string error;
    const auto art = AssetCache::Load<Texture2D>(NC_CONTENT_DIR, "textures/ui/button.png", error);
    for (int i = 0; i < 300; ++i) {
        SceneObject* o = Widget(scene, canvas, i, {170, 30});
        auto* image = o->AddComponent<ui::Image>();
        image->sprite = art;
        image->border = {16, 16, 16, 16};
        if (i % 3 == 0) {
            o->AddComponent<ui::Button>();
            SceneObject* text = scene.CreateObject("Label", o);
            auto* r = text->AddComponent<ui::RectTransform>();
            r->anchorMin = {0, 0};
            r->anchorMax = {1, 1};
            r->size = {0, 0};
            auto* label = text->AddComponent<ui::TextLabel>();
            label->text = i % 2 ? "Настройки" : "Options";
            label->fontSize = 22.0f;
        } else if (i % 3 == 1) {
            auto* slider = o->AddComponent<ui::Slider>();
            slider->value = 0.5f;
            SceneObject* fill = scene.CreateObject("Fill", o);
            auto* r = fill->AddComponent<ui::RectTransform>();
            r->anchorMin = {0, 0};  // inside its slider, as a menu's fill is
            r->anchorMax = {1, 1};
            r->size = {0, 0};
            slider->fillRect = r;
            fill->AddComponent<ui::Image>()->color = {0.5f, 0.0f, 0.0f, 1.0f};
        } else {
            image->fillMethod = ui::FillMethod::Radial;
            image->fillAmount = 0.7f;
        }
    }
    ui::UiDrawList list;
    for (auto _ : state) {
        ui.Layout(scene, {1920, 1080});
        ui.BuildDrawList(list);
        benchmark::DoNotOptimize(list.BatchCount());
    }
    state.counters["batches"] = static_cast<double>(list.BatchCount());
    state.counters["nodes"] = static_cast<double>(ui.Nodes().size());
}
BENCHMARK(BM_Ui_MenuLayoutAndDraw)->Unit(benchmark::kMicrosecond);

void BM_Ui_TextLayoutParagraph(benchmark::State& state) {
    std::string error;
    const auto font = AssetCache::Load<ui::Font>(NC_CONTENT_DIR, "fonts/DejaVuSans.ttf", error);
    const std::string text =
        "Найдите четыре цифры кода двери. Find the four digits of the door code, type them on the keypad "
        "and open the exit door before it finds you.";
    ui::TextStyle style;
    style.pixelSize = 28;
    style.shrinkToFit = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::LayOutText(*font, text, {600, 200}, style).glyphs.size());
}
BENCHMARK(BM_Ui_TextLayoutParagraph)->Unit(benchmark::kMicrosecond);

// The seven touch controls, every one moved and resized, each with its edit frame shown: one layout
// as the editor runs it (the level's own controls do the same work without the frames).
void BM_Ui_TouchLayoutFrame(benchmark::State& state) {
    CanvasScene touch("touch");
    Scene& scene = touch.scene();
    for (int i = 0; i < 7; ++i) {
        SceneObject* o = Widget(scene, touch.canvas, i, {150, 150});
        o->AddComponent<ui::Image>();
        auto* control = o->AddComponent<ui::MovableControl>();
        control->id = "control" + std::to_string(i);
        SceneObject* frame = Widget(scene, o, 0, {0, 0});
        frame->AddComponent<ui::Image>();
        touch.engine.Context().Get<ui::TouchLayout>().Set(control->id,
                                                          {{0.1f + 0.1f * i, 0.5f}, {1.5f, 1.5f}});
    }
    for (auto _ : state) {
        touch.ui.Layout(scene, {1280.0f, 720.0f});
        benchmark::DoNotOptimize(touch.ui.Nodes().size());
    }
}
BENCHMARK(BM_Ui_TouchLayoutFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace nc
