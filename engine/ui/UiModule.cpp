// The interface module: layout, pointer routing, focus navigation and painting.
#include "engine/ui/UiModule.h"

#include "engine/core/Context.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/BackAction.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiLayoutListener.h"
#include "engine/ui/UiStyle.h"

#include <algorithm>
#include <cmath>

namespace nc::ui {
namespace {

// Flattens the scene's canvases into a list of nodes and uses it to route pointers, move the focus
// and paint. Attach hooks Update to the input stage and Paint to the renderer's overlay, and each
// runs Layout before it reads the list. Walk adds parents before children; painting goes through
// the graphics forwards and HitTest through the nodes backwards, so what is painted last is hit
// first. The lists hold raw pointers good for one layout, while hover, press and focus last across
// frames and are held weakly.
UiPointerHandler* AsHandler(Component* c) {
    return dynamic_cast<UiPointerHandler*>(c);
}

// A handler that went inactive since the pointer reached it hears nothing more; its OnDisable
// has let go of whatever it held.
Component* Live(const WeakRef<Component>& ref) {
    Component* c = ref.Get();
    return c && c->IsActiveAndEnabled() ? c : nullptr;
}

// A null component casts to a null handler, so a node without a handler takes nothing.
bool Takes(Component* c) {
    UiPointerHandler* h = AsHandler(c);
    return h && h->TakesPointer();
}

// How far `to` lies in `direction` from `from`: nearer and straighter is better; -1 when behind.
float DirectionScore(Vec2 from, Vec2 to, Vec2 direction) {
    const Vec2 d = to - from;
    const float along = d.x * direction.x + d.y * direction.y;
    // Also rules out the starting point itself, whose distance along is 0.
    if (along <= 0.5f) return -1.0f;
    const float across = std::abs(d.x * direction.y - d.y * direction.x);
    // The lowest score wins. Going right, a widget 30 along and 10 across scores 50 and loses to
    // one 45 straight ahead, which scores 45.
    return along + 2.0f * across;
}

}  // namespace

void UiModule::Attach(Engine& engine) {
    engine_ = &engine;
#ifdef __ANDROID__
    // Touch controls are shown from the start here instead of waiting for the first touch.
    touchSeen_ = true;
#endif
    engine.Context().Provide<UiModule>(this);
    engine.Context().Provide<TouchLayout>(&touchLayout_);
    engine.Schedule(Stage::Input, [this] { Update(); });
    // The renderer is looked up once, so it must be in the context before Attach. Without one,
    // input is still laid out and handled, at the size given to SetScreenSize.
    if (Renderer* renderer = engine.Context().Find<Renderer>())
        renderer->SetOverlayDrawer([this, renderer] { Paint(*renderer); });
}

void UiModule::SceneActivated(Scene& scene) {
    // Hover, press and focus belong to the scene before. They are dropped without sending exit, up
    // or focus-lost calls.
    ResetPointers();
    Renderer* renderer = engine_ ? engine_->Context().Find<Renderer>() : nullptr;
    if (!renderer) return;
    std::vector<std::shared_ptr<Texture>> pictures;
    for (Image* image : scene.ComponentsOf<Image>())
        if (image->sprite) pictures.push_back(image->sprite);
    renderer->WarmUpPictures(pictures);
}

void UiModule::SetScreenSize(int width, int height) {
    screen_ = {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
}

Vec2 UiModule::ScreenSize() const {
    if (engine_)
        if (Renderer* renderer = engine_->Context().Find<Renderer>())
            return {static_cast<float>(renderer->ScreenWidth()),
                    static_cast<float>(renderer->ScreenHeight())};
    return screen_;
}

void UiModule::Update() {
    Scene* scene = engine_->ActiveScene();
    Input* input = engine_->Context().Find<Input>();
    if (!scene || !input) return;
    // Layout comes first because HandleInput tests positions against the rectangles it produces.
    Layout(*scene, ScreenSize());
    HandleInput(*scene, *input);
}

void UiModule::Paint(Renderer& renderer) {
    Scene* scene = engine_->ActiveScene();
    if (!scene) return;
    // Laid out afresh, as handlers called from Update may have moved, hidden or removed objects
    // since, and the nodes point straight at them.
    Layout(*scene, {static_cast<float>(renderer.ScreenWidth()), static_cast<float>(renderer.ScreenHeight())});
    BuildDrawList(drawList_);
    drawList_.Submit(renderer.Painter());
}

void UiModule::Layout(Scene& scene, Vec2 screen) {
    // The three are cleared together because graphics_ and handlerNodes_ hold indices into nodes_.
    nodes_.clear();
    graphics_.clear();
    handlerNodes_.clear();
    std::vector<Canvas*> canvases;
    for (Canvas* c : scene.Active<Canvas>()) canvases.push_back(c);
    // Canvases with a higher sortOrder are walked later, so they paint on top and get pointers
    // first. The stable sort keeps equal ones in the scene's order.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (Canvas* canvas : canvases)
        Walk(canvas->Owner(), {0.0f, 0.0f, screen.x, screen.y}, 1.0f, true, nullptr,
             canvas->ScaleFor(screen.x, screen.y), true);
}

const UiModule::Roles& UiModule::RolesOf(Component& c) {
    // The casts run once per component type and the answers are kept, since Walk asks for each
    // enabled component at every layout.
    auto found = roles_.find(&c.GetType());
    if (found != roles_.end()) return found->second;
    Roles r;
    r.canvas = dynamic_cast<Canvas*>(&c) != nullptr;
    r.rect = dynamic_cast<RectTransform*>(&c) != nullptr;
    r.group = dynamic_cast<UiGroup*>(&c) != nullptr;
    r.listener = dynamic_cast<UiLayoutListener*>(&c) != nullptr;
    r.handler = AsHandler(&c) != nullptr;
    r.selectable = dynamic_cast<Selectable*>(&c) != nullptr;
    r.graphic = dynamic_cast<UiGraphic*>(&c) != nullptr;
    return roles_.emplace(&c.GetType(), r).first->second;
}

// A canvas inside another is a root of its own, laid out over the whole screen.
bool UiModule::HasCanvas(SceneObject& object) {
    // Enabled() is not asked, so an object whose canvas is switched off is still not walked as
    // part of its parent's canvas.
    for (const auto& c : object.Components())
        if (RolesOf(*c).canvas) return true;
    return false;
}

void UiModule::Walk(SceneObject& object, const UiRect& parent, float alpha, bool reachable,
                    Component* handler, float scale, bool root) {
    const RectTransform* rect = nullptr;
    UiNode node;
    node.object = &object;
    // The slot this object's node will take. Graphics below record it before the node is pushed,
    // so nothing may add to nodes_ until then.
    const std::size_t index = nodes_.size();
    const std::size_t firstGraphic = graphics_.size();
    bool ownHandler = false;
    for (const auto& owned : object.Components()) {
        Component* c = owned.get();
        if (!c->Enabled()) continue;
        const Roles& roles = RolesOf(*c);
        if (roles.rect) rect = static_cast<RectTransform*>(c);
        if (roles.group) {
            const auto* g = static_cast<UiGroup*>(c);
            // Groups multiply on the way down: 0.5 inside 0.5 gives 0.25. The node takes its alpha
            // after the loop, so a group also fades graphics listed before it on the same object.
            alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            reachable = reachable && g->interactable;
        }
        // Called before this object's rectangle is placed and its children are walked, so parts it
        // moves among the children land in this same layout.
        if (roles.listener) dynamic_cast<UiLayoutListener*>(c)->BeforeLayout();
        if (roles.handler) {
            // Children inherit the handler, so a press on a plain graphic under a button goes to
            // the button. With several on one object, the last one wins.
            handler = c;
            ownHandler = true;
        }
        if (roles.selectable) node.selectable = static_cast<Selectable*>(c);
        if (roles.graphic) {
            auto* g = dynamic_cast<UiGraphic*>(c);
            graphics_.push_back({g, index, false});
            if (g->RaycastTarget()) node.catchesPointer = true;
        }
    }
    // State colours tint the graphics of the button's own object.
    for (std::size_t i = firstGraphic; i < graphics_.size(); ++i)
        graphics_[i].tinted = node.selectable != nullptr;
    // A root covers the whole screen whatever its own RectTransform says, and an object without
    // one fills its parent.
    node.rect = rect && !root ? rect->Place(parent, scale) : parent;
    node.alpha = alpha;
    node.scale = scale;
    node.reachable = reachable && alpha > kInvisibleAlpha;
    node.handler = handler;
    // A handler catches pointers over its whole rectangle, even with no graphic that does.
    node.catchesPointer = node.catchesPointer || ownHandler;
    if (ownHandler) handlerNodes_[handler] = index;
    nodes_.push_back(node);
    // The node is already in the list by now, which is why HitTest and BuildDrawList test alpha
    // again.
    if (alpha <= kInvisibleAlpha) return;  // nothing under an invisible group is drawn or reached
    for (Transform* child : object.GetTransform().Children()) {
        SceneObject& o = child->Owner();
        if (o.ActiveSelf() && !HasCanvas(o)) Walk(o, node.rect, alpha, reachable, handler, scale, false);
    }
}

const UiNode* UiModule::HitTest(Vec2 point) const {
    // Reachability is not tested, so a disabled widget still blocks what lies under it. The result
    // points into nodes_ and lasts until the next layout.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
        if (it->catchesPointer && it->alpha > kInvisibleAlpha && it->rect.Contains(point)) return &*it;
    return nullptr;
}

UiPointer UiModule::MakePointer(std::int64_t id, Vec2 position, Vec2 delta, Component* handler) const {
    UiPointer p;
    p.id = id;
    p.position = position;
    p.delta = delta;
    // A handler absent from the current layout gets an empty rectangle and scale 1.
    if (auto found = handlerNodes_.find(handler); found != handlerNodes_.end()) {
        p.rect = nodes_[found->second].rect;
        p.scale = nodes_[found->second].scale;
    }
    return p;
}

void UiModule::HandleInput(Scene& scene, Input& input) {
    const Vec2 screen = ScreenSize();
    if (!input.CursorLocked()) {
        const bool down = input.GetMouseButtonDown(MouseButton::Left);
        const bool up = input.GetMouseButtonUp(MouseButton::Left);
        // Until the mouse first moves or clicks, the place where it happens to rest hovers
        // nothing.
        if (down || input.MouseDelta() != Vec2{}) mouseSeen_ = true;
        if (mouseSeen_)
            Pointer(UiPointer::kMouse, input.MousePosition(), input.MouseDelta(), down, up, false);
    }
    for (const Touch& t : input.Touches()) {
        touchSeen_ = true;
        // Touches come as fractions of the screen: 0.5 across a width of 1920 is pixel 960.
        const Vec2 position{t.position.x * screen.x, t.position.y * screen.y};
        const Vec2 delta{t.delta.x * screen.x, t.delta.y * screen.y};
        const bool ended = t.phase == TouchPhase::Ended;
        // A lifted finger is both up and ended, which forgets it; a mouse release is just up, as
        // the mouse goes on hovering.
        Pointer(t.id, position, delta, t.phase == TouchPhase::Began, ended, ended);
    }
    Navigate(scene, input);
    // Last, so that sticks and look zones pass on what this frame's drags did to them.
    FeedTouchControls(scene, input);
}

void UiModule::Pointer(std::int64_t id, Vec2 position, Vec2 delta, bool down, bool up, bool ended) {
    PointerState& state = pointers_[id];
    const UiNode* hit = HitTest(position);
    // Whatever was hit but cannot be used counts as hovering nothing; the search does not go on
    // beneath it.
    Component* over = hit && hit->reachable && Takes(hit->handler) ? hit->handler : nullptr;
    if (ended) over = nullptr;  // a lifted finger hovers nothing
    Component* hovered = Live(state.hover);
    // Down, then up and the click, then the exit: a tap reads enter, down, up, click, exit.
    if (hovered != over && !ended) {
        if (hovered) AsHandler(hovered)->PointerExit(MakePointer(id, position, delta, hovered));
        if (over) AsHandler(over)->PointerEnter(MakePointer(id, position, delta, over));
        state.hover = over;
    }
    if (down) {
        state.press = over;
        if (over) AsHandler(over)->PointerDown(MakePointer(id, position, delta, over));
    } else if (Component* pressed = Live(state.press); pressed && delta != Vec2{}) {
        AsHandler(pressed)->PointerDrag(MakePointer(id, position, delta, pressed));
    }
    if (up) {
        // Asked again because the drag or exit above may have switched the handler off.
        if (Component* pressed = Live(state.press)) {
            // Compares with hit, because over has been set to null for a lifted finger and a tap
            // would not count as a click.
            const bool inside = hit && hit->handler == pressed;
            AsHandler(pressed)->PointerUp(MakePointer(id, position, delta, pressed), inside);
        }
        state.press = nullptr;
    }
    if (ended) {
        if (Component* h = Live(state.hover)) AsHandler(h)->PointerExit(MakePointer(id, position, delta, h));
        // Must stay last: state is a reference into this map.
        pointers_.erase(id);
    }
}

void UiModule::ResetPointers() {
    pointers_.clear();
    focus_ = nullptr;
}

Selectable* UiModule::Focused() const {
    // The reference is weak, so a destroyed widget reads as no focus.
    return dynamic_cast<Selectable*>(focus_.Get());
}

void UiModule::MoveFocus(Selectable* to) {
    // The old widget is told before the new one. When both are the same, as with Tab and a single
    // stop, it hears false and then true.
    if (Selectable* from = Focused()) from->SetFocused(false);
    focus_ = to;
    if (to) to->SetFocused(true);
}

void UiModule::Navigate(Scene& scene, const Input& input) {
    // Kept in the order of nodes_, which makes Tab follow the hierarchy, canvas by canvas.
    std::vector<const UiNode*> stops;
    for (const UiNode& n : nodes_)
        if (n.selectable && n.reachable && n.selectable->Navigable() && n.selectable->TakesPointer())
            stops.push_back(&n);
    Selectable* focused = Focused();
    // With no focus this ends at stops.end(), so at may be dereferenced only while focused is set.
    auto at =
        std::find_if(stops.begin(), stops.end(), [&](const UiNode* n) { return n->selectable == focused; });
    if (focused && at == stops.end()) {
        MoveFocus(nullptr);  // it went away, or can no longer be used
        focused = nullptr;
    }

    const bool shift = input.GetKey(Key::LeftShift) || input.GetKey(Key::RightShift);
    Vec2 direction{};
    // Screen y runs down, so up is -1. When several directions are pressed in one frame, the last
    // test that matches wins.
    if (input.GetKeyDown(Key::Up) || input.GetGamepadButtonDown(GamepadButton::DpadUp)) direction = {0, -1};
    if (input.GetKeyDown(Key::Down) || input.GetGamepadButtonDown(GamepadButton::DpadDown))
        direction = {0, 1};
    if (input.GetKeyDown(Key::Left) || input.GetGamepadButtonDown(GamepadButton::DpadLeft))
        direction = {-1, 0};
    if (input.GetKeyDown(Key::Right) || input.GetGamepadButtonDown(GamepadButton::DpadRight))
        direction = {1, 0};
    const bool tab = input.GetKeyDown(Key::Tab);

    if (!stops.empty() && (tab || direction != Vec2{})) {
        if (!focused) {
            MoveFocus(stops.front()->selectable);
        } else if (tab) {
            const std::ptrdiff_t i = at - stops.begin(), n = static_cast<std::ptrdiff_t>(stops.size());
            // Wraps both ways. With 3 stops, Tab from 2 gives (2 + 1) % 3 = 0, and with shift from
            // 0, (0 + 2) % 3 = 2.
            MoveFocus(stops[static_cast<std::size_t>((i + (shift ? n - 1 : 1)) % n)]->selectable);
        } else if (direction.y != 0.0f || !focused->Nudge(static_cast<int>(direction.x))) {
            const UiNode* best = nullptr;
            float bestScore = 0.0f;
            for (const UiNode* n : stops) {
                const float score = DirectionScore((*at)->rect.Center(), n->rect.Center(), direction);
                // On equal scores the earlier stop is kept.
                if (n != *at && score >= 0.0f && (!best || score < bestScore)) {
                    best = n;
                    bestScore = score;
                }
            }
            if (best) MoveFocus(best->selectable);
        }
    }
    // Read again, so Enter pressed in the same frame as a move goes to the newly focused widget.
    if (Selectable* f = Focused();
        f && (input.GetKeyDown(Key::Enter) || input.GetGamepadButtonDown(GamepadButton::A)))
        f->Submit();
    if (input.GetKeyDown(Key::Escape) || input.GetGamepadButtonDown(GamepadButton::B)) {
        BackAction* back = nullptr;
        // Just one action answers: the last active one in the scene's order.
        for (BackAction* b : scene.Active<BackAction>()) back = b;
        if (back) back->onBack.Invoke();
    }
}

void UiModule::FeedTouchControls(Scene& scene, Input& input) {
    InputFeed feed(input);
    for (TouchControls* c : scene.Active<TouchControls>()) c->SetShown(touchSeen_ || c->editing);
    for (TouchStick* s : scene.Active<TouchStick>())
        if (s->Held()) feed.SetActionMove(s->value);
    for (TouchLookZone* z : scene.Active<TouchLookZone>())
        if (const Vec2 look = z->TakeLook(); look != Vec2{}) feed.AddActionLook(look);
}

void UiModule::BuildDrawList(UiDrawList& list) {
    list.Clear();
    const Selectable* focused = Focused();
    for (const GraphicEntry& e : graphics_) {
        const UiNode& n = nodes_[e.node];
        if (n.alpha <= kInvisibleAlpha) continue;
        UiDrawContext context;
        context.rect = n.rect;
        context.alpha = n.alpha;
        context.scale = n.scale;
        // tinted is set only when the node has a selectable, so the pointer is not null here.
        if (e.tinted) context.tint = n.selectable->Tint();
        e.graphic->Draw(list, context);
    }
    // The focused widget wears a frame on top of everything, so keys and pads show where they are.
    for (const UiNode& n : nodes_)
        if (focused && n.selectable == focused)
            list.Outline(n.rect, std::max(2.0f, std::round(3.0f * n.scale)), kStyleFocusColor);
}

}  // namespace nc::ui
