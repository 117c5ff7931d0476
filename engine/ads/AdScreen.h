// How a house ad looks on screen: its game's key art over black, and in the top right a ring that
// empties with the countdown, then the close button.
#pragma once

#include "engine/ads/AdService.h"

#include <memory>

namespace nc {

class Painter2D;
class Texture;

void PaintAdScreen(Painter2D& painter, const ShownAd& shown, const std::shared_ptr<Texture>& picture);

}  // namespace nc
