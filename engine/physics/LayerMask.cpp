// Layer masks in scene data.
#include "engine/physics/PhysicsCodecs.h"

namespace nc {

// Reads a mask from either an unsigned number or an array of layer numbers, and refuses other
// input with a message in e.
bool Codec<LayerMask>::Read(const Json& j, LayerMask& v, const ParseContext&, std::string& e) {
    if (j.is_number_unsigned()) {
        const auto bits = j.get<std::uint64_t>();
        if (bits > 0xffffffffu) {
            e = "a layer mask has 32 bits";
            return false;
        }
        v.bits = static_cast<std::uint32_t>(bits);
        return true;
    }
    if (!j.is_array()) {
        e = "expected a list of layer numbers or a bit mask";
        return false;
    }
    v.bits = 0;
    for (const Json& layer : j) {
        if (!layer.is_number_integer() || layer.get<std::int64_t>() < 0 ||
            layer.get<std::int64_t>() >= kLayerCount) {
            e = "a layer is a whole number from 0 to 31";
            return false;
        }
        // [0, 8] gives 1 + 256 = 257; a repeated layer changes nothing, and an empty list leaves a
        // mask that matches no layer.
        v.bits |= 1u << layer.get<int>();
    }
    return true;
}

}  // namespace nc
