// The rewarded ad component and its published instance.
#include "game/ads/RewardAd.h"

#include "engine/core/Register.h"

namespace nc {

RewardAd* RewardAd::instance = nullptr;

NC_COMPONENT(RewardAd, NC_BASE(MediatedAd))
NC_STATIC(RewardAd, instance)

RewardAd::~RewardAd() {
    if (instance == this) instance = nullptr;
}

}  // namespace nc
