// SDL input backend: pumps the SDL event queue into the input state and the window event queue.
#include "engine/platform/SdlInput.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <SDL.h>

#include <map>
#include <optional>
#include <string>

namespace nc {
namespace {

// Feeds SDL's events into the engine's input state. Each Poll stores the feed, brings the mouse's
// relative mode into line with the cursor lock the input state asks for, then drains the event
// queue through Handle. Handle translates SDL's codes with the free functions here and passes the
// results on as key, mouse, touch, gamepad or window events; codes without an engine counterpart
// are dropped. Controllers are opened and closed by the same event stream, and those still open at
// the end are closed by the destructor.
std::optional<Key> KeyFromScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    // SDL numbers the digit row 1..9 then 0.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
    // These range casts need the Key enum to list A to Z, Digit1 to Digit9 and F1 to F12 without
    // gaps: F5 is 4 past F1 on both sides.
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
    // Keys outside the runs above, in a table built on the first call. Both Enter keys map to
    // Key::Enter, so the engine cannot tell them apart.
    static const std::map<SDL_Scancode, Key> others = {
        {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_RETURN, Key::Enter},
        {SDL_SCANCODE_KP_ENTER, Key::Enter},
        {SDL_SCANCODE_TAB, Key::Tab},
        {SDL_SCANCODE_BACKSPACE, Key::Backspace},
        {SDL_SCANCODE_DELETE, Key::Delete},
        {SDL_SCANCODE_INSERT, Key::Insert},
        {SDL_SCANCODE_HOME, Key::Home},
        {SDL_SCANCODE_END, Key::End},
        {SDL_SCANCODE_PAGEUP, Key::PageUp},
        {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
        {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_RSHIFT, Key::RightShift},
        {SDL_SCANCODE_LCTRL, Key::LeftCtrl},
        {SDL_SCANCODE_RCTRL, Key::RightCtrl},
        {SDL_SCANCODE_LALT, Key::LeftAlt},
        {SDL_SCANCODE_RALT, Key::RightAlt},
        {SDL_SCANCODE_UP, Key::Up},
        {SDL_SCANCODE_DOWN, Key::Down},
        {SDL_SCANCODE_LEFT, Key::Left},
        {SDL_SCANCODE_RIGHT, Key::Right},
        {SDL_SCANCODE_MINUS, Key::Minus},
        {SDL_SCANCODE_EQUALS, Key::Equals},
        {SDL_SCANCODE_COMMA, Key::Comma},
        {SDL_SCANCODE_PERIOD, Key::Period},
        {SDL_SCANCODE_SLASH, Key::Slash},
        {SDL_SCANCODE_SEMICOLON, Key::Semicolon},
        {SDL_SCANCODE_APOSTROPHE, Key::Quote},
        {SDL_SCANCODE_LEFTBRACKET, Key::LeftBracket},
        {SDL_SCANCODE_RIGHTBRACKET, Key::RightBracket},
        {SDL_SCANCODE_BACKSLASH, Key::Backslash},
        {SDL_SCANCODE_GRAVE, Key::Backquote},
    };
    auto it = others.find(code);
    return it == others.end() ? std::nullopt : std::optional<Key>(it->second);
}

std::optional<MouseButton> MouseButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        // Side buttons have no engine value; the empty result makes Handle ignore them.
        default:
            return std::nullopt;
    }
}

// The engine's button and axis enums follow SDL's order; extra buttons (paddles, touchpad) are dropped.
std::optional<GamepadButton> GamepadButtonFromSdl(Uint8 button) {
    // Checked before the cast, so no value at or beyond Count reaches the feed.
    if (button >= static_cast<Uint8>(GamepadButton::Count)) return std::nullopt;
    return static_cast<GamepadButton>(button);
}
// The casts for buttons and axes hold only while both enums number alike. Comparing a late entry
// of each stops the build when the numbering shifts, instead of silently remapping the pad.
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT == static_cast<int>(GamepadButton::DpadRight));
static_assert(SDL_CONTROLLER_AXIS_TRIGGERRIGHT == static_cast<int>(GamepadAxis::RightTrigger));

class SdlInput final : public InputDevice {
public:
    SdlInput() {
        // Failure is not fatal: keyboard, mouse and touch still work, and controllersReady_ stays
        // false so the destructor does not quit a subsystem that never started.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            Log::Warning(std::string("input: no game controller support: ") + SDL_GetError());
        else
            controllersReady_ = true;
        // Touches arrive as touches; the mouse copies SDL would make of them would press twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    }
    ~SdlInput() override {
        // Controllers are closed before their subsystem quits, while their handles are still
        // valid.
        for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
        if (controllersReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (relativeMode_) SDL_SetRelativeMouseMode(SDL_FALSE);
    }

    void Poll(InputFeed& feed, Engine&) override {
        // Set first, because the cursor lock and the event handlers use feed_ without a null
        // check.
        feed_ = &feed;
        // Runs once, ahead of the events, so a lock requested after this poll takes effect at the
        // next one.
        ApplyCursorLock();
        SDL_Event event;
        while (SDL_PollEvent(&event)) Handle(event);
    }

private:
    void ApplyCursorLock() {
        const bool wanted = feed_->Read().CursorLocked();
        if (wanted == relativeMode_) return;
        if (SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE) != 0)
            Log::Warning(std::string("input: cannot lock the cursor: ") + SDL_GetError());
        relativeMode_ = wanted;  // asked once; a failure is not retried every frame
    }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                // Passed on as a request only; nothing is shut down here.
                feed_->PushWindowEvent({WindowEvent::Kind::CloseRequested});
                break;
            case SDL_WINDOWEVENT:
                HandleWindow(e.window);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                HandleKey(e.key);
                break;
            case SDL_MOUSEMOTION:
                // Backs up the hint set in the constructor: motion SDL derives from touches is
                // skipped, since the finger events already report it. The button case does the
                // same.
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    feed_->MoveMouse({float(e.motion.x), float(e.motion.y)},
                                     {float(e.motion.xrel), float(e.motion.yrel)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (auto button = MouseButtonFromSdl(e.button.button);
                    button && e.button.which != SDL_TOUCH_MOUSEID)
                    feed_->SetMouseButton(*button, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_MOUSEWHEEL: {
                // With a flipped (natural) scroll direction SDL reports the opposite sign, so a
                // preciseY of 1.5 is turned into -1.5.
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                feed_->AddWheel(Vec2{e.wheel.preciseX, e.wheel.preciseY} * flip);
                break;
            }
            case SDL_FINGERDOWN:
                // Finger positions are fractions of the window from 0 to 1, unlike the mouse's
                // window coordinates, and are passed on unscaled.
                feed_->TouchDown(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
                break;
            case SDL_FINGERMOTION:
                feed_->TouchMove(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
                break;
            case SDL_FINGERUP:
                feed_->TouchUp(e.tfinger.fingerId, {e.tfinger.x, e.tfinger.y});
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // Here `which` is a device index, but in the removal event it is an instance id;
                // the two must not be swapped.
                OpenController(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                CloseController(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (auto button = GamepadButtonFromSdl(e.cbutton.button))
                    feed_->SetGamepadButton(*button, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                // The division maps 32767 to 1.0; the lowest value, -32768, lands a hair below -1.
                if (e.caxis.axis < static_cast<Uint8>(GamepadAxis::Count))
                    feed_->SetGamepadAxis(static_cast<GamepadAxis>(e.caxis.axis), e.caxis.value / 32767.0f);
                break;
            default:
                break;
        }
    }

    void HandleWindow(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // SIZE_CHANGED covers resizes made by the program as well as by the user; data1
                // and data2 are the new width and height.
                feed_->PushWindowEvent({WindowEvent::Kind::Resized, w.data1, w.data2});
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                feed_->PushWindowEvent({WindowEvent::Kind::FocusGained});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // Keys released while another window has focus never reach us.
                feed_->ReleaseAll();
                feed_->PushWindowEvent({WindowEvent::Kind::FocusLost});
                break;
            default:
                break;
        }
    }

    void HandleKey(const SDL_KeyboardEvent& k) {
        // Auto-repeat is dropped, so a held key counts as one press and a held F11 toggles
        // fullscreen once.
        if (k.repeat) return;
        const bool down = k.type == SDL_KEYDOWN;
        const SDL_Scancode code = k.keysym.scancode;
        const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
        // Toggles on the press alone. The key still goes on to SetKey below, so the game sees it
        // too.
        if (down && (code == SDL_SCANCODE_F11 || (enter && (k.keysym.mod & KMOD_ALT))))
            feed_->PushWindowEvent({WindowEvent::Kind::ToggleFullscreen});
        if (auto key = KeyFromScancode(code)) feed_->SetKey(*key, down);
    }

    void OpenController(int deviceIndex) {
        SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
        if (!controller) {
            Log::Warning(std::string("input: cannot open game controller: ") + SDL_GetError());
            return;
        }
        // The instance id stays with a controller while it is connected, whereas device indices
        // shift as others come and go, so the id is the map key.
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (controllers_.count(id)) {
            SDL_GameControllerClose(controller);  // already open: opening again only adds a reference
            return;
        }
        controllers_[id] = controller;
    }

    void CloseController(SDL_JoystickID id) {
        auto it = controllers_.find(id);
        // A controller that failed to open was never stored, so its removal ends here.
        if (it == controllers_.end()) return;
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
        // Clears buttons and axes left held by the unplugged pad. The feed is given no controller
        // id, so this is not limited to that pad's input.
        feed_->ReleaseGamepad();
    }

    bool controllersReady_ = false;
    // The mode last asked of SDL, even if SDL refused it.
    bool relativeMode_ = false;
    InputFeed* feed_ = nullptr;  // while polling
    // Keyed by instance id; each entry holds one SDL reference, given back in CloseController or
    // the destructor.
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace

// SdlInput is local to this source, so callers get it only as an InputDevice, which they own.
std::unique_ptr<InputDevice> CreateSdlInput() {
    return std::make_unique<SdlInput>();
}

}  // namespace nc
