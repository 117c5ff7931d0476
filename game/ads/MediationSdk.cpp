// Registration of the interstitial ad component.
#include "game/ads/MediationSdk.h"

#include "engine/core/Register.h"

namespace nc {

NC_COMPONENT(MediationSdk, NC_BASE(MediatedAd))

}  // namespace nc
