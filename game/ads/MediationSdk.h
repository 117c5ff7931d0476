// Keeps one interstitial ad loaded and shows it when a scene change asks for it.
#pragma once

#include "game/ads/MediatedAd.h"

namespace nc {

class MediationSdk : public MediatedAd {
    NC_COMPONENT_BODY(MediationSdk)
public:
    MediationSdk() : MediatedAd("Interstitial_Android") {}

private:
    std::shared_ptr<AdUnit> CreateAd(AdService& service) override {
        return service.CreateInterstitial(adUnitId);
    }
    // With softer scares on, a request too soon after a scare is dropped: the caller switches
    // scenes at once, and an ad later on, over the next level, would cut into play rather than
    // wait at a scene change. Otherwise a loaded interstitial always shows.
    bool HeldBack() override;
};

}  // namespace nc
