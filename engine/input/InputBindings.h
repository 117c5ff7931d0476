// The binding map: each named action and the keys and gamepad buttons that drive it, with its
// defaults, the refusal of a key another action holds, and its place in the preference store.
#pragma once

#include "engine/input/Input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

class Prefs;

struct Binding {
    std::vector<Key> keys;
    std::vector<GamepadButton> buttons;
    bool operator==(const Binding&) const = default;
};

class InputBindings {
public:
    // The engine's own actions ("forward", "back", "left", "right", "sprint", "jump", "interact",
    // "pause") with their default keys and buttons.
    InputBindings();

    // Adds an action with its defaults; an action already known keeps what it has.
    void Define(std::string_view action, Binding defaults);
    const Binding* Find(std::string_view action) const;
    const Binding* Defaults(std::string_view action) const;
    std::vector<std::string> Actions() const;  // in the order they were defined

    // Makes `key` the action's only key. Refused when another action holds it: the result names
    // that action and nothing changes. An unknown action is refused with its own name.
    std::optional<std::string> BindKey(std::string_view action, Key key);
    std::optional<std::string> BindButton(std::string_view action, GamepadButton button);
    void ResetAll();

    // Held or went down this frame (or physics step) through any of the action's keys or buttons;
    // never while suspended.
    bool Held(const Input& input, std::string_view action) const;
    bool Down(const Input& input, std::string_view action) const;

    // No action answers up to and including frame `frame`: while a remapping waits for a key, the
    // key must not also do what it does now. It lapses by itself, so nothing can leave it on.
    void SuspendThrough(std::int64_t frame) { suspendedThrough_ = frame; }

    // The store keeps only what differs from the defaults, one int a key: "bind.key.ACTION" and
    // "bind.pad.ACTION" (the enum value). Restore skips, with a log line, a value out of range or
    // one that another action already holds.
    void Store(Prefs& prefs) const;
    void Restore(const Prefs& prefs);

    static std::string KeyPrefsKey(std::string_view action);
    static std::string ButtonPrefsKey(std::string_view action);

private:
    struct Entry {
        std::string action;
        Binding defaults;
        Binding current;
    };
    Entry* At(std::string_view action);
    const Entry* At(std::string_view action) const;
    std::optional<std::string> KeyOwner(Key key, const Entry& except) const;
    std::optional<std::string> ButtonOwner(GamepadButton button, const Entry& except) const;

    std::vector<Entry> entries_;
    std::int64_t suspendedThrough_ = -1;
};

}  // namespace nc
