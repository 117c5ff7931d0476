// The interface module: lays out the active canvases, routes mouse, touch, keys and gamepad to the
// widgets, and paints them over the finished image when there is a renderer. Layout, hit testing
// and events work the same with no renderer (headless runs).
#pragma once

#include "engine/core/Engine.h"
#include "engine/ui/TouchLayout.h"
#include "engine/ui/UiDraw.h"

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace nc {
class Input;
class Renderer;
}  // namespace nc

namespace nc::ui {

class Selectable;
class UiGraphic;

// One element of this frame's layout, in draw order.
struct UiNode {
    SceneObject* object = nullptr;
    UiRect rect;
    float alpha = 1.0f;
    float scale = 1.0f;
    bool reachable = true;             // visible and every group above it interactable
    bool catchesPointer = false;       // a raycast graphic or a pointer handler of its own
    Component* handler = nullptr;      // its own pointer handler or the nearest above it
    Selectable* selectable = nullptr;  // its own
};

class UiModule final : public EngineModule {
public:
    // Pointer processing runs in the input stage after the devices it follows: add this module
    // after the input module, and after the renderer, whose painter it draws with in the
    // interface stage. Game code finds it as Context().Find<ui::UiModule>().
    void Attach(Engine& engine) override;
    // Also sends every picture the scene's interface can show, shown yet or not, to the GPU with
    // the load rather than with the frame that first shows it.
    void SceneActivated(Scene& scene) override;
    void SceneEnding(Scene&) override { ResetPointers(); }

    // Screen size used with no renderer (headless), in pixels.
    void SetScreenSize(int width, int height);
    Vec2 ScreenSize() const;

    // This frame's work, also callable from tests: layout, then pointers, keys and touch controls.
    void Layout(Scene& scene, Vec2 screen);
    void HandleInput(Scene& scene, Input& input);
    void BuildDrawList(UiDrawList& list);

    const std::vector<UiNode>& Nodes() const { return nodes_; }
    // The top-most visible element at a point that catches pointers, or null. It covers what lies
    // below it even when it is not reachable (a page that is shown but not interactable).
    const UiNode* HitTest(Vec2 point) const;
    Selectable* Focused() const;
    bool TouchSeen() const { return touchSeen_; }

private:
    struct PointerState {
        WeakRef<Component> hover;
        WeakRef<Component> press;
        bool live = false;
    };
    // Which interface roles a component type plays, found once per type.
    struct Roles {
        bool canvas = false, rect = false, group = false, listener = false, handler = false,
             selectable = false, graphic = false;
    };
    struct GraphicEntry {
        UiGraphic* graphic = nullptr;
        std::size_t node = 0;
        bool tinted = false;
    };
    const Roles& RolesOf(Component& c);
    bool HasCanvas(SceneObject& object);
    void Walk(SceneObject& object, const UiRect& parent, float alpha, bool reachable, Component* handler,
              float scale, bool root);
    void Pointer(std::int64_t id, Vec2 position, Vec2 delta, bool down, bool up, bool ended);
    void Navigate(Scene& scene, const Input& input);
    void MoveFocus(Selectable* to);
    void FeedTouchControls(Scene& scene, Input& input);
    UiPointer MakePointer(std::int64_t id, Vec2 position, Vec2 delta, Component* handler) const;
    void ResetPointers();
    void Paint(Renderer& renderer);
    void Update();

    Engine* engine_ = nullptr;
    Vec2 screen_{1280.0f, 720.0f};
    std::vector<UiNode> nodes_;
    std::vector<GraphicEntry> graphics_;
    std::unordered_map<const Component*, std::size_t> handlerNodes_;
    std::unordered_map<const TypeInfo*, Roles> roles_;
    std::map<std::int64_t, PointerState> pointers_;
    WeakRef<Component> focus_;
    bool mouseSeen_ = false;
    bool touchSeen_ = false;
    UiDrawList drawList_;
    TouchLayout touchLayout_;
};

}  // namespace nc::ui
