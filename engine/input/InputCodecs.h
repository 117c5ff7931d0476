// How input scripts and recordings read key and gamepad button names.
#pragma once

#include "engine/core/Codec.h"
#include "engine/input/Input.h"

#include <iterator>

namespace nc {

// Reads mouse buttons, keys and gamepad buttons from their names in JSON. Mouse buttons go through
// a name table; the other two ask a lookup that may find nothing. A value that is no string or no
// known name is refused with a message quoting it.
inline constexpr const char* kMouseButtonNames[] = {"left", "right", "middle"};
// Guards the number of names only, not their order.
static_assert(std::size(kMouseButtonNames) == static_cast<std::size_t>(MouseButton::Count));
template <>
struct Codec<MouseButton> : NamedEnumCodec<MouseButton, kMouseButtonNames, 3> {};

template <>
struct Codec<Key> {
    static bool Read(const Json& j, Key& v, const ParseContext&, std::string& e) {
        // The string test must come first, since get_ref throws on any other type.
        const auto key = j.is_string() ? KeyFromName(j.get_ref<const std::string&>()) : std::nullopt;
        if (!key) e = ErrorText("got " + DescribeValue(j), "a key name, such as \"e\" or \"space\"");
        if (key) v = *key;
        return key.has_value();
    }
};

template <>
struct Codec<GamepadButton> {
    static bool Read(const Json& j, GamepadButton& v, const ParseContext&, std::string& e) {
        const auto button =
            j.is_string() ? GamepadButtonFromName(j.get_ref<const std::string&>()) : std::nullopt;
        if (!button)
            e = ErrorText("got " + DescribeValue(j), "a gamepad button name, such as \"a\" or \"dpad up\"");
        if (button) v = *button;
        return button.has_value();
    }
};

}  // namespace nc
