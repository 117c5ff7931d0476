// Start-up and event logging shared by the interstitial and the rewarded ad.
#include "game/ads/MediatedAd.h"

#include "engine/core/Context.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"

namespace nc {

// Start-up runs as a sequence: it asks the ad service to initialise, waits for the answer, then
// has the subclass create the ad, hooks up its events and loads it. Each close requests the next
// load, so that ShowAd can have another ad to show later.
NC_COMPONENT(MediatedAd, NC_OP(InitServices), NC_OP(SetupAd), NC_OP(ShowAd))

void MediatedAd::InitServices() {
    StartSequence(Initialise());
}

Sequence MediatedAd::Initialise() {
    AdService* service = Context().Find<AdService>();
    // Ending here leaves the ad unmade, and ShowAd then does nothing, since it tests `ad` first.
    if (!service) {
        Log::Info("Initialization Failed: there is no ad service");
        co_return;
    }
    std::shared_ptr<const AdInitResult> result = service->Initialize(gameId);
    const AdInitResult* answer = result.get();  // kept alive by `result`, a local of this sequence
    co_await WaitUntil([answer] { return answer->done; });
    if (!result->ok) {
        Log::Info("Initialization Failed: " + result->message);
        co_return;
    }
    SetupAd();
    // Loading comes after SetupAd so that the handlers are in place before the ad can report
    // success or failure.
    ad->Load();
}

void MediatedAd::SetupAd() {
    AdService& service = Context().Get<AdService>();
    ad = CreateAd(service);
    AdEvents& on = ad->events;
    // The handlers live in the ad, which the service keeps while it shows, so they may outlive this
    // component: they hold it weakly, and the ad weakly too, as it holds them.
    const WeakRef<MediatedAd> self{this};
    const std::weak_ptr<AdUnit> unit = ad;
    // The impression subscription lives with the ad's handlers, so an ad on screen after its
    // scene has gone still logs its impression.
    const AdSubscription impressions =
        service.SubscribeImpressions([](const std::string& unitId, const Json* data) {
            Log::Info("Impression event from ad unit id " + unitId + " " + (data ? data->dump(2) : "null"));
        });
    on.loaded = [] { Log::Info("Ad loaded"); };
    on.failedToLoad = [](const std::string& message) {
        Log::Info("Failed to load ad");
        Log::Info(message);
    };
    on.shown = [self, impressions] {
        if (MediatedAd* owner = self.Get()) owner->OnShown();
        Log::Info("Ad shown!");
    };
    on.failedToShow = [self](const std::string& message) {
        if (MediatedAd* owner = self.Get()) owner->OnFailedToShow();
        Log::Info(message);
    };
    on.closed = [self, unit] {
        if (const auto shown = unit.lock()) shown->Load();
        if (MediatedAd* owner = self.Get()) owner->OnClosed();
        Log::Info("Ad has closed");
    };
    on.clicked = [] { Log::Info("Ad has been clicked"); };
    if (ad->Rewarded())
        on.userRewarded = [](const std::string& type, const std::string& amount) {
            Log::Info("Received reward: type:" + type + "; amount:" + amount);
        };
}

void MediatedAd::ShowAd() {
    if (!ad || !ad->IsLoaded() || HeldBack()) return;
    ad->Show();
    OnShowAsked();
}

}  // namespace nc
