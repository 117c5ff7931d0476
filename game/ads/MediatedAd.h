// What the interstitial and the rewarded ad components share: initialising the ad service when
// they start, making and loading their ad, showing it on request and logging every event.
#pragma once

#include "engine/ads/AdService.h"
#include "game/BuildSettings.h"
#include "engine/core/Object.h"

#include <string>

namespace nc {

class MediatedAd : public Component {
    NC_COMPONENT_BODY(MediatedAd)
public:
    NC_FIELD(std::shared_ptr<AdUnit>, ad);
    NC_FIELD(std::string, adUnitId);
    NC_FIELD(std::string, gameId) = std::string(kAdGameId);

    void OnStart() override { InitServices(); }

    void InitServices();  // starts initialising; does not wait for it
    void SetupAd();       // makes the ad for adUnitId and subscribes to its events
    void ShowAd();        // shows the ad if, and only if, it is loaded and not held back

protected:
    explicit MediatedAd(std::string unitId) : adUnitId(std::move(unitId)) {}
    // The rewarded ad's own reactions, besides the shared logging.
    virtual std::shared_ptr<AdUnit> CreateAd(AdService& service) = 0;
    virtual void OnShowAsked() {}  // the service has taken the request; shown or failed follows
    virtual void OnShown() {}
    virtual void OnFailedToShow() {}
    virtual void OnClosed() {}
    // True when a loaded ad must not show now; the reason is the subclass's to trace.
    virtual bool HeldBack() { return false; }

private:
    Sequence Initialise();
};

}  // namespace nc
