// A scare holds interstitials back through the ad service, which outlives the scene change that
// follows most ad requests.
#include "game/ads/ScareHold.h"

#include "engine/ads/AdService.h"
#include "engine/core/Context.h"
#include "engine/core/Object.h"

namespace nc {

void MarkScare(Component& by, std::string_view what) {
    EngineContext& context = by.Context();
    context.trace.Emit({{"ev", "scare"}, {"what", what}});
    if (AdService* ads = context.Find<AdService>()) ads->HoldInterstitials(kNoInterstitialAfterScareSeconds);
}

}  // namespace nc
