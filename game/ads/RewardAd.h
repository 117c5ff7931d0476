// Keeps one rewarded ad loaded, shows it when a button asks, and tells whether the last one closed.
#pragma once

#include "game/ads/MediatedAd.h"

namespace nc {

class RewardAd : public MediatedAd {
    NC_COMPONENT_BODY(RewardAd)
public:
    RewardAd() : MediatedAd("Rewarded_Android") {}
    ~RewardAd() override;

    // The current scene's rewarded ad. Cleared when that component goes, so that nothing reads a
    // component of a scene that has ended.
    static RewardAd* instance;
    NC_FIELD(bool, isRewardAdClose) = false;  // true once a rewarded ad has closed, until the next shows

    void OnCreate() override { instance = this; }

private:
    std::shared_ptr<AdUnit> CreateAd(AdService& service) override { return service.CreateRewarded(adUnitId); }
    // The gate shuts as soon as an ad is asked for, not a frame later when it shows, so that a
    // grant asked for with it waits for it; an ad that fails to show opens it again as it was.
    void OnShowAsked() override {
        closedBeforeAsk_ = isRewardAdClose;
        isRewardAdClose = false;
    }
    void OnShown() override { isRewardAdClose = false; }
    void OnFailedToShow() override { isRewardAdClose = closedBeforeAsk_; }
    void OnClosed() override { isRewardAdClose = true; }

    bool closedBeforeAsk_ = false;
};

}  // namespace nc
