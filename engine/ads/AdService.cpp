// The local ad service: answers after a delay that suits its behaviour, fills units with house ads
// in turn and runs the ad on screen (countdown, close, click through to the store).
#include "engine/ads/AdService.h"

#include "engine/ads/AdScreen.h"
#include "engine/core/AssetCache.h"
#include "engine/render/Texture.h"

#include "engine/app/AppServices.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Schema.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <utility>

namespace nc {

// Stands in for an ad network on the engine's clock. Requests to initialise, load or show don't
// answer inside the call: each queues a callback with a due time in pending_, and Update fires
// those that are due in the input stage before it advances the ad on screen. A unit goes from Idle
// through Loading and Loaded to Showing and back to Idle, while presenting_ holds the single ad
// that is up. Paint draws from that same state in the interface stage. Attach must come first,
// since it sets the clock, reads the house ads and schedules both steps.
std::optional<AdBehaviour> AdBehaviourFromName(std::string_view name) {
    if (name == "fill") return AdBehaviour::Fill;
    if (name == "nofill") return AdBehaviour::NoFill;
    if (name == "offline") return AdBehaviour::Offline;
    if (name == "slow") return AdBehaviour::Slow;
    return {};
}

namespace {

// {"ads": [{"id": ..., "title": ..., "tagline": ..., "picture": ..., "link": ...}, ...]}
struct HouseAdsFile {
    NC_RECORD(HouseAdsFile)
    NC_REQUIRED(std::vector<HouseAd>, ads);
    // An empty list is refused here, so a file that reads well gives at least one ad to take turns
    // with.
    bool Validate(SchemaReader& reader, const JsonPath& at) const {
        return !ads.empty() || reader.Fail(at / "ads", "an empty list", "at least one house ad");
    }
};

// Reads the studio's games from their file; false with a placed error on bad data.
bool ReadHouseAds(const std::filesystem::path& file, std::vector<HouseAd>& ads, std::string& error) {
    JsonDocument doc;
    if (!doc.ReadFile(file, "ads/house_ads.json", error)) return false;
    SchemaReader reader(doc);
    HouseAdsFile houseAds;
    if (!reader.ReadRoot(houseAds)) {
        error = reader.Error();
        return false;
    }
    // The caller's list is touched only on success; on failure it stays as it was.
    ads = std::move(houseAds.ads);
    return true;
}

}  // namespace

bool HouseAd::Validate(SchemaReader& reader, const JsonPath& at) const {
    // Each key is paired with its member so that the error lands on the first empty text, in this
    // order. The link's form is checked only after all five are known to hold something.
    for (auto [key, text] : {std::pair{"id", &id}, std::pair{"title", &title}, std::pair{"tagline", &tagline},
                             std::pair{"picture", &picture}, std::pair{"link", &link}})
        if (text->empty()) return reader.Fail(at / key, "an empty string", "a text that is not empty");
    return IsAllowedUrl(link) ||
           reader.Fail(at / "link", "the link '" + link + "' is not an https or store address",
                       "https://... or a store address");
}

void AdUnit::Load() {
    service_.StartLoad(*this);
}

void AdUnit::Show() {
    service_.StartShow(*this);
}

AdService::AdService(AdBehaviour behaviour) : behaviour_(behaviour) {}

AdService::~AdService() {
    // Withdraws the pointer that Attach provided, so the context doesn't keep one to a destroyed
    // service. A service that was never attached has nothing to withdraw.
    if (engine_) engine_->Context().Provide<AdService>(nullptr);
}

void AdService::Attach(Engine& engine) {
    engine_ = &engine;
    engine.Context().Provide<AdService>(this);
    std::string error;
    std::vector<HouseAd> ads;
    // After a failed read houseAds_ stays empty, and each later load on an initialised service
    // answers with no fill.
    if (ReadHouseAds(engine.ContentRoot() / "ads" / "house_ads.json", ads, error))
        houseAds_ = std::move(ads);
    else
        Log::Error("ad service: " + error + "; no house ads to show");
    engine.Schedule(Stage::Input, [this] { Update(); });
    engine.Schedule(Stage::Interface, [this] { Paint(); });
}

// Engine time in seconds, or 0 before Attach. Due times, countdowns and holds are all measured
// against it.
double AdService::Now() const {
    return engine_ ? engine_->Context().time.time : 0.0;
}

// Under Slow a load takes 0.8 * 20 = 16 seconds and an initialisation 0.25 * 20 = 5.
double AdService::Delay(double seconds) const {
    return behaviour_ == AdBehaviour::Slow ? seconds * kSlowFactor : seconds;
}

// Even a delay of 0 waits for an Update. Asked for from a handler that Update is running, it waits
// for the next one, because the due answers have already been picked out.
void AdService::After(double seconds, std::function<void()> fire) {
    pending_.push_back({Now() + seconds, std::move(fire)});
}

void AdService::Emit(const std::string& unitId, std::string_view op) const {
    if (!engine_) return;
    nlohmann::json event = {{"ev", "ad"}, {"op", op}};
    // Initialisation belongs to no unit and passes an empty id, which leaves the field out of the
    // event.
    if (!unitId.empty()) event["unit"] = unitId;
    engine_->Context().trace.Emit(event);
}

std::shared_ptr<const AdInitResult> AdService::Initialize(const std::string& gameId) {
    // Shared between the caller, who watches done, and the queued answer, which can still write to
    // it after the caller has let go.
    auto result = std::make_shared<AdInitResult>();
    Emit("", "init");
    After(Delay(kInitSeconds), [this, result, gameId] {
        result->done = true;
        if (behaviour_ == AdBehaviour::Offline) {
            result->message = "the ad network cannot be reached (no network connection)";
        } else if (gameId.size() != 7 ||
                   !std::all_of(gameId.begin(), gameId.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            result->message = "game id '" + gameId + "' is not a 7-digit number";
        } else {
            result->ok = true;
            // Set by the first success and never cleared, so a later call with a bad game id fails
            // on its own without stopping loads.
            initialised_ = true;
        }
    });
    return result;
}

std::shared_ptr<AdUnit> AdService::CreateInterstitial(std::string unitId) {
    // AdUnit's constructor is private, which rules out make_shared; the service may call it as a
    // friend.
    return std::shared_ptr<AdUnit>(new AdUnit(*this, std::move(unitId), false));
}

std::shared_ptr<AdUnit> AdService::CreateRewarded(std::string unitId) {
    return std::shared_ptr<AdUnit>(new AdUnit(*this, std::move(unitId), true));
}

AdSubscription AdService::SubscribeImpressions(ImpressionHandler handler) {
    auto subscription = std::make_shared<const ImpressionHandler>(std::move(handler));
    // Only a weak reference is stored, so the returned subscription is what keeps the handler
    // alive.
    impressionHandlers_.push_back(subscription);
    return subscription;
}

// Fires the event of a unit that may have gone away meanwhile.
template <class Handler, class... Args>
static void Raise(const std::weak_ptr<AdUnit>& weak, Handler AdEvents::*handler, Args... args) {
    // The lock holds the unit through the call, so a handler may drop the owner's last handle.
    if (std::shared_ptr<AdUnit> unit = weak.lock())
        if (const Handler& h = unit->events.*handler) h(args...);
}

void AdService::StartLoad(AdUnit& unit) {
    // A second Load while loading or showing is ignored without an event. A unit already Loaded
    // may load again, and can't be shown until that answer comes.
    if (unit.state_ == AdUnit::State::Loading || unit.state_ == AdUnit::State::Showing) return;
    Emit(unit.unitId_, "load");
    unit.state_ = AdUnit::State::Loading;
    // The queued answer owns the unit, which keeps it alive while it loads.
    std::shared_ptr<AdUnit> u = unit.shared_from_this();
    After(Delay(kLoadSeconds), [this, u] {
        if (u->state_ != AdUnit::State::Loading) return;
        const std::weak_ptr<AdUnit> weak = u;
        std::string failure;
        // Tested when the answer falls due, not when Load is called. A load asked for right after
        // Initialize can therefore fill: initialisation answers at 0.25 seconds and the load at
        // 0.8. Offline never initialises, so its loads end here too.
        if (!initialised_)
            failure = "the ad service is not initialised";
        else if (behaviour_ == AdBehaviour::NoFill || houseAds_.empty())
            failure = "no fill: no ad is available for " + u->unitId_;
        if (!failure.empty()) {
            // The state goes back to Idle before the event, so a failedToLoad handler can call
            // Load again at once.
            u->state_ = AdUnit::State::Idle;
            Emit(u->unitId_, "load-failed");
            Raise(weak, &AdEvents::failedToLoad, failure);
            return;
        }
        u->state_ = AdUnit::State::Loaded;
        // One counter serves every unit: with three house ads, successive loads get 0, 1, 2, then
        // 0 again. The empty list was ruled out above, so the remainder is defined.
        u->houseAd_ = nextHouseAd_++ % houseAds_.size();
        Emit(u->unitId_, "loaded");
        Raise(weak, &AdEvents::loaded);
    });
}

void AdService::StartShow(AdUnit& unit) {
    std::weak_ptr<AdUnit> weak = unit.weak_from_this();
    std::string failure;
    if (unit.state_ != AdUnit::State::Loaded)
        failure = "the ad for " + unit.unitId_ + " is not loaded";
    else if (presenting_)
        failure = "another ad is on screen";
    if (!failure.empty()) {
        // The refusal is raised from a later Update, never inside Show. The unit's state is left
        // alone, so one refused because another ad is up stays Loaded and can be shown later.
        After(0.0, [weak, failure] { Raise(weak, &AdEvents::failedToShow, failure); });
        return;
    }
    Emit(unit.unitId_, "show");
    unit.state_ = AdUnit::State::Showing;
    // Holding the unit here keeps it alive until the ad closes, even if its owner goes.
    presenting_ =
        Presenting{unit.shared_from_this(), unit.unitId_, unit.houseAd_, unit.rewarded_, Now(), false};
    AnnounceScreen(true);
    // The impression data is built now and carried along, so the callback does not depend on
    // presenting_ still being set when it runs.
    After(0.0, [this, weak, data = ImpressionData(*presenting_), unitId = unit.unitId_] {
        Raise(weak, &AdEvents::shown);
        // Dropped subscriptions are cleared out here. The loop then walks a copy, because a
        // handler may subscribe another and grow the list under it.
        std::erase_if(impressionHandlers_, [](const auto& weak) { return weak.expired(); });
        for (const auto& weak : std::vector(impressionHandlers_))
            if (AdSubscription handler = weak.lock()) (*handler)(unitId, &data);
    });
}

nlohmann::json AdService::ImpressionData(const Presenting& p) const {
    return {{"adUnitId", p.unitId}, {"adFormat", p.rewarded ? "rewarded" : "interstitial"},
            {"network", "house"},   {"creative", houseAds_[p.houseAd].id},
            {"revenue", 0.0},       {"currency", "USD"}};
}

std::optional<ShownAd> AdService::Showing() const {
    if (!presenting_) return {};
    const float countdown = presenting_->rewarded ? kRewardedCountdown : kInterstitialCountdown;
    // A rewarded ad shown at 10 seconds has 8 - 3 = 5 left at 13; from 18 on the result is held at
    // 0.
    const float left = countdown - static_cast<float>(Now() - presenting_->shownAt);
    return ShownAd{&houseAds_[presenting_->houseAd], presenting_->unitId, presenting_->rewarded,
                   std::max(left, 0.0f)};
}

void AdService::CloseShowing() {
    const std::optional<ShownAd> shown = Showing();
    if (!shown || shown->secondsUntilClosable > 0.0f) return;
    // The presentation is taken out and cleared before anything is raised, so a closed handler
    // finds the screen free and its unit Idle, ready to load again. The local copy keeps the unit
    // alive until the event has been raised.
    Presenting p = std::move(*presenting_);
    presenting_.reset();
    Emit(p.unitId, "closed");
    AnnounceScreen(false);
    p.unit->state_ = AdUnit::State::Idle;
    Raise(p.unit, &AdEvents::closed);
}

void AdService::AnnounceScreen(bool showing) {
    if (!engine_) return;
    EngineContext& context = engine_->Context();
    if (AudioModule* audio = context.Find<AudioModule>()) audio->SetMuted(MuteReason::AdShowing, showing);
    if (Scene* scene = engine_->ActiveScene())
        for (AdScreenListener* listener : scene->Active<AdScreenListener>()) listener->OnAdScreen(showing);
}

void AdService::HoldInterstitials(double seconds) {
    // Kept as a point in time, so a hold runs out by itself. A hold of 30 asked at 10 seconds ends
    // at 40, and one of 5 asked at 12 leaves it there.
    interstitialsHeldUntil_ = std::max(interstitialsHeldUntil_, Now() + seconds);
}

double AdService::InterstitialHoldLeft() const {
    return std::max(interstitialsHeldUntil_ - Now(), 0.0);
}

// A click works during the countdown too, and leaves the ad up with its countdown running.
void AdService::ClickShowing() {
    if (!presenting_) return;
    Emit(presenting_->unitId, "clicked");
    if (AppServices* app = engine_ ? engine_->Context().Find<AppServices>() : nullptr)
        app->OpenUrl(houseAds_[presenting_->houseAd].link);
    Raise(presenting_->unit, &AdEvents::clicked);
}

void AdService::Update() {
    // Answers due by now, in the order they were asked for; handlers may ask for more.
    const double now = Now();
    // Due answers are moved out before any is fired: a handler that loads or shows adds to
    // pending_, which would invalidate the iterator.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // The small tolerance lets an answer fire on its frame even if the sum of times was
        // rounded slightly upward.
        if (it->due <= now + 1e-9) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due) p.fire();
    UpdatePresentation();
}

void AdService::UpdatePresentation() {
    if (!presenting_) return;
    const std::optional<ShownAd> shown = Showing();
    // A rewarded ad earns its reward once it has been watched to the end of its countdown.
    if (presenting_->rewarded && !presenting_->rewardGiven && shown->secondsUntilClosable <= 0.0f) {
        // The reward is given before input is read, so a close on the very frame the countdown
        // ends still earns it. The flag is set before the event, so it is raised once per showing.
        presenting_->rewardGiven = true;
        Emit(presenting_->unitId, "rewarded");
        Raise(presenting_->unit, &AdEvents::userRewarded, std::string("reward"), std::string("1"));
    }
    if (Input* input = engine_->Context().Find<Input>()) ReadPlayer(*input);
}

void AdService::Paint() {
    Renderer* renderer = engine_->Context().Find<Renderer>();
    const std::optional<ShownAd> shown = Showing();
    if (!renderer || !shown) {
        // With no ad up the texture is let go, and the cleared name makes the next ad load its
        // picture afresh.
        picture_.reset();
        pictureOf_.clear();
        return;
    }
    if (pictureOf_ != shown->ad->picture) {  // loaded, or found missing, once an ad
        pictureOf_ = shown->ad->picture;
        std::string error;
        picture_ = AssetCache::Load<Texture2D>(engine_->ContentRoot(), pictureOf_, error);
        if (!picture_) Log::Error("ad service: " + error);
    }
    renderer->PaintOnTop([&](Painter2D& painter) { PaintAdScreen(painter, *shown, picture_); });
}

void AdService::ReadPlayer(Input& input) {
    // Keys and presses are all read before the input is reset below, which would otherwise hide
    // them from the ad as well. A close key wins over a press in the same frame.
    const bool closeKey = input.GetKeyDown(Key::Escape) || input.GetKeyDown(Key::Enter) ||
                          input.GetGamepadButtonDown(GamepadButton::B) ||
                          input.GetGamepadButtonDown(GamepadButton::A);
    std::optional<Vec2> press;  // 0..1, y down
    const Renderer* screen = engine_->Context().Find<Renderer>();
    if (input.GetMouseButtonDown(MouseButton::Left) && screen && screen->ScreenWidth() > 0) {
        const Vec2 at = input.MousePosition();
        // Scaled to the units InCloseButton uses: a click at (1216, 72) on a 1280 by 720 screen
        // becomes (0.95, 0.1), inside the button.
        press = Vec2{at.x / static_cast<float>(screen->ScreenWidth()),
                     at.y / static_cast<float>(screen->ScreenHeight())};
    }
    for (const Touch& touch : input.Touches())
        if (touch.phase == TouchPhase::Began) press = touch.position;
    // The ad covers the game: nothing the player does while it is up reaches the game.
    InputFeed(input).Reset();
    if (closeKey) return CloseShowing();
    if (!press) return;
    // A press in the button's area during the countdown does nothing, as CloseShowing refuses it;
    // it is not taken as a click on the ad.
    if (InCloseButton(press->x, press->y))
        CloseShowing();
    else
        ClickShowing();
}

}  // namespace nc
