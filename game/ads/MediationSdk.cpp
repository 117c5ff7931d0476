// The interstitial ad component: its registration and, with softer scares, its hold after scares.
#include "game/ads/MediationSdk.h"

#include "engine/core/Context.h"
#include "engine/core/Register.h"
#include "game/settings/ComfortSettingsManager.h"

namespace nc {

NC_COMPONENT(MediationSdk, NC_BASE(MediatedAd))

bool MediationSdk::HeldBack() {
    if (!ComfortSettingsManager::ScareComfort(Context())) return false;
    if (Context().Get<AdService>().InterstitialHoldLeft() <= 0.0) return false;
    Context().trace.Emit({{"ev", "ad"}, {"unit", adUnitId}, {"op", "dropped"}, {"why", "scare"}});
    return true;
}

}  // namespace nc
