// The input state: latched presses per frame and per physics step, and the input actions over it.
#include "engine/input/Input.h"

#include "engine/core/Time.h"
#include "engine/input/InputBindings.h"

#include <memory>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace nc {
namespace {

// Stick readings below the inner radius are noise; past the outer one they count as full tilt.
constexpr float kStickDeadzone = 0.2f;
constexpr float kStickFull = 0.925f;
constexpr float kMouseLookDegreesPerPixel = 0.1f;
constexpr float kStickLookDegreesPerSecond = 180.0f;

// One key or button. A press is "down" for the frame it happened in (frame edge) and for the next
// physics step (step edge), whichever frame that step runs in.
struct Latch {
    bool held = false;
    bool downFrame = false, upFrame = false;
    bool downStep = false, upStep = false;
    bool releaseNextFrame = false;  // released in the poll that pressed it

    // A press while a release is waiting cancels that release, so press, release, press in one
    // poll leaves the key held with a single down edge.
    void Press() {
        releaseNextFrame = false;
        if (held) return;  // key repeat
        held = true;
        downFrame = downStep = true;
    }
    // A release with nothing held raises no up edge, so callers may release everything without
    // checking first.
    void Release() {
        if (!held) return;
        // A release in the frame of the press waits for the next BeginFrame. For a tap within one
        // poll, the first frame has held and downFrame set, and the second has held false and
        // upFrame set.
        if (downFrame) {
            releaseNextFrame = true;
            return;
        }
        held = false;
        upFrame = upStep = true;
    }
    void Set(bool down) { down ? Press() : Release(); }
    void BeginFrame() {
        // The frame edges must be cleared before the waiting release runs: Release tests
        // downFrame, and would put itself off again if it were still set. The step edges stay,
        // since no physics step may have run yet.
        downFrame = upFrame = false;
        if (releaseNextFrame) {
            releaseNextFrame = false;
            Release();
        }
    }
    void AfterStep() { downStep = upStep = false; }
    // Queries from a physics step see the step's edges, others the frame's.
    bool Down(bool inStep) const { return inStep ? downStep : downFrame; }
    bool Up(bool inStep) const { return inStep ? upStep : upFrame; }
    // Still of interest to someone: held, or an edge not yet seen.
    bool Live() const { return held || downFrame || upFrame || downStep || upStep; }
};

// A finger's record outlives its release until both the frame and the step edges are spent. The
// delta adds up over all moves of a frame.
struct TouchRecord {
    std::int64_t id = 0;
    Vec2 position{};
    Vec2 delta{};
    Latch latch;
};

}  // namespace

struct Input::State {
    std::array<Latch, static_cast<std::size_t>(Key::Count)> keys{};
    std::array<Latch, static_cast<std::size_t>(MouseButton::Count)> mouse{};
    std::array<Latch, static_cast<std::size_t>(GamepadButton::Count)> pad{};
    std::array<float, static_cast<std::size_t>(GamepadAxis::Count)> axes{};
    std::array<Latch, static_cast<std::size_t>(ActionButton::Count)> actions{};
    std::vector<TouchRecord> touches;
    Vec2 mousePosition{};
    Vec2 mouseDelta{};
    Vec2 wheel{};
    Vec2 actionMove{};
    Vec2 actionLook{};
    InputDeviceKind lastDevice = InputDeviceKind::KeyboardMouse;
    bool cursorLocked = false;
    // Kept across frames, unlike the deltas above, until TakeWindowEvents collects them.
    std::vector<WindowEvent> windowEvents;

    // Frame starts, step ends and ReleaseAll all reach the latches through here. A new group of
    // latches must be added to this list, or its edges would never be cleared.
    template <class F>
    void ForEachLatch(F&& fn) {
        for (Latch& l : keys) fn(l);
        for (Latch& l : mouse) fn(l);
        for (Latch& l : pad) fn(l);
        for (Latch& l : actions) fn(l);
        for (TouchRecord& t : touches) fn(t.latch);
    }
};

namespace {

template <class E>
constexpr std::size_t At(E e) {
    return static_cast<std::size_t>(e);
}

// The pointer leads into the touches vector, so it holds only until a touch is added or erased.
TouchRecord* FindTouch(Input::State& s, std::int64_t id) {
    auto& touches = s.touches;
    auto it = std::find_if(touches.begin(), touches.end(), [id](const TouchRecord& t) { return t.id == id; });
    return it == touches.end() ? nullptr : &*it;
}

// Only shortens: (1, 1) has length 1.41 and becomes about (0.71, 0.71), while (0.3, 0) keeps its
// partial tilt.
Vec2 ClampLength(Vec2 v) {
    const float len = v.Length();
    return len > 1.0f ? v * (1.0f / len) : v;
}

// Radial deadzone, rescaled so that movement starts smoothly at its edge.
Vec2 Stick(const Input::State& s, GamepadAxis xAxis, GamepadAxis yAxis) {
    const Vec2 raw{s.axes[At(xAxis)], s.axes[At(yAxis)]};
    const float len = raw.Length();
    if (len < kStickDeadzone) return {};
    // A reading of length 0.5625 gives 0.3625 / 0.725 = 0.5, and anything from 0.925 up gives 1.
    // The early return above also keeps the division by len below away from zero.
    const float scaled = std::min((len - kStickDeadzone) / (kStickFull - kStickDeadzone), 1.0f);
    return raw * (scaled / len);
}

bool AnyDown(const auto& latches, bool inStep) {
    return std::any_of(latches.begin(), latches.end(), [inStep](const Latch& l) { return l.Down(inStep); });
}

// Makes "Left Shift", "left_shift" and "LEFT-SHIFT" all "leftshift". The cast to unsigned char is
// needed because tolower is undefined for negative char values.
std::string NormaliseName(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c != ' ' && c != '_' && c != '-')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The table is built once, on the first call, and lives until the program ends. Its names must
// already be in the form NormaliseName returns, because KeyFromName normalises only the name it is
// given.
const std::vector<std::pair<Key, std::string>>& KeyNames() {
    static const std::vector<std::pair<Key, std::string>> names = [] {
        std::vector<std::pair<Key, std::string>> n;
        // Counts up from the first key of each run, so i = 4 pairs Key::E with "e"; in the F-key
        // loop i = 10 gives "f11".
        for (int i = 0; i < 26; ++i)
            n.emplace_back(static_cast<Key>(At(Key::A) + i), std::string(1, char('a' + i)));
        for (int i = 0; i < 10; ++i)
            n.emplace_back(static_cast<Key>(At(Key::Digit0) + i), std::string(1, char('0' + i)));
        for (int i = 0; i < 12; ++i)
            n.emplace_back(static_cast<Key>(At(Key::F1) + i), std::string("f").append(std::to_string(i + 1)));
        // Punctuation is spelled out as words; NormaliseName drops a '-', so the character itself
        // could not serve as a name.
        const std::pair<Key, const char*> named[] = {
            {Key::Space, "space"},
            {Key::Escape, "escape"},
            {Key::Enter, "enter"},
            {Key::Tab, "tab"},
            {Key::Backspace, "backspace"},
            {Key::Delete, "delete"},
            {Key::Insert, "insert"},
            {Key::Home, "home"},
            {Key::End, "end"},
            {Key::PageUp, "pageup"},
            {Key::PageDown, "pagedown"},
            {Key::LeftShift, "leftshift"},
            {Key::RightShift, "rightshift"},
            {Key::LeftCtrl, "leftctrl"},
            {Key::RightCtrl, "rightctrl"},
            {Key::LeftAlt, "leftalt"},
            {Key::RightAlt, "rightalt"},
            {Key::Up, "up"},
            {Key::Down, "down"},
            {Key::Left, "left"},
            {Key::Right, "right"},
            {Key::Minus, "minus"},
            {Key::Equals, "equals"},
            {Key::Comma, "comma"},
            {Key::Period, "period"},
            {Key::Slash, "slash"},
            {Key::Semicolon, "semicolon"},
            {Key::Quote, "quote"},
            {Key::LeftBracket, "leftbracket"},
            {Key::RightBracket, "rightbracket"},
            {Key::Backslash, "backslash"},
            {Key::Backquote, "backquote"},
        };
        for (const auto& [key, name] : named) n.emplace_back(key, name);
        return n;
    }();
    return names;
}

// Indexed by the enum's value, so the order must match GamepadButton. The assertion below checks
// only the count, not the order.
constexpr const char* kGamepadButtonNames[] = {"a",
                                               "b",
                                               "x",
                                               "y",
                                               "back",
                                               "guide",
                                               "start",
                                               "left stick",
                                               "right stick",
                                               "left shoulder",
                                               "right shoulder",
                                               "dpad up",
                                               "dpad down",
                                               "dpad left",
                                               "dpad right"};
static_assert(std::size(kGamepadButtonNames) == static_cast<std::size_t>(GamepadButton::Count));

}  // namespace

// Both sides are normalised, since the table's names contain spaces: "D-Pad Up" and "dpad up" both
// become "dpadup".
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    const std::string wanted = NormaliseName(name);
    for (std::size_t i = 0; i < std::size(kGamepadButtonNames); ++i)
        if (NormaliseName(kGamepadButtonNames[i]) == wanted) return static_cast<GamepadButton>(i);
    return std::nullopt;
}

// The button must be a real one, below Count, as it indexes the table directly.
std::string_view GamepadButtonName(GamepadButton button) {
    return kGamepadButtonNames[At(button)];
}

std::optional<Key> KeyFromName(std::string_view name) {
    static const std::pair<const char*, Key> aliases[] = {
        {"esc", Key::Escape},    {"return", Key::Enter}, {"shift", Key::LeftShift},
        {"ctrl", Key::LeftCtrl}, {"alt", Key::LeftAlt},
    };
    // Canonical names are tried before the aliases. "Shift" is no canonical name, so it falls
    // through to the alias and gives the left key.
    const std::string wanted = NormaliseName(name);
    for (const auto& [key, canonical] : KeyNames())
        if (canonical == wanted) return key;
    for (const auto& [alias, key] : aliases)
        if (wanted == alias) return key;
    return std::nullopt;
}

// The view points into the static table and so stays valid. A value without an entry, such as
// Key::Count, gives an empty view.
std::string_view KeyName(Key key) {
    for (const auto& [k, name] : KeyNames())
        if (k == key) return name;
    return {};
}

bool Input::GetKey(Key key) const {
    return S().keys[At(key)].held;
}
bool Input::GetKeyDown(Key key) const {
    return S().keys[At(key)].Down(Step());
}
bool Input::GetKeyUp(Key key) const {
    return S().keys[At(key)].Up(Step());
}
bool Input::GetMouseButton(MouseButton button) const {
    return S().mouse[At(button)].held;
}
bool Input::GetMouseButtonDown(MouseButton button) const {
    return S().mouse[At(button)].Down(Step());
}
bool Input::GetMouseButtonUp(MouseButton button) const {
    return S().mouse[At(button)].Up(Step());
}
Vec2 Input::MousePosition() const {
    return S().mousePosition;
}
Vec2 Input::MouseDelta() const {
    return S().mouseDelta;
}
Vec2 Input::MouseWheel() const {
    return S().wheel;
}

std::vector<Touch> Input::Touches() const {
    std::vector<Touch> out;
    for (const TouchRecord& t : S().touches) {
        const Latch& l = t.latch;
        // A released touch can stay in the list for the sake of the other clock. If no physics
        // step ran since the release, frame queries skip it once their up edge is gone, while the
        // next step still sees it end.
        if (!l.held && !l.Up(Step())) continue;
        // The first match wins: a touch that landed and moved in the same frame is Began, not
        // Moved, and its delta still carries the motion.
        TouchPhase phase = TouchPhase::Stationary;
        if (l.Down(Step()))
            phase = TouchPhase::Began;
        else if (!l.held)
            phase = TouchPhase::Ended;
        else if (t.delta != Vec2{})
            phase = TouchPhase::Moved;
        out.push_back({t.id, t.position, t.delta, phase});
    }
    return out;
}

bool Input::GetGamepadButton(GamepadButton button) const {
    return S().pad[At(button)].held;
}
bool Input::GetGamepadButtonDown(GamepadButton button) const {
    return S().pad[At(button)].Down(Step());
}
float Input::GetGamepadAxis(GamepadAxis axis) const {
    return S().axes[At(axis)];
}

bool Input::AnyKeyDown() const {
    const State& s = S();
    const bool step = Step();
    return AnyDown(s.keys, step) || AnyDown(s.mouse, step) || AnyDown(s.pad, step) ||
           AnyDown(s.actions, step) ||
           std::any_of(s.touches.begin(), s.touches.end(),
                       [step](const TouchRecord& t) { return t.latch.Down(step); });
}

std::optional<Key> Input::FirstKeyDown() const {
    for (std::size_t i = 0; i < S().keys.size(); ++i)
        if (S().keys[i].Down(Step())) return static_cast<Key>(i);
    return std::nullopt;
}

std::optional<GamepadButton> Input::FirstGamepadButtonDown() const {
    for (std::size_t i = 0; i < S().pad.size(); ++i)
        if (S().pad[i].Down(Step())) return static_cast<GamepadButton>(i);
    return std::nullopt;
}

// Opposite directions held together cancel to 0. Keys, stick and scripted move are added, then
// limited to length 1 as a whole.
Vec2 Input::Move() const {
    const auto axis = [this](const char* negative, const char* positive) {
        return (bindings_->Held(*this, positive) ? 1.0f : 0.0f) -
               (bindings_->Held(*this, negative) ? 1.0f : 0.0f);
    };
    const Vec2 keys{axis("left", "right"), axis("back", "forward")};
    const Vec2 stick = Stick(S(), GamepadAxis::LeftX, GamepadAxis::LeftY);
    // The keys are clamped on their own first, so a diagonal weighs no more than a straight
    // direction in the sum. The stick's y is negated because it reads positive downwards while
    // forward is positive here.
    return ClampLength(ClampLength(keys) + Vec2{stick.x, -stick.y} + S().actionMove);
}

Vec2 Input::Look() const {
    const State& s = S();
    // Mouse motion is already an amount per frame and is not scaled by time: 50 pixels turn 5
    // degrees. With the cursor free it turns nothing.
    const Vec2 mouse = s.cursorLocked ? s.mouseDelta * kMouseLookDegreesPerPixel : Vec2{};
    // A stick gives a rate, hence deltaTime: full tilt over a frame of 1/60 s turns 3 degrees. Its
    // y is not negated, because down is positive for the view as well.
    const Vec2 stick = Stick(S(), GamepadAxis::RightX, GamepadAxis::RightY) *
                       (kStickLookDegreesPerSecond * clock_.deltaTime);
    return mouse + stick + s.actionLook;
}

// The left trigger is an axis, not a button, so it sprints whatever the binding says.
bool Input::Sprint() const {
    return bindings_->Held(*this, "sprint") || GetGamepadAxis(GamepadAxis::LeftTrigger) > 0.5f ||
           S().actions[At(ActionButton::Sprint)].held;
}
bool Input::Jump() const {
    return bindings_->Held(*this, "jump") || S().actions[At(ActionButton::Jump)].held;
}
bool Input::JumpDown() const {
    return bindings_->Down(*this, "jump") || S().actions[At(ActionButton::Jump)].Down(Step());
}
bool Input::Interact() const {
    return bindings_->Held(*this, "interact") || S().actions[At(ActionButton::Interact)].held;
}
bool Input::InteractDown() const {
    return bindings_->Down(*this, "interact") || S().actions[At(ActionButton::Interact)].Down(Step());
}
bool Input::PauseDown() const {
    // ActionButton has no pause entry, so this action comes from the bindings alone.
    return bindings_->Down(*this, "pause");
}
InputDeviceKind Input::LastDevice() const {
    return S().lastDevice;
}
// Follows the device used last, so one key press turns it off even while a stick is still tilted.
bool Input::AnalogMovement() const {
    return S().lastDevice == InputDeviceKind::Gamepad;
}
void Input::SetCursorLocked(bool locked) {
    S().cursorLocked = locked;
}
bool Input::CursorLocked() const {
    return S().cursorLocked;
}
// The clock is kept by reference and must outlive this object; its inPhysicsStep flag decides
// which edges the queries read.
Input::Input(const Time& clock)
    : clock_(clock), state_(std::make_unique<State>()), bindings_(std::make_unique<InputBindings>()) {}
// Defined here, where State and InputBindings are complete types, as the unique_ptr members need
// to destroy them.
Input::~Input() = default;

std::vector<WindowEvent> Input::TakeWindowEvents() {
    // Swaps in an empty list, so each event is handed out once.
    return std::exchange(S().windowEvents, {});
}

namespace {

void MoveTouch(TouchRecord* t, Vec2 position) {
    // Accepts null for an unknown id. Moves of a released touch are ignored, so its last position
    // stands.
    if (!t || !t->latch.held) return;
    t->delta = t->delta + (position - t->position);
    t->position = position;
}

}  // namespace

void InputFeed::Heard(const DeviceEvent& event) const {
    // Writers call this before changing the state, with the values as they were passed in.
    if (listener_) listener_->Heard(event);
}

void InputFeed::BeginFrame() {
    Input::State& s = S();
    // The latches come first: this spends the old edges and carries out waiting releases, so the
    // next line judges touches by their new state. Held keys, stick axes and the mouse position
    // carry over.
    s.ForEachLatch([](Latch& l) { l.BeginFrame(); });
    std::erase_if(s.touches, [](const TouchRecord& t) { return !t.latch.Live(); });
    for (TouchRecord& t : s.touches) t.delta = {};
    s.mouseDelta = {};
    s.wheel = {};
    s.actionMove = {};
    s.actionLook = {};
}

void InputFeed::AfterPhysicsStep() {
    // Called after each step, so of two steps in one frame only the first sees a press. In a frame
    // without steps the press waits for the next one.
    S().ForEachLatch([](Latch& l) { l.AfterStep(); });
}

void InputFeed::Reset() {
    // Unlike ReleaseAll this raises no up edges and tells the listener nothing. The cursor lock,
    // last device and queued window events go back to their defaults too.
    S() = Input::State{};
}

void InputFeed::ReleaseAll() {
    Heard(DeviceEvent::ReleaseAll());
    Input::State& s = S();
    // Goes through Release, so held keys still report an up edge, and one pressed in this very
    // frame is let go at the next BeginFrame.
    s.ForEachLatch([](Latch& l) { l.Release(); });
    s.axes = {};
}

void InputFeed::SetKey(Key key, bool down) {
    Heard(DeviceEvent::KeyChange(key, down));
    S().keys[At(key)].Set(down);
    // Only a press changes the last device; letting go of a key while playing on a gamepad does
    // not.
    if (down) S().lastDevice = InputDeviceKind::KeyboardMouse;
}

void InputFeed::SetMouseButton(MouseButton button, bool down) {
    Heard(DeviceEvent::MouseButtonChange(button, down));
    S().mouse[At(button)].Set(down);
    if (down) S().lastDevice = InputDeviceKind::KeyboardMouse;
}

void InputFeed::MoveMouse(Vec2 position, Vec2 delta) {
    Heard(DeviceEvent::MouseMove(position, delta));
    Input::State& s = S();
    s.mousePosition = position;
    // Adds up, because several motion events can arrive in one frame.
    s.mouseDelta = s.mouseDelta + delta;
    if (delta != Vec2{}) s.lastDevice = InputDeviceKind::KeyboardMouse;
}

void InputFeed::AddWheel(Vec2 steps) {
    Heard(DeviceEvent::Wheel(steps));
    S().wheel = S().wheel + steps;
}

void InputFeed::TouchDown(std::int64_t id, Vec2 position) {
    Heard(DeviceEvent::TouchChange(DeviceEvent::Kind::TouchDown, id, position));
    TouchRecord* t = FindTouch(S(), id);
    // A reused id can find a record still waiting for its up edge to be seen. Taking it over keeps
    // ids unique in the list.
    if (!t) t = &S().touches.emplace_back(TouchRecord{id, position, {}, {}});
    t->position = position;
    t->latch.Press();
    S().lastDevice = InputDeviceKind::Touch;
}

void InputFeed::TouchMove(std::int64_t id, Vec2 position) {
    Heard(DeviceEvent::TouchChange(DeviceEvent::Kind::TouchMove, id, position));
    MoveTouch(FindTouch(S(), id), position);
}

void InputFeed::TouchUp(std::int64_t id, Vec2 position) {
    Heard(DeviceEvent::TouchChange(DeviceEvent::Kind::TouchUp, id, position));
    TouchRecord* t = FindTouch(S(), id);
    if (!t) return;
    // Moves before releasing, since MoveTouch ignores a touch no longer held. The last stretch
    // thus counts in the delta.
    MoveTouch(t, position);
    t->latch.Release();
}

void InputFeed::SetGamepadButton(GamepadButton button, bool down) {
    Heard(DeviceEvent::PadButton(button, down));
    S().pad[At(button)].Set(down);
    if (down) S().lastDevice = InputDeviceKind::Gamepad;
}

void InputFeed::SetGamepadAxis(GamepadAxis axis, float value) {
    Heard(DeviceEvent::PadAxis(axis, value));
    S().axes[At(axis)] = std::clamp(value, -1.0f, 1.0f);
    // Readings inside the deadzone do not count as use, so a drifting stick cannot take over from
    // the keyboard.
    if (std::abs(value) >= kStickDeadzone) S().lastDevice = InputDeviceKind::Gamepad;
}

void InputFeed::ReleaseGamepad() {
    Heard(DeviceEvent::PadLost());
    for (Latch& l : S().pad) l.Release();
    // The axes have no release of their own; without this a stick tilted when the controller went
    // away would keep steering.
    S().axes = {};
}

void InputFeed::SetActionMove(Vec2 move) {
    // Replaces the earlier value, whereas AddActionLook below adds to it. BeginFrame clears both,
    // so a script must set them again each frame. The scripted writes are not told to the
    // listener.
    S().actionMove = move;
}
void InputFeed::AddActionLook(Vec2 look) {
    S().actionLook = S().actionLook + look;
}
void InputFeed::SetActionButton(ActionButton button, bool down) {
    S().actions[At(button)].Set(down);
}
void InputFeed::PushWindowEvent(WindowEvent event) {
    Heard(DeviceEvent::Window(event));
    S().windowEvents.push_back(event);
}

void InputFeed::Apply(const DeviceEvent& e) {
    using Kind = DeviceEvent::Kind;
    // Undoes the packing of the DeviceEvent factories by casting code back to the enum for its
    // kind. The ordinary setters do the work, so latching and clamping match live input, and a
    // listener on this feed hears the events again.
    switch (e.kind) {
        case Kind::Key:
            return SetKey(static_cast<Key>(e.code), e.down);
        case Kind::MouseButton:
            return SetMouseButton(static_cast<MouseButton>(e.code), e.down);
        case Kind::MouseMove:
            return MoveMouse(e.position, e.delta);
        case Kind::Wheel:
            return AddWheel(e.delta);
        case Kind::TouchDown:
            return TouchDown(e.touchId, e.position);
        case Kind::TouchMove:
            return TouchMove(e.touchId, e.position);
        case Kind::TouchUp:
            return TouchUp(e.touchId, e.position);
        case Kind::PadButton:
            return SetGamepadButton(static_cast<GamepadButton>(e.code), e.down);
        case Kind::PadAxis:
            return SetGamepadAxis(static_cast<GamepadAxis>(e.code), e.value);
        case Kind::PadLost:
            return ReleaseGamepad();
        case Kind::ReleaseAll:
            return ReleaseAll();
        case Kind::Window:
            return PushWindowEvent(e.window);
    }
}

}  // namespace nc
