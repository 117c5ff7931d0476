// Reverb zones; the audio module picks the one around the listener each frame.
#include "engine/audio/ReverbZone.h"

#include "engine/audio/AudioCodecs.h"
#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(ReverbZone)

bool ReverbZone::Contains(Vec3 point) const {
    const Vec3 d = point - GetTransform().Position();
    return d.x * d.x + d.y * d.y + d.z * d.z <= radius * radius;
}

}  // namespace nc
