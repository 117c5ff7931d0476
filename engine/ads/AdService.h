// The ad-mediation service the game talks to: initialisation, interstitial and rewarded units that
// load, show and raise events, and an impression publisher. No ad network is reachable from here,
// so this one fills its units with house ads (the studio's other games), shown full screen with a
// close button after a countdown; a real network's SDK would stand behind the same interface.
#pragma once

#include "engine/core/Codec.h"
#include "engine/core/Engine.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

class Input;
class Texture2D;

// How the service behaves, chosen with --ads: a network with ads, one with none to give, no
// network at all, or a network that answers late.
enum class AdBehaviour { Fill, NoFill, Offline, Slow };
std::optional<AdBehaviour> AdBehaviourFromName(std::string_view name);

// One of the studio's games, as its house ad shows it.
struct HouseAd {
    NC_RECORD(HouseAd)
    NC_REQUIRED(std::string, id);
    NC_REQUIRED(std::string, title);
    NC_REQUIRED(std::string, tagline);
    NC_REQUIRED(std::string, picture);  // texture path relative to the content folder
    NC_REQUIRED(std::string, link);     // its store page
    bool Validate(SchemaReader& reader, const JsonPath& at) const;
};

// The outcome of an initialisation, filled in when the service answers.
struct AdInitResult {
    bool done = false;
    bool ok = false;
    std::string message;  // why it failed
};

// The handlers a unit's owner sets; each is called once per event, on the main thread, in the
// input stage of a frame. A handler left empty ignores its event.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> shown;
    std::function<void(const std::string& message)> failedToShow;
    std::function<void()> closed;
    std::function<void()> clicked;
    std::function<void(const std::string& type, const std::string& amount)> userRewarded;  // rewarded only
};

class AdService;

// The ad module's hook: a component implementing this hears when an ad comes to cover the game
// and when it has gone, so that the game can hold still under it.
class AdScreenListener {
public:
    virtual ~AdScreenListener() = default;
    virtual void OnAdScreen(bool showing) = 0;
};

// An ad unit handle. Its owner keeps it alive, and the service too while it shows an ad or loads
// one: a unit asked to show just before its owner goes still raises shown and closed, and the load
// its closed handler starts still answers. Once nothing holds the handle its events go nowhere.
class AdUnit : public std::enable_shared_from_this<AdUnit> {
public:
    const std::string& UnitId() const { return unitId_; }
    bool Rewarded() const { return rewarded_; }
    bool IsLoaded() const { return state_ == State::Loaded; }
    void Load();  // outcome through loaded or failedToLoad
    void Show();  // outcome through shown or failedToShow, later closed

    AdEvents events;

private:
    friend class AdService;
    enum class State { Idle, Loading, Loaded, Showing };
    AdUnit(AdService& service, std::string unitId, bool rewarded)
        : service_(service), unitId_(std::move(unitId)), rewarded_(rewarded) {}

    AdService& service_;
    std::string unitId_;
    bool rewarded_ = false;
    State state_ = State::Idle;
    std::size_t houseAd_ = 0;  // which house ad it holds once loaded
};

// An impression handler stays subscribed while its subscription is held; either the subscriber or
// the service may go first.
using ImpressionHandler = std::function<void(const std::string& unitId, const nlohmann::json* data)>;
using AdSubscription = std::shared_ptr<const ImpressionHandler>;

// What the screen shows while an ad is up.
struct ShownAd {
    const HouseAd* ad = nullptr;
    std::string unitId;
    bool rewarded = false;
    float secondsUntilClosable = 0.0f;  // the close button appears at 0
};

class AdService final : public EngineModule {
public:
    // House ads come from content/ads/house_ads.json; a missing or bad file is logged and the
    // service then has nothing to fill with, as a network without ads.
    explicit AdService(AdBehaviour behaviour);
    ~AdService() override;
    // Provides the service, reads the house ads and does its work in the input stage, after the
    // devices have polled, and paints in the interface stage over the interface (add it after the
    // input module and the renderer).
    void Attach(Engine& engine) override;

    // Initialising again is allowed (each scene's ad components do); each call answers on its own.
    std::shared_ptr<const AdInitResult> Initialize(const std::string& gameId);
    std::shared_ptr<AdUnit> CreateInterstitial(std::string unitId);
    std::shared_ptr<AdUnit> CreateRewarded(std::string unitId);
    [[nodiscard]] AdSubscription SubscribeImpressions(ImpressionHandler handler);

    const std::vector<HouseAd>& HouseAds() const { return houseAds_; }
    // The ad on screen, or nothing.
    std::optional<ShownAd> Showing() const;
    // What the player does to the ad on screen: close it (once the countdown has run out) or
    // click it, which opens its game's store page.
    void CloseShowing();
    void ClickShowing();
    // A moment an interstitial must keep clear of: none should show for `seconds` from now. A
    // shorter hold never cuts a longer one short. The game's interstitial asks before it shows.
    void HoldInterstitials(double seconds);
    double InterstitialHoldLeft() const;  // seconds, 0 when none

    // Screen areas of the ad in 0..1 coordinates, y down: the close button in the top right.
    static bool InCloseButton(float x, float y) { return x >= 0.88f && y <= 0.14f; }

    // Seconds the service takes to answer, and the countdown of each kind of ad.
    static constexpr double kInitSeconds = 0.25, kLoadSeconds = 0.8, kSlowFactor = 20.0;
    static constexpr float kInterstitialCountdown = 5.0f, kRewardedCountdown = 8.0f;

private:
    friend class AdUnit;
    struct Pending {
        double due = 0.0;
        std::function<void()> fire;
    };
    struct Presenting {
        std::shared_ptr<AdUnit> unit;
        std::string unitId;
        std::size_t houseAd = 0;
        bool rewarded = false;
        double shownAt = 0.0;
        bool rewardGiven = false;
    };

    double Now() const;
    double Delay(double seconds) const;
    void After(double seconds, std::function<void()> fire);
    void Update();
    void UpdatePresentation();
    void ReadPlayer(Input& input);
    void Paint();  // over everything, once the interface has drawn
    void StartLoad(AdUnit& unit);
    void StartShow(AdUnit& unit);
    void Emit(const std::string& unitId, std::string_view op) const;  // into the engine's trace
    // The whole output is muted while an ad is up, and the active scene's listeners told.
    void AnnounceScreen(bool showing);
    nlohmann::json ImpressionData(const Presenting& p) const;

    AdBehaviour behaviour_;
    Engine* engine_ = nullptr;
    bool initialised_ = false;
    std::vector<HouseAd> houseAds_;
    std::size_t nextHouseAd_ = 0;  // house ads take turns
    std::vector<Pending> pending_;
    std::optional<Presenting> presenting_;
    std::vector<std::weak_ptr<const ImpressionHandler>> impressionHandlers_;
    std::shared_ptr<Texture2D> picture_;  // of the ad on screen, while it is there
    std::string pictureOf_;
    double interstitialsHeldUntil_ = 0.0;
};

// A handle as a component field: made when the game runs, so data may only leave it null; watched,
// it shows its unit and whether it is loaded.
template <>
struct Codec<std::shared_ptr<AdUnit>> {
    static bool Parse(const Json& j, Apply<std::shared_ptr<AdUnit>>& out, const ParseContext&,
                      std::string& error) {
        if (!j.is_null()) {
            error = "an ad handle is made when the game runs; leave it null";
            return false;
        }
        out = [](std::shared_ptr<AdUnit>&, const LinkResolver&, std::string&) { return true; };
        return true;
    }
    static Json Write(const std::shared_ptr<AdUnit>& ad) {
        return ad ? Json{{"unit", ad->UnitId()}, {"loaded", ad->IsLoaded()}} : Json();
    }
};

}  // namespace nc
