// A reverb zone: while it is active and the listener stands within its radius, its preset shapes
// every voice whose group feeds the reverb.
#pragma once

#include "engine/core/CodecFwd.h"
#include "engine/core/Object.h"

#include <string>

namespace nc {

// A reverb preset by its name ("hallway", "bathroom", ...; see ReverbPresetNames()).
struct ReverbPreset {
    int index = 0;
    std::string name = "generic";
};

class ReverbZone : public Component {
    NC_COMPONENT_BODY(ReverbZone)
public:
    NC_FIELD(ReverbPreset, preset);
    NC_FIELD(float, radius) = 10.0f;  // metres around the object's position

    bool Contains(Vec3 point) const;
};

template <>
struct Codec<ReverbPreset>;

}  // namespace nc
