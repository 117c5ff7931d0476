// The binding map's defaults, rebinding with its conflict check, queries and storage.
#include "engine/input/InputBindings.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <algorithm>

namespace nc {
namespace {

// Keeps a list of named actions, each with default and current keys and buttons, and answers
// whether an action is held or went down by testing its current ones against the input state.
// Rebinding finds the entry, looks for another entry that holds the key, and replaces the list if
// there is none. Storing writes what differs from the defaults. Restoring goes back to the
// defaults and feeds the stored numbers through the same rebinding calls, so the conflict check
// covers them too.
template <class T>
bool Contains(const std::vector<T>& items, T item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// A stored key or button number, when there is one and it names a `T`; a number that names none is
// logged and gives none.
template <class T>
std::optional<T> StoredNumber(const Prefs& prefs, const std::string& key, const char* what) {
    if (!prefs.HasKey(key)) return std::nullopt;
    const int v = prefs.GetInt(key, -1);
    // The range is tested before the cast, so a stored number becomes a T only below Count. Count
    // itself is refused, and so is the -1 fallback.
    if (v >= 0 && v < static_cast<int>(T::Count)) return static_cast<T>(v);
    Log::Warning("preferences: " + key + ": no " + what + " numbered " + std::to_string(v) +
                 "; default kept");
    return std::nullopt;
}

}  // namespace

InputBindings::InputBindings() {
    using G = GamepadButton;
    Define("forward", {{Key::W, Key::Up}, {}});
    Define("back", {{Key::S, Key::Down}, {}});
    Define("left", {{Key::A, Key::Left}, {}});
    Define("right", {{Key::D, Key::Right}, {}});
    Define("sprint", {{Key::LeftShift}, {G::LeftStick}});
    Define("jump", {{Key::Space}, {G::A}});
    Define("interact", {{Key::E}, {G::X}});
    Define("pause", {{Key::Escape}, {G::Start}});
}

void InputBindings::Define(std::string_view action, Binding defaults) {
    if (At(action)) return;
    // The push can move the entries in memory, so pointers obtained earlier from Find or Defaults
    // must not be used after a Define.
    entries_.push_back({std::string(action), defaults, defaults});
}

const Binding* InputBindings::Find(std::string_view action) const {
    const Entry* e = At(action);
    return e ? &e->current : nullptr;
}

const Binding* InputBindings::Defaults(std::string_view action) const {
    const Entry* e = At(action);
    return e ? &e->defaults : nullptr;
}

std::vector<std::string> InputBindings::Actions() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) out.push_back(e.action);
    return out;
}

std::optional<std::string> InputBindings::BindKey(std::string_view action, Key key) {
    Entry* e = At(action);
    if (!e) return std::string(action);
    // The action's own entry is left out of the search, so binding a key it already has succeeds:
    // "forward" on W and Up, bound to W, ends with W alone.
    if (auto owner = KeyOwner(key, *e)) return owner;
    e->current.keys = {key};
    return std::nullopt;
}

std::optional<std::string> InputBindings::BindButton(std::string_view action, GamepadButton button) {
    Entry* e = At(action);
    if (!e) return std::string(action);
    if (auto owner = ButtonOwner(button, *e)) return owner;
    e->current.buttons = {button};
    return std::nullopt;
}

void InputBindings::ResetAll() {
    for (Entry& e : entries_) e.current = e.defaults;
}

bool InputBindings::Held(const Input& input, std::string_view action) const {
    const Binding* b = Find(action);
    // An unknown action reads as not held. The bound is inclusive: after SuspendThrough(10), frame
    // 10 is silent and frame 11 answers again.
    if (!b || input.Frame() <= suspendedThrough_) return false;
    return std::any_of(b->keys.begin(), b->keys.end(), [&](Key k) { return input.GetKey(k); }) ||
           std::any_of(b->buttons.begin(), b->buttons.end(),
                       [&](GamepadButton g) { return input.GetGamepadButton(g); });
}

// One binding going down is enough, even while another is held: pressing Up with W already down
// makes "forward" go down again.
bool InputBindings::Down(const Input& input, std::string_view action) const {
    const Binding* b = Find(action);
    if (!b || input.Frame() <= suspendedThrough_) return false;
    return std::any_of(b->keys.begin(), b->keys.end(), [&](Key k) { return input.GetKeyDown(k); }) ||
           std::any_of(b->buttons.begin(), b->buttons.end(),
                       [&](GamepadButton g) { return input.GetGamepadButtonDown(g); });
}

std::string InputBindings::KeyPrefsKey(std::string_view action) {
    return "bind.key." + std::string(action);
}

std::string InputBindings::ButtonPrefsKey(std::string_view action) {
    return "bind.pad." + std::string(action);
}

void InputBindings::Store(Prefs& prefs) const {
    for (const Entry& e : entries_) {
        const std::string keyKey = KeyPrefsKey(e.action), padKey = ButtonPrefsKey(e.action);
        // One int can stand only for a list of exactly one key, so other lists are not stored and
        // come back as the defaults. Deleting also clears what an earlier Store wrote.
        if (e.current.keys == e.defaults.keys || e.current.keys.size() != 1)
            prefs.DeleteKey(keyKey);
        else
            prefs.SetInt(keyKey, static_cast<int>(e.current.keys.front()));
        if (e.current.buttons == e.defaults.buttons || e.current.buttons.size() != 1)
            prefs.DeleteKey(padKey);
        else
            prefs.SetInt(padKey, static_cast<int>(e.current.buttons.front()));
    }
}

void InputBindings::Restore(const Prefs& prefs) {
    // An action with no stored number therefore ends at its defaults, whatever it was bound to
    // before.
    ResetAll();
    // Every stored key is taken off its default owner first, so that a swap (W to jump, Space to
    // forward) restores whatever the order of the actions.
    struct Stored {
        // Points into entries_, which holds because nothing is added to the list during the
        // restore.
        Entry* entry;
        std::optional<Key> key;
        std::optional<GamepadButton> button;
    };
    std::vector<Stored> stored;
    for (Entry& e : entries_) {
        const Stored s{&e, StoredNumber<Key>(prefs, KeyPrefsKey(e.action), "key"),
                       StoredNumber<GamepadButton>(prefs, ButtonPrefsKey(e.action), "gamepad button")};
        if (s.key || s.button) stored.push_back(s);
    }
    for (const Stored& s : stored) {
        // Just the stored kind is emptied. The other keeps its defaults and still counts as an
        // owner in the next pass.
        if (s.key) s.entry->current.keys.clear();
        if (s.button) s.entry->current.buttons.clear();
    }
    for (const Stored& s : stored) {
        // A returned name means refusal. When two actions have the same key stored, the one
        // defined first gets it.
        if (s.key)
            if (auto owner = BindKey(s.entry->action, *s.key)) {
                // The pass above emptied this list and the refused bind left it so; without this
                // the action would have no key.
                s.entry->current.keys = s.entry->defaults.keys;
                Log::Warning("preferences: " + KeyPrefsKey(s.entry->action) + ": the key is already " +
                             *owner + "'s; default kept");
            }
        if (s.button)
            if (auto owner = BindButton(s.entry->action, *s.button)) {
                s.entry->current.buttons = s.entry->defaults.buttons;
                Log::Warning("preferences: " + ButtonPrefsKey(s.entry->action) + ": the button is already " +
                             *owner + "'s; default kept");
            }
    }
}

InputBindings::Entry* InputBindings::At(std::string_view action) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.action == action; });
    return it == entries_.end() ? nullptr : &*it;
}

const InputBindings::Entry* InputBindings::At(std::string_view action) const {
    // The cast only shares the search: the other overload changes nothing, and the result leaves
    // as a pointer to const.
    return const_cast<InputBindings*>(this)->At(action);
}

// Entries are told apart by address, so the exception must be the element in entries_ itself; a
// copy would make an action its own rival.
std::optional<std::string> InputBindings::KeyOwner(Key key, const Entry& except) const {
    for (const Entry& e : entries_)
        if (&e != &except && Contains(e.current.keys, key)) return e.action;
    return std::nullopt;
}

std::optional<std::string> InputBindings::ButtonOwner(GamepadButton button, const Entry& except) const {
    for (const Entry& e : entries_)
        if (&e != &except && Contains(e.current.buttons, button)) return e.action;
    return std::nullopt;
}

}  // namespace nc
