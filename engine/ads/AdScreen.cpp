// Painting the ad on screen with the interface painter: no text is needed, the key art carries it.
#include "engine/ads/AdScreen.h"

#include "engine/render/Painter2D.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace nc {
namespace {

// A ring from the top, clockwise, over `share` of the circle.
void PaintRing(Painter2D& p, Vec2 centre, float radius, float width, float share, Color color) {
    constexpr int kSegments = 48;
    std::vector<Vertex2D> v;
    const int segments = static_cast<int>(std::ceil(kSegments * std::clamp(share, 0.0f, 1.0f)));
    for (int i = 0; i < segments; ++i) {
        auto at = [&](int k, float r) {
            const float a =
                2.0f * std::numbers::pi_v<float> * std::min(static_cast<float>(k) / kSegments, share);
            return Vertex2D{{centre.x + r * std::sin(a), centre.y - r * std::cos(a)}, {}, color};
        };
        const Vertex2D a = at(i, radius), b = at(i + 1, radius), c = at(i, radius - width),
                       d = at(i + 1, radius - width);
        v.insert(v.end(), {a, b, c, c, b, d});
    }
    p.DrawTriangles(v, nullptr);
}

// A bar of `length` and `width` through `centre`, turned by `angle` radians.
void PaintBar(Painter2D& p, Vec2 centre, float length, float width, float angle, Color color) {
    const Vec2 along{std::cos(angle) * 0.5f * length, std::sin(angle) * 0.5f * length};
    const Vec2 across{-std::sin(angle) * 0.5f * width, std::cos(angle) * 0.5f * width};
    auto corner = [&](float s, float t) {
        return Vertex2D{
            {centre.x + s * along.x + t * across.x, centre.y + s * along.y + t * across.y}, {}, color};
    };
    const Vertex2D a = corner(-1, -1), b = corner(1, -1), c = corner(-1, 1), d = corner(1, 1);
    p.DrawTriangles({a, b, c, c, b, d}, nullptr);
}

}  // namespace

void PaintAdScreen(Painter2D& painter, const ShownAd& shown, const std::shared_ptr<Texture>& picture) {
    const float w = static_cast<float>(painter.Width()), h = static_cast<float>(painter.Height());
    painter.DrawQuad(0.0f, 0.0f, w, h, nullptr, Color::Black());
    if (picture && picture->Width() > 0) {
        // As large as fits, its shape kept, in the middle.
        const float aspect = static_cast<float>(picture->Width()) / static_cast<float>(picture->Height());
        const float pw = std::min(w, h * aspect), ph = pw / aspect;
        painter.DrawQuad(0.5f * (w - pw), 0.5f * (h - ph), pw, ph, picture, Color::White());
    }
    // The button sits in the area AdService::InCloseButton answers to.
    const float radius = 0.035f * std::min(w, h) + 12.0f, margin = 0.02f * std::min(w, h);
    const Vec2 centre{w - margin - radius, margin + radius};
    const Color dim{0.0f, 0.0f, 0.0f, 0.6f}, light{0.85f, 0.85f, 0.82f, 1.0f};
    PaintRing(painter, centre, radius, radius, 1.0f, dim);
    const float countdown =
        shown.rewarded ? AdService::kRewardedCountdown : AdService::kInterstitialCountdown;
    if (shown.secondsUntilClosable > 0.0f) {
        PaintRing(painter, centre, radius * 0.8f, radius * 0.16f, shown.secondsUntilClosable / countdown,
                  light);
        return;
    }
    const float quarter = 0.25f * std::numbers::pi_v<float>;
    PaintBar(painter, centre, radius * 1.0f, radius * 0.16f, quarter, light);
    PaintBar(painter, centre, radius * 1.0f, radius * 0.16f, -quarter, light);
}

}  // namespace nc
