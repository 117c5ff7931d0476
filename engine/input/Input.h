// The input state the game reads (keys, mouse, touches, gamepad and the input actions) and the
// side the devices and the frame loop write it through.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/WindowEvent.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace nc {

// Physical key positions (scancodes), so that movement keys sit in the same place on any layout.
// Letters, digits and F-keys are contiguous; the name table relies on it. The preference store
// keeps remapped keys by their value here: add new keys at the end, before Count.
// clang-format off
enum class Key {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Escape, Enter, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Up, Down, Left, Right,
    Minus, Equals, Comma, Period, Slash, Semicolon, Quote, LeftBracket, RightBracket, Backslash,
    Backquote,
    Count
};

enum class MouseButton { Left, Right, Middle, Count };

// In SDL's order, which the SDL device relies on (and the store keeps remapped buttons by value).
enum class GamepadButton {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count
};

// Sticks run -1..1 with y down (as the controller reports it); triggers 0..1.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
// clang-format on

// The input actions a script can hold directly, besides move and look.
enum class ActionButton { Sprint, Jump, Interact, Count };

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    std::int64_t id = 0;
    Vec2 position{};  // normalised 0..1, y down
    Vec2 delta{};     // since the previous frame, normalised
    TouchPhase phase = TouchPhase::Began;
};

enum class InputDeviceKind { KeyboardMouse, Gamepad, Touch };

std::optional<Key> KeyFromName(std::string_view name);  // "e", "space", "left shift", "f11"
std::string_view KeyName(Key key);                      // the canonical name KeyFromName reads
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);  // "a", "back", "dpad up"
std::string_view GamepadButtonName(GamepadButton button);                   // the name it reads

class InputBindings;

// One thing a device wrote into the input state, as the recorder hears it and a replay applies it.
struct DeviceEvent {
    enum class Kind {
        Key,
        MouseButton,
        MouseMove,
        Wheel,
        TouchDown,
        TouchMove,
        TouchUp,
        PadButton,
        PadAxis,
        PadLost,
        ReleaseAll,
        Window
    } kind = Kind::Key;
    int code = 0;  // the key, mouse button, gamepad button or axis
    bool down = false;
    std::int64_t touchId = 0;
    Vec2 position{};  // mouse pixels or normalised touch position
    Vec2 delta{};     // mouse motion or wheel steps
    float value = 0.0f;
    WindowEvent window{};

    static DeviceEvent KeyChange(Key key, bool down) { return {Kind::Key, int(key), down}; }
    static DeviceEvent MouseButtonChange(MouseButton b, bool down) {
        return {Kind::MouseButton, int(b), down};
    }
    static DeviceEvent MouseMove(Vec2 position, Vec2 delta) {
        return {Kind::MouseMove, 0, false, 0, position, delta};
    }
    static DeviceEvent Wheel(Vec2 steps) { return {Kind::Wheel, 0, false, 0, {}, steps}; }
    static DeviceEvent TouchChange(Kind kind, std::int64_t id, Vec2 position) {
        return {kind, 0, false, id, position};
    }
    static DeviceEvent PadButton(GamepadButton b, bool down) { return {Kind::PadButton, int(b), down}; }
    static DeviceEvent PadAxis(GamepadAxis axis, float value) {
        return {Kind::PadAxis, int(axis), false, 0, {}, {}, value};
    }
    static DeviceEvent PadLost() { return {Kind::PadLost}; }
    static DeviceEvent ReleaseAll() { return {Kind::ReleaseAll}; }
    static DeviceEvent Window(WindowEvent event) { return {Kind::Window, 0, false, 0, {}, {}, 0.0f, event}; }
};

// Hears every device write made through a feed that carries it (the session recorder).
class DeviceListener {
public:
    virtual ~DeviceListener() = default;
    virtual void Heard(const DeviceEvent& event) = 0;
};

// What the game reads. "Down" and "Up" mean "went down (up) this frame"; a query made from a
// PhysicsTick means "since the previous physics step" instead, so that a press is seen by exactly
// one step whether the frame runs none, one or several.
class Input {
public:
    explicit Input(const Time& clock);  // the clock says whether a query comes from a physics step
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    bool GetMouseButton(MouseButton button) const;
    bool GetMouseButtonDown(MouseButton button) const;
    bool GetMouseButtonUp(MouseButton button) const;
    Vec2 MousePosition() const;  // window pixels, y down
    Vec2 MouseDelta() const;     // pixels moved this frame
    Vec2 MouseWheel() const;     // wheel steps this frame, y positive away from the player
    // Touches current this frame, including those that ended this frame.
    std::vector<Touch> Touches() const;
    bool GetGamepadButton(GamepadButton button) const;
    bool GetGamepadButtonDown(GamepadButton button) const;
    float GetGamepadAxis(GamepadAxis axis) const;
    // Any key, mouse button, touch, gamepad button or scripted action went down.
    bool AnyKeyDown() const;
    // The first key (gamepad button), in enum order, that went down: what a remapping waits for.
    std::optional<Key> FirstKeyDown() const;
    std::optional<GamepadButton> FirstGamepadButtonDown() const;

    // The keys and buttons behind the actions below and behind any action the game names.
    InputBindings& Bindings() { return *bindings_; }
    const InputBindings& Bindings() const { return *bindings_; }

    // The input actions. Move is -1..1 on each axis (x right, y forward), at most length 1.
    Vec2 Move() const;
    // This frame's turn in degrees at sensitivity 1: x turns right, y tilts the view down.
    Vec2 Look() const;
    bool Sprint() const;
    bool Jump() const;
    bool JumpDown() const;
    bool Interact() const;
    bool InteractDown() const;
    bool PauseDown() const;
    InputDeviceKind LastDevice() const;
    std::int64_t Frame() const { return clock_.frameCount; }  // the frame the queries belong to
    bool AnalogMovement() const;  // movement comes from a stick: its length sets the speed

    // Locks and hides the cursor, turning mouse motion into look (relative mouse mode in a window).
    void SetCursorLocked(bool locked);
    bool CursorLocked() const;

    // Platform window events since the last call, for the window module.
    std::vector<WindowEvent> TakeWindowEvents();

    struct State;

private:
    friend class InputFeed;
    bool Step() const { return clock_.inPhysicsStep; }
    State& S() const { return *state_; }

    const Time& clock_;
    std::unique_ptr<State> state_;
    std::unique_ptr<InputBindings> bindings_;
};

// How devices and the frame loop write the state. Presses and releases of one poll are applied
// so that every press is held for at least one frame.
class InputFeed {
public:
    explicit InputFeed(Input& input, DeviceListener* listener = nullptr)
        : input_(input), listener_(listener) {}
    const Input& Read() const { return input_; }
    // The same feed, with every device write below also told to `listener`.
    InputFeed Heard(DeviceListener& listener) const { return InputFeed(input_, &listener); }

    void BeginFrame();        // before the devices poll: frame edges and deltas reset
    void AfterPhysicsStep();  // the presses this step has seen are spent
    void Reset();             // everything released and cleared (tests, device loss)
    void ReleaseAll();        // nothing held any more (focus lost)

    void SetKey(Key key, bool down);
    void SetMouseButton(MouseButton button, bool down);
    void MoveMouse(Vec2 position, Vec2 delta);
    void AddWheel(Vec2 steps);
    void TouchDown(std::int64_t id, Vec2 position);
    void TouchMove(std::int64_t id, Vec2 position);
    void TouchUp(std::int64_t id, Vec2 position);
    void SetGamepadButton(GamepadButton button, bool down);
    void SetGamepadAxis(GamepadAxis axis, float value);
    void ReleaseGamepad();  // a controller went away

    // Scripted actions: move and look hold for the current frame only; buttons latch like keys.
    void SetActionMove(Vec2 move);
    void AddActionLook(Vec2 look);
    void SetActionButton(ActionButton button, bool down);

    void PushWindowEvent(WindowEvent event);
    // Applies what a device wrote, as a replay does.
    void Apply(const DeviceEvent& event);

private:
    Input::State& S() const { return input_.S(); }
    void Heard(const DeviceEvent& event) const;
    Input& input_;
    DeviceListener* listener_ = nullptr;
};

}  // namespace nc
