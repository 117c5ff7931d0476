// Generates the maze and bedroom textures: deterministic, seamless PNGs for content/textures/.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// ---------------------------------------------------------------------------------------------
// Colour and scalar helpers. Colours are authored directly as sRGB-encoded values in [0, 1].

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

Color operator+(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Color operator-(Color a, Color b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
Color operator*(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
Color operator*(Color a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}

Color Hex(uint32_t rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFFu) / 255.0f, static_cast<float>((rgb >> 8) & 0xFFu) / 255.0f,
            static_cast<float>(rgb & 0xFFu) / 255.0f};
}

Color Grey(float value) {
    return {value, value, value};
}
float Clamp01(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
Color Mix(Color a, Color b, float t) {
    return a + (b - a) * t;
}
float Fract(float x) {
    return x - std::floor(x);
}

float Smoothstep(float edge0, float edge1, float x) {
    const float t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

float Luma(Color c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}
Color Saturate(Color c, float amount) {
    return Mix(Grey(Luma(c)), c, amount);
}

// Distance between two coordinates on a circle of length 1 (texture space wraps).
float WrapDistance(float a, float b) {
    const float d = std::fabs(Fract(a - b));
    return std::min(d, 1.0f - d);
}

// 1 inside a line of half-width `halfWidth` around distance 0, with a one-unit soft edge.
float Line(float distance, float halfWidth, float softness) {
    return 1.0f - Smoothstep(halfWidth - softness, halfWidth + softness, std::fabs(distance));
}

// ---------------------------------------------------------------------------------------------
// Hashing and periodic noise. Every lattice wraps at an integer period, so any pattern built from
// these over texture coordinates u, v in [0, 1) tiles without a seam.

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float Hash01(int32_t x, int32_t y, uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) >> 8) / 16777216.0f;
}

int Wrap(int i, int period) {
    const int m = i % period;
    return m < 0 ? m + period : m;
}

const std::array<std::array<float, 2>, 16>& Gradients() {
    static const std::array<std::array<float, 2>, 16> table = [] {
        std::array<std::array<float, 2>, 16> t{};
        for (size_t i = 0; i < t.size(); ++i) {
            const float a = kTau * (static_cast<float>(i) + 0.5f) / static_cast<float>(t.size());
            t[i] = {std::cos(a), std::sin(a)};
        }
        return t;
    }();
    return table;
}

float Corner(int ix, int iy, float dx, float dy, uint32_t seed) {
    const auto& g = Gradients()[Hash(ix, iy, seed) & 15u];
    return g[0] * dx + g[1] * dy;
}

// Gradient noise in about [-1, 1]; x, y in lattice cells, wrapping after periodX, periodY cells.
float Noise(float x, float y, int periodX, int periodY, uint32_t seed) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float dx = x - fx;
    const float dy = y - fy;
    const int x0 = Wrap(ix, periodX);
    const int x1 = Wrap(ix + 1, periodX);
    const int y0 = Wrap(iy, periodY);
    const int y1 = Wrap(iy + 1, periodY);
    const float sx = dx * dx * dx * (dx * (dx * 6.0f - 15.0f) + 10.0f);
    const float sy = dy * dy * dy * (dy * (dy * 6.0f - 15.0f) + 10.0f);
    const float top = Lerp(Corner(x0, y0, dx, dy, seed), Corner(x1, y0, dx - 1.0f, dy, seed), sx);
    const float bottom =
        Lerp(Corner(x0, y1, dx, dy - 1.0f, seed), Corner(x1, y1, dx - 1.0f, dy - 1.0f, seed), sx);
    return 1.4f * Lerp(top, bottom, sy);
}

// Fractal noise over texture space: cellsX by cellsY lattice cells per tile for the first octave.
float Fbm(float u, float v, int cellsX, int cellsY, int octaves, uint32_t seed, float gain = 0.5f) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Noise(u * static_cast<float>(cellsX), v * static_cast<float>(cellsY), cellsX,
                                 cellsY, seed + static_cast<uint32_t>(i) * 7919u);
        norm += amplitude;
        amplitude *= gain;
        cellsX *= 2;
        cellsY *= 2;
    }
    return sum / norm;
}

// Noise of one pixel of a width by height grid, in [0, 1).
float PixelNoise(float u, float v, int width, int height, uint32_t seed) {
    return Hash01(static_cast<int32_t>(std::floor(u * static_cast<float>(width))),
                  static_cast<int32_t>(std::floor(v * static_cast<float>(height))), seed);
}

struct CellHit {
    float f1 = 1e9f;  // distance to the nearest feature point, in cells
    float f2 = 1e9f;  // distance to the second nearest
    uint32_t id = 0;  // hash of the nearest point's cell
    float dx = 0.0f;  // offset from the nearest point, in cells
    float dy = 0.0f;
};

// Cellular noise with `cells` by `cells` jittered feature points per tile.
CellHit Worley(float u, float v, int cells, uint32_t seed, float jitter = 0.9f) {
    const float x = u * static_cast<float>(cells);
    const float y = v * static_cast<float>(cells);
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    CellHit hit;
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const int cx = Wrap(ix + ox, cells);
            const int cy = Wrap(iy + oy, cells);
            const float px = static_cast<float>(ix + ox) + 0.5f + jitter * (Hash01(cx, cy, seed) - 0.5f);
            const float py = static_cast<float>(iy + oy) + 0.5f + jitter * (Hash01(cx, cy, seed + 1u) - 0.5f);
            const float d = std::hypot(x - px, y - py);
            if (d < hit.f1) {
                hit.f2 = hit.f1;
                hit.f1 = d;
                hit.id = Hash(cx, cy, seed + 2u);
                hit.dx = x - px;
                hit.dy = y - py;
            } else if (d < hit.f2) {
                hit.f2 = d;
            }
        }
    }
    return hit;
}

// Thin straight marks (scratches, scuffs): at most one segment per cell, `chance` of one, with
// half-length below one cell so the 3x3 neighbourhood finds every segment that reaches a pixel.
// `angle` and `spread` pick the direction; returns the mark's strength in [0, 1].
float Marks(float u, float v, int cells, uint32_t seed, float chance, float angle, float spread,
            float halfWidthCells) {
    const float x = u * static_cast<float>(cells);
    const float y = v * static_cast<float>(cells);
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    float strength = 0.0f;
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const int cx = Wrap(ix + ox, cells);
            const int cy = Wrap(iy + oy, cells);
            if (Hash01(cx, cy, seed) >= chance) {
                continue;
            }
            const float px = static_cast<float>(ix + ox) + Hash01(cx, cy, seed + 1u);
            const float py = static_cast<float>(iy + oy) + Hash01(cx, cy, seed + 2u);
            const float a = angle + spread * (Hash01(cx, cy, seed + 3u) - 0.5f);
            const float halfLength = 0.3f + 0.65f * Hash01(cx, cy, seed + 4u);
            const float dirX = std::cos(a);
            const float dirY = std::sin(a);
            const float relX = x - px;
            const float relY = y - py;
            const float along = std::clamp(relX * dirX + relY * dirY, -halfLength, halfLength);
            const float d = std::hypot(relX - along * dirX, relY - along * dirY);
            const float taper = 1.0f - std::fabs(along) / halfLength;
            const float depth = 0.4f + 0.6f * Hash01(cx, cy, seed + 5u);
            strength = std::max(strength, depth * taper * Line(d, halfWidthCells, halfWidthCells * 0.6f));
        }
    }
    return strength;
}

// ---------------------------------------------------------------------------------------------
// Shared material pieces.

// Wood figure darkness in [0, 1]: `across` runs across the grain, `along` with it, both periodic
// over [0, 1). `rings` growth rings per unit across; `figure` bends them into flat-sawn arches.
float WoodFigure(float across, float along, int rings, float figure, uint32_t seed) {
    // Rings drift slowly along the board and sit unevenly apart; some years grew darker than others.
    const float drift = figure * Fbm(across, along, 2, 1, 2, seed);
    const float uneven =
        0.35f * Noise(across * static_cast<float>(rings), along * 2.0f, rings, 2, seed + 11u);
    const float phase = static_cast<float>(rings) * (across + drift) + uneven;
    const float ring = Fract(phase);
    const int year = Wrap(static_cast<int>(std::floor(phase)), rings);
    const float yearTone = 0.45f + 0.55f * Hash01(year, 0, seed + 17u);
    const float lateWood = Smoothstep(0.55f, 0.9f, ring) * (1.0f - Smoothstep(0.93f, 1.0f, ring)) * yearTone;
    const float streaks = 0.5f + 0.5f * Noise(across * 160.0f, along * 3.0f, 160, 3, seed + 23u);
    const float pores = Smoothstep(0.90f, 0.98f, PixelNoise(across, along, 384, 48, seed + 31u));
    return Clamp01(0.5f * lateWood + 0.3f * streaks + 0.2f * pores);
}

// Aged paper: fine fibre grain plus broad uneven fading, as a brightness factor around 1.
float PaperTone(float u, float v, uint32_t seed) {
    const float fibre = Fbm(u, v, 128, 128, 2, seed) * 0.035f;
    const float fade = Fbm(u, v, 3, 3, 4, seed + 5u) * 0.10f;
    return 1.0f + fibre + fade;
}

// Wallpaper roll seams every half tile: a lifted edge catches light on one side and dirt on the other.
Color RollSeam(Color c, float u, float v, float widthPx, uint32_t seed) {
    const float offset = (Fract(u * 2.0f + 0.5f) - 0.5f) * widthPx;  // signed pixels from the seam
    const float lift = 0.5f + 0.5f * Fbm(0.0f, v, 1, 6, 3, seed);
    const float shadow = Line(offset + 0.5f, 0.6f, 0.5f) * (0.10f + 0.12f * lift);
    const float light = Line(offset - 1.0f, 0.5f, 0.5f) * 0.06f * lift;
    const float dirt = std::exp(-std::fabs(offset) / 4.0f) * 0.05f * lift;
    return c * (1.0f - shadow - dirt + light);
}

// Water damage: a stain body, with an outer tide line and a fainter inner one where the edge dried twice.
struct Stain {
    float body = 0.0f;  // 0 outside, 1 well inside
    float tide = 0.0f;  // strength of the dried edge lines
};

Stain StainAt(float field, float threshold) {
    Stain s;
    s.body = Smoothstep(threshold - 0.02f, threshold + 0.12f, field);
    const float outer = (field - threshold) / 0.010f;
    const float inner = (field - threshold - 0.07f) / 0.008f;
    s.tide = std::max(std::exp(-outer * outer), 0.45f * std::exp(-inner * inner));
    return s;
}

// ---------------------------------------------------------------------------------------------
// Maze textures. v = 0 is the top of a wall, v = 1 its foot.

// Ink of the tone-on-tone damask motif in one 128 by 128 pixel cell, centred at (0, 0).
float DamaskInk(float px, float py) {
    const float ax = std::fabs(px);
    // Pointed oval frame: the intersection of two circles, drawn as a double outline.
    const float oval = std::hypot(ax + 30.0f, py) - 60.0f;
    float ink = Line(oval, 1.8f, 0.7f) + 0.8f * Line(oval + 6.0f, 1.0f, 0.7f);
    // Three-petal fleur inside.
    const auto ellipse = [](float x, float y, float rx, float ry) {
        return (std::hypot(x / rx, y / ry) - 1.0f) * std::min(rx, ry);
    };
    const float c = std::cos(0.6f);
    const float s = std::sin(0.6f);
    const float sideX = ax - 11.0f;
    const float sideY = py + 2.0f;
    const float petalTop = ellipse(px, py + 12.0f, 6.5f, 17.0f);
    const float petalSide = ellipse(sideX * c - sideY * s, sideX * s + sideY * c, 4.5f, 13.0f);
    const float bud = std::hypot(px, py - 14.0f) - 5.0f;
    const float stem = std::max(ax - 1.4f, std::fabs(py - 24.0f) - 10.0f);
    const float fleur = std::min({petalTop, petalSide, bud, stem});
    ink = std::max(ink, 0.75f * (1.0f - Smoothstep(-0.7f, 0.7f, fleur)));
    // A lighter vein down the top petal, as a printed highlight.
    ink -= 0.35f * Line(px, 0.8f, 0.6f) * (1.0f - Smoothstep(-0.7f, 0.7f, petalTop + 2.5f));
    // Small diamonds where the ovals meet, and dots beside the frame's waist.
    const float diamond = ax / 7.0f + (64.0f - std::fabs(py)) / 10.0f - 1.0f;
    ink = std::max(ink, 0.8f * (1.0f - Smoothstep(-0.08f, 0.08f, diamond)));
    const float dot = std::hypot(ax - 36.0f, std::fabs(py) - 40.0f) - 2.4f;
    ink = std::max(ink, 0.7f * (1.0f - Smoothstep(-0.7f, 0.7f, dot)));
    return Clamp01(ink);
}

Color MazeWallpaper(float u, float v) {
    constexpr float kSize = 512.0f;
    const Color paper = Hex(0xCDBA66);
    const Color ink = Hex(0xA99549);

    // Four stripe repeats per tile: a damask band and a plain band with a pair of pinstripes.
    const float stripe = (Fract(u * 4.0f) - 0.5f) * 128.0f;  // pixels from the damask band's centre
    const float cell = (Fract(v * 4.0f) - 0.5f) * 128.0f;
    const float plain = (Fract(u * 4.0f + 0.5f) - 0.5f) * 128.0f;  // pixels from the plain band's centre
    float print = std::fabs(stripe) < 40.0f ? DamaskInk(stripe, cell) : 0.0f;
    print = std::max(print, Line(std::fabs(stripe) - 40.0f, 0.9f, 0.6f));
    print = std::max(print, 0.8f * Line(std::fabs(plain) - 9.0f, 0.8f, 0.6f));
    print = std::max(print, 0.35f * Line(plain, 4.0f, 1.0f));
    // The print has worn unevenly.
    print *= 0.55f + 0.35f * Smoothstep(-0.4f, 0.4f, Fbm(u, v, 6, 6, 3, 101u));

    Color c = Mix(paper, ink, print * 0.85f) * PaperTone(u, v, 102u);
    c = RollSeam(c, u, v, kSize, 103u);

    // Leaks from the ceiling and rising damp from the floor: stains gather at both ends of the wall.
    const float ends = std::cos(kTau * v);
    const float warpU = 0.05f * Fbm(u, v, 4, 4, 2, 104u);
    const float field = Fbm(u + warpU, v, 3, 2, 4, 105u, 0.45f) + 0.22f * ends - 0.05f;
    const Stain stain = StainAt(field, 0.2f);
    c = Mix(c, c * Hex(0xD0B888), stain.body * 0.5f);
    c = Mix(c, Hex(0x8A6E3A), stain.tide * 0.45f);
    // Mildew specks gather just outside the damp.
    const float mildewZone = Smoothstep(0.06f, 0.18f, field) * (1.0f - stain.body);
    const float mildew = Smoothstep(0.97f, 1.0f, PixelNoise(u, v, 256, 256, 110u)) * mildewZone;
    c = Mix(c, Hex(0x6E6A48), mildew * 0.4f);
    c = c * (1.0f + 0.07f * Fbm(u, v, 6, 6, 3, 111u));

    // Drip trails running down from the upper stains.
    const float dripZone = std::exp(-std::pow(WrapDistance(v, 0.22f) / 0.22f, 2.0f));
    const float drip = Smoothstep(0.25f, 0.55f, Fbm(u, v, 48, 2, 3, 106u)) *
                       Smoothstep(0.05f, 0.25f, Fbm(u, v, 5, 1, 2, 107u)) * dripZone;
    c = Mix(c, c * Hex(0xB8A27A), drip * 0.5f);

    // Grime rising from the floor; the same band runs a few pixels into the top so the tile wraps.
    const float patch = 0.65f + 0.35f * Smoothstep(-0.3f, 0.4f, Fbm(u, v, 8, 2, 4, 108u));
    const float floorGrime = std::pow(Smoothstep(0.45f, 1.0f, v), 1.6f);
    const float topGrime = std::exp(-v * kSize / 6.0f);
    const float grime = Clamp01(floorGrime + topGrime) * patch;
    c = Mix(c, c * Hex(0x8A7C5C), grime * 0.75f);
    const float scuff = Marks(u, v, 16, 109u, 0.5f, 0.0f, 0.25f, 0.04f) * Smoothstep(0.82f, 0.97f, v);
    c = Mix(c, Hex(0x5E5136), scuff * 0.35f);

    return Saturate(c, 0.92f);
}

Color MazeCarpet(float u, float v) {
    const Color base = Hex(0x98843F);

    // Cut pile: tiny tufts with their own tone, and loose strands lying every which way.
    const CellHit tuft = Worley(u, v, 170, 201u);
    const float tuftTone = (static_cast<float>(tuft.id & 255u) / 255.0f - 0.5f) * 0.10f;
    const float tuftShade = -0.07f * Smoothstep(0.2f, 0.8f, tuft.f1);
    const float lightStrands = Marks(u, v, 128, 202u, 0.5f, 0.0f, kTau, 0.07f);
    const float darkStrands = Marks(u, v, 128, 203u, 0.5f, 0.0f, kTau, 0.07f);
    const float fibres = 0.10f * lightStrands - 0.12f * darkStrands;
    const float grain = 0.12f * (PixelNoise(u, v, 512, 512, 204u) - 0.5f);
    // Uneven wear and a broad pile direction.
    const float mottle = 0.10f * Fbm(u, v, 8, 8, 4, 205u) + 0.06f * Fbm(u, v, 2, 2, 3, 206u);
    Color c = base * (1.0f + tuftTone + tuftShade + fibres + grain + mottle);

    // Faint damp patches, darker, browner, with a ring where the wet edge pulled dirt along. Kept
    // faint because the tile repeats every 1.6 m; the maze lays its big stains over the carpet as
    // decals, each cell its own (MazeBuilder's floorStains).
    const float warp = 0.06f * Fbm(u, v, 4, 4, 2, 207u);
    const float damp = Fbm(u + warp, v - warp, 2, 2, 4, 208u, 0.45f);
    // Carpet soaks damp up unevenly: a soft edge, darkest where it is wettest.
    const float wet = Smoothstep(0.08f, 0.22f, damp) * (0.7f + 0.3f * Smoothstep(0.22f, 0.4f, damp));
    const float wetEdge = Smoothstep(0.04f, 0.1f, damp) * (1.0f - Smoothstep(0.1f, 0.16f, damp));
    c = Mix(c, c * Hex(0x786846), wet * 0.18f);
    c = Mix(c, c * Hex(0x8C7C5C), wetEdge * 0.08f);
    // A few small, ragged spots from drips.
    const CellHit spot = Worley(u, v, 10, 209u);
    const float spotSize = 0.08f + 0.10f * static_cast<float>((spot.id >> 8) & 255u) / 255.0f;
    const float ragged = spot.f1 + 0.06f * Fbm(u, v, 48, 48, 2, 210u);
    const float spots =
        ((spot.id & 255u) < 40u ? 1.0f : 0.0f) * (1.0f - Smoothstep(spotSize * 0.4f, spotSize, ragged));
    c = Mix(c, c * Hex(0x6A5A38), spots * 0.4f);

    return Saturate(c, 0.85f);
}

Color MazeCeiling(float u, float v) {
    constexpr float kTilePx = 256.0f;
    const int tileX = static_cast<int>(std::floor(u * 2.0f));
    const int tileY = static_cast<int>(std::floor(v * 2.0f));
    const float lx = Fract(u * 2.0f);
    const float ly = Fract(v * 2.0f);
    const float edgePx = std::min({lx, 1.0f - lx, ly, 1.0f - ly}) * kTilePx;

    // The grid: painted T-bars with a faint centre line where the flanges meet.
    if (edgePx < 4.0f) {
        const float centre = std::min({lx, 1.0f - lx, ly, 1.0f - ly}) < 0.5f / kTilePx ? 0.92f : 1.0f;
        const float dust = 0.05f * Fbm(u, v, 32, 32, 2, 301u);
        return Saturate(Hex(0xCFC9B6) * (centre + dust - 0.04f * Smoothstep(2.5f, 4.0f, edgePx)), 0.9f);
    }

    // Each tile was replaced at a different time and yellowed differently.
    const float tileAge = Hash01(tileX, tileY, 302u);
    Color c = Mix(Hex(0xD9D3BF), Hex(0xCFC3A0), tileAge);
    // Acoustic fissures: worm-like dents, patchy, plus pinholes.
    const float worms = Line(Noise(u * 56.0f, v * 56.0f, 56, 56, 303u), 0.05f, 0.03f) *
                        Smoothstep(-0.2f, 0.3f, Noise(u * 20.0f, v * 20.0f, 20, 20, 304u));
    const float worms2 = Line(Noise(u * 88.0f, v * 88.0f, 88, 88, 305u), 0.04f, 0.03f) * 0.6f;
    const CellHit hole = Worley(u, v, 110, 306u);
    const float pin = ((hole.id & 255u) < 110u ? 1.0f : 0.0f) * (1.0f - Smoothstep(0.08f, 0.2f, hole.f1));
    const float speck =
        0.05f * (PixelNoise(u, v, 512, 512, 307u) - 0.5f) + 0.04f * Fbm(u, v, 24, 24, 3, 308u);
    c = c * (1.0f + speck - 0.16f * std::max(worms, worms2) - 0.25f * pin);
    // Recessed edge: the tile sits in shadow next to the bars and gathers dust there.
    c = c * (0.80f + 0.20f * Smoothstep(4.0f, 9.0f, edgePx)) *
        (1.0f - 0.06f * std::exp(-(edgePx - 4.0f) / 14.0f));

    // Two tiles have leaked: a brown ring stain, centred off the middle of the tile.
    const bool leaked = (tileX == 1 && tileY == 0) || (tileX == 0 && tileY == 1);
    if (leaked) {
        const float cx = tileX == 1 ? 0.42f : 0.6f;
        const float cy = tileX == 1 ? 0.55f : 0.38f;
        const float radius = tileX == 1 ? 0.30f : 0.18f;
        const float r = std::hypot(lx - cx, ly - cy) / radius;
        const float field = 1.0f - r + 0.4f * Fbm(u, v, 8, 8, 4, 309u);
        const Stain stain = StainAt(field, 0.0f);
        c = Mix(c, c * Hex(0xEEE0BC), stain.body * 0.55f);
        c = Mix(c, c * Hex(0xE2CC9A),
                Smoothstep(0.0f, 0.08f, field) * (1.0f - Smoothstep(0.08f, 0.25f, field)) * 0.6f);
        c = Mix(c, Hex(0x8E7248), stain.tide * 0.6f);
    }
    return Saturate(c, 0.9f);
}

Color MazeLightPanel(float u, float v) {
    constexpr float kSize = 256.0f;
    const float edgePx = std::min({u, 1.0f - u, v, 1.0f - v}) * kSize;

    // Painted steel frame with a rolled lip around the diffuser.
    if (edgePx < 12.0f) {
        const float bevel =
            edgePx < 2.0f ? 0.78f : (edgePx < 4.5f ? 1.06f : (edgePx > 10.0f ? 0.72f : 0.95f));
        const float dirt = 0.06f * Fbm(u, v, 16, 16, 3, 401u);
        return Saturate(Hex(0xC9C5B8) * (bevel + dirt), 0.85f);
    }

    // Prismatic diffuser: tiny pyramids catching the tubes behind.
    const float px = Fract(u * kSize / 4.0f) - 0.5f;
    const float py = Fract(v * kSize / 4.0f) - 0.5f;
    const float prism = 1.0f - 0.05f * std::max(std::fabs(px), std::fabs(py));
    const float tubes =
        std::exp(-std::pow((u - 0.34f) / 0.07f, 2.0f)) + std::exp(-std::pow((u - 0.66f) / 0.07f, 2.0f));
    const float edgeX = std::min(u, 1.0f - u) * kSize;
    const float edgeY = std::min(v, 1.0f - v) * kSize;
    const float falloff = Smoothstep(12.0f, 70.0f, edgeX) * Smoothstep(12.0f, 70.0f, edgeY);
    float brightness = (0.93f + 0.07f * tubes) * prism * (0.88f + 0.12f * falloff);
    // Dust and a few dead insects lying inside, gathered at the low end.
    const CellHit bug = Worley(u, v, 14, 402u);
    const float bugs = ((bug.id & 255u) < 24u ? 1.0f : 0.0f) * (1.0f - Smoothstep(0.05f, 0.11f, bug.f1)) *
                       Smoothstep(0.5f, 0.9f, v);
    brightness *= 1.0f - 0.55f * bugs;
    const float dust = Smoothstep(-0.2f, 0.5f, Fbm(u, v, 4, 4, 3, 403u)) * 0.08f * (1.0f - falloff * 0.6f);
    const Color light = Mix(Hex(0xFFFCEE), Hex(0xEFE2B8), dust * 4.0f);
    return light * brightness;
}

Color MazeTrim(float u, float v) {
    constexpr float kSize = 256.0f;
    const float y = v * kSize;  // pixels from the top of the board

    // Profile across the board: gap shadow, rounded top, a groove, the flat face, floor contact.
    float shade = 1.0f;
    if (y < 10.0f) {
        shade = Lerp(0.45f, 0.8f, Smoothstep(0.0f, 10.0f, y));
    } else if (y < 44.0f) {
        const float t = (y - 10.0f) / 34.0f;
        shade = 0.95f + 0.22f * std::cos(t * std::numbers::pi_v<float>) - 0.12f * t;
    } else if (y < 52.0f) {
        shade = 0.68f + 0.2f * Smoothstep(44.0f, 52.0f, y);
    } else {
        shade = 0.92f - 0.37f * Smoothstep(236.0f, 256.0f, y);
    }

    // Brown paint over wood: the grain shows through, with chips, scuffs and dust on top.
    const float wood = WoodFigure(v, u, 6, 0.3f, 501u);
    const float brush = Noise(u * 4.0f, v * 96.0f, 4, 96, 506u);
    Color c = Hex(0x7E6444) * (1.0f - 0.06f * wood + 0.03f * brush + 0.04f * Fbm(u, v, 16, 8, 3, 502u));
    const float chips = Smoothstep(0.62f, 0.68f, Fbm(u, v, 12, 12, 4, 503u));
    c = Mix(c, Hex(0xA08A64), chips * 0.7f);
    const float scuffs =
        Marks(u, v, 6, 504u, 0.45f, 0.0f, 0.2f, 0.03f) * (0.3f + 0.7f * Smoothstep(0.3f, 0.9f, v));
    c = Mix(c, Hex(0x2F261A), scuffs * 0.5f);
    const float dust = Smoothstep(10.0f, 18.0f, y) * (1.0f - Smoothstep(24.0f, 34.0f, y));
    c = Mix(c, Hex(0x9C9276), dust * 0.25f);
    const float grime = Smoothstep(200.0f, 256.0f, y) * (0.6f + 0.4f * Fbm(u, v, 12, 4, 3, 505u));
    c = Mix(c, c * Hex(0x605440), grime * 0.6f);
    return Saturate(c * shade, 0.85f);
}

// ---------------------------------------------------------------------------------------------
// Bedroom textures.

Color BedFloor(float u, float v) {
    constexpr int kPlanks = 4;
    constexpr float kSize = 512.0f;
    const int column = static_cast<int>(std::floor(u * kPlanks));
    const float across = Fract(u * kPlanks);  // 0..1 over the plank's width

    // Each column has one or two butt joints at its own height; segments wrap through v = 1.
    const float joint1 = Hash01(column, 0, 601u);
    const bool twoJoints = Hash01(column, 1, 601u) < 0.5f;
    const float joint2 = Fract(joint1 + 0.35f + 0.3f * Hash01(column, 2, 601u));
    const float fromJoint1 = Fract(v - joint1);
    const float span2 = Fract(joint2 - joint1);
    const int segment = twoJoints && fromJoint1 >= span2 ? 1 : 0;
    const uint32_t board = static_cast<uint32_t>(column * 2 + segment);
    const float jointDistancePx =
        std::min(WrapDistance(v, joint1), twoJoints ? WrapDistance(v, joint2) : 1.0f) * kSize;

    const float boardTone = Hash01(static_cast<int32_t>(board), 3, 601u);
    const float offset = Hash01(static_cast<int32_t>(board), 4, 601u);
    const float figure = WoodFigure(u + offset, v + offset, 28, 0.25f + 0.2f * boardTone, 602u + board);
    const float boardHue = Hash01(static_cast<int32_t>(board), 5, 601u);
    const Color light = Mix(Mix(Hex(0x7A5534), Hex(0xA07A4C), boardTone), Hex(0x8E5E3A), boardHue * 0.4f);
    const Color dark = Mix(Hex(0x442B18), Hex(0x5E4024), boardTone);
    Color c = Mix(light, dark, figure);

    // Worn varnish: lighter, greyer tracks where people walk; dirt packed in the gaps.
    const float wear = Smoothstep(0.0f, 0.5f, Fbm(u, v, 3, 3, 4, 603u));
    c = Mix(c, Saturate(c * 1.12f, 0.6f), wear * 0.35f);
    const float scratches = Marks(u, v, 24, 604u, 0.6f, 1.5f, 0.9f, 0.025f);
    c = Mix(c, c * 1.35f, scratches * 0.3f);
    const float edgePx = std::min(across, 1.0f - across) * kSize / kPlanks;
    const float gap = std::max(Line(edgePx, 1.0f, 0.6f), Line(jointDistancePx, 0.8f, 0.6f));
    const float bevel = std::max(Line(edgePx - 2.0f, 1.0f, 1.0f), Line(jointDistancePx - 1.6f, 0.8f, 0.8f));
    c = c * (1.0f - 0.15f * bevel);
    c = Mix(c, Hex(0x1E140C), gap * 0.9f);
    return Saturate(c, 0.8f);
}

Color BedWall(float u, float v) {
    constexpr float kSize = 512.0f;
    const Color ground = Hex(0x3A4549);
    const Color line = Hex(0x4B575A);
    const Color flower = Hex(0x6A6448);

    // Trellis of thin diagonal lines, eight diamonds a tile across, a small flower in each.
    const float a = Fract((u + v) * 8.0f) - 0.5f;
    const float b = Fract((u - v) * 8.0f) - 0.5f;
    const float diagPx = kSize / 8.0f / std::numbers::sqrt2_v<float>;
    const float trellis = std::max(Line((0.5f - std::fabs(a)) * diagPx, 0.8f, 0.6f),
                                   Line((0.5f - std::fabs(b)) * diagPx, 0.8f, 0.6f));
    const float fx = a * diagPx;
    const float fy = b * diagPx;
    const float petalAngle = std::atan2(fy, fx);
    const float petalRadius = 5.5f + 3.0f * std::cos(4.0f * petalAngle);
    const float petals = 1.0f - Smoothstep(petalRadius - 0.7f, petalRadius + 0.7f, std::hypot(fx, fy));
    const float heart = 1.0f - Smoothstep(1.2f, 2.2f, std::hypot(fx, fy));
    const float knot =
        1.0f - Smoothstep(1.2f, 2.4f, std::hypot(0.5f - std::fabs(a), 0.5f - std::fabs(b)) * diagPx);
    const float worn = 0.6f + 0.4f * Smoothstep(-0.4f, 0.4f, Fbm(u, v, 5, 5, 3, 701u));

    Color c = Mix(ground, line, trellis * 0.7f * worn);
    c = Mix(c, flower, std::max(petals * 0.55f, knot * 0.6f) * worn);
    c = Mix(c, ground * 0.8f, heart * 0.6f);
    c = c * PaperTone(u, v, 702u);
    c = RollSeam(c, u, v, kSize, 703u);

    // Old damp in the corners of the room, fainter than the maze's.
    const float field = Fbm(u, v, 3, 2, 5, 704u) + 0.15f * std::cos(kTau * v) - 0.1f;
    const Stain stain = StainAt(field, 0.22f);
    c = Mix(c, c * Hex(0xC8C0A8), stain.body * 0.3f);
    c = Mix(c, Hex(0x2E2E26), stain.tide * 0.18f);
    return Saturate(c, 0.85f);
}

Color BedDoor(float u, float v) {
    // The whole door: u across its width, v from its top to its foot, the texture twice as tall as wide.
    constexpr float kWidthPx = 512.0f;
    constexpr float kHeightPx = 1024.0f;
    const float x = u * kWidthPx;
    const float y = v * kHeightPx;

    // Four panels: two tall above the lock rail, two short below, framed by stiles and rails.
    struct Panel {
        float x0, y0, x1, y1;
    };
    constexpr std::array<Panel, 4> kPanels{{{72.0f, 88.0f, 226.0f, 520.0f},
                                            {286.0f, 88.0f, 440.0f, 520.0f},
                                            {72.0f, 610.0f, 226.0f, 920.0f},
                                            {286.0f, 610.0f, 440.0f, 920.0f}}};
    constexpr float kBevelPx = 22.0f;

    float inset = -1.0f;  // pixels inside a panel's edge; negative on the frame
    float nx = 0.0f;      // bevel slope direction, for lighting
    float ny = 0.0f;
    for (const Panel& p : kPanels) {
        const float dl = x - p.x0;
        const float dr = p.x1 - x;
        const float dt = y - p.y0;
        const float db = p.y1 - y;
        const float d = std::min({dl, dr, dt, db});
        if (d < 0.0f) {
            continue;
        }
        inset = d;
        nx = d == dl ? -1.0f : (d == dr ? 1.0f : 0.0f);
        ny = nx != 0.0f ? 0.0f : (d == dt ? -1.0f : 1.0f);
    }

    // Grain runs along each part: vertical in stiles, muntin and panels, horizontal in rails.
    const bool rail = inset < 0.0f && x > 72.0f && x < 440.0f && !(x > 226.0f && x < 286.0f);
    const float across = rail ? v * 2.0f : u;
    const float along = rail ? u * 0.5f : v * 0.5f;
    const uint32_t piece = rail ? 801u : (inset >= 0.0f ? 802u : 803u);
    const float figure = WoodFigure(across, along, 18, 0.3f, piece);
    Color c = Mix(Hex(0x7A5634), Hex(0x3E2816), figure);
    c = c * (1.0f + 0.05f * Fbm(u, v * 2.0f, 3, 6, 3, 804u));

    // Light from the upper left: the bevels facing it glow, the others fall into shadow.
    if (inset >= 0.0f && inset < kBevelPx) {
        const float lit = -0.7f * nx - 0.7f * ny;
        c = c * (1.0f + 0.22f * lit);
    }
    const float groove = inset >= 0.0f ? Line(inset - 1.5f, 1.5f, 1.0f) : 0.0f;
    const float fieldEdge = inset >= 0.0f ? Line(inset - kBevelPx, 0.8f, 0.8f) : 0.0f;
    c = c * (1.0f - 0.45f * groove - 0.12f * fieldEdge);

    // Joints where rails meet stiles, and the worn varnish of hands around the handle.
    const bool stileEdge = (std::fabs(x - 72.0f) < 1.0f || std::fabs(x - 440.0f) < 1.0f) && inset < 0.0f &&
                           ((y < 88.0f) || (y > 520.0f && y < 610.0f) || y > 920.0f);
    c = c * (stileEdge ? 0.7f : 1.0f);
    const float handle =
        std::exp(-std::pow((x - 470.0f) / 40.0f, 2.0f) - std::pow((y - 560.0f) / 90.0f, 2.0f));
    c = Mix(c, c * Hex(0x9A8670), handle * 0.35f);
    const float kicks = Smoothstep(0.88f, 1.0f, v) * (0.6f + 0.4f * Fbm(u, v, 8, 4, 3, 806u));
    c = Mix(c, c * Hex(0x6A5E50), kicks * 0.5f);
    const float edge = std::min({x, kWidthPx - x, y, kHeightPx - y});
    c = c * (0.8f + 0.2f * Smoothstep(0.0f, 5.0f, edge));
    const float scratches = Marks(u, v, 20, 805u, 0.35f, 0.3f, 1.5f, 0.02f);
    c = Mix(c, c * 1.4f, scratches * 0.25f);
    return Saturate(c, 0.8f);
}

Color BedSheet(float u, float v) {
    // Plain weave: threads 4 pixels wide, warp and weft taking turns on top.
    constexpr int kThreads = 128;
    const float tx = u * kThreads;
    const float ty = v * kThreads;
    const int cellX = static_cast<int>(std::floor(tx));
    const int cellY = static_cast<int>(std::floor(ty));
    const bool warpOnTop = ((cellX + cellY) & 1) == 0;
    const float across = warpOnTop ? Fract(tx) : Fract(ty);
    const float thread = 0.90f + 0.10f * std::sin(across * std::numbers::pi_v<float>);
    const float slub = 0.05f * (warpOnTop ? Hash01(Wrap(cellX, kThreads), 0, 901u)
                                          : Hash01(0, Wrap(cellY, kThreads), 902u)) -
                       0.025f;

    // Faded pale blue with broad and pin stripes, a washed-out cotton.
    const float stripe = Fract(u * 8.0f);
    const float band = Line((stripe - 0.5f) * 64.0f, 10.0f, 1.5f);
    const float pins =
        Line((stripe - 0.18f) * 64.0f, 0.7f, 0.6f) + Line((stripe - 0.82f) * 64.0f, 0.7f, 0.6f);
    Color c = Mix(Hex(0xB7BDBF), Hex(0x8E9CA8), band * 0.65f);
    c = Mix(c, Hex(0x7D8B99), Clamp01(pins) * 0.5f);

    // Soft creases from being slept in: a rumpled height field lit from the upper left.
    const auto rumple = [](float x, float y) {
        return Fbm(x, y, 3, 2, 4, 903u) + 0.6f * std::fabs(Fbm(x, y, 2, 4, 3, 904u));
    };
    constexpr float kStep = 1.0f / 512.0f;
    const float slopeU = (rumple(u + kStep, v) - rumple(u - kStep, v)) / (2.0f * kStep);
    const float slopeV = (rumple(u, v + kStep) - rumple(u, v - kStep)) / (2.0f * kStep);
    const float folds = std::clamp(-0.009f * (slopeU + slopeV), -0.2f, 0.2f);
    const float lint = Smoothstep(0.985f, 1.0f, PixelNoise(u, v, 512, 512, 906u)) * 0.12f;
    c = c * (thread + slub + folds + lint);
    return Saturate(c, 0.8f);
}

Color BedWood(float u, float v) {
    // Walnut-like furniture wood, grain along v, one continuous board.
    const float figure = WoodFigure(u, v, 20, 0.2f, 1001u);
    Color c = Mix(Hex(0x6E4A2E), Hex(0x36220F), figure);
    c = c * (1.0f + 0.06f * Fbm(u, v, 2, 4, 3, 1002u));
    const float scratches = Marks(u, v, 16, 1003u, 0.3f, 0.8f, 1.2f, 0.02f);
    c = Mix(c, c * 1.35f, scratches * 0.25f);
    return Saturate(c, 0.8f);
}

Color BedWindowNight(float u, float v) {
    // Night sky seen through the window: v = 0 at the top, the horizon glow rising from below.
    Color sky = Mix(Hex(0x070C18), Hex(0x1A2638), std::pow(v, 1.6f));
    // Faint moonlit clouds drifting across, lit a little on their lower edges by the town.
    const float warp = 0.08f * Fbm(u, v, 3, 2, 3, 1101u);
    const float density = Fbm(u + warp, v, 2, 5, 6, 1102u) + 0.08f * v;
    const float cloud = Smoothstep(0.0f, 0.35f, density);
    const Color cloudColor = Mix(Hex(0x2A3448), Hex(0x3A3E48), v);
    sky = Mix(sky, cloudColor, cloud * 0.6f);
    // A few dim stars where the sky is clear.
    const CellHit star = Worley(u, v, 48, 1103u);
    const float twinkle = static_cast<float>((star.id >> 8) & 255u) / 255.0f;
    const float stars = ((star.id & 255u) < 40u ? 1.0f : 0.0f) * (1.0f - Smoothstep(0.02f, 0.06f, star.f1)) *
                        (1.0f - cloud) * (1.0f - v);
    sky = sky + Hex(0x8890A0) * (stars * (0.3f + 0.5f * twinkle));
    // Dither so the dark gradient does not band in 8 bits.
    return sky + Grey((PixelNoise(u, v, 512, 512, 1104u) - 0.5f) / 255.0f);
}

Color Grain(float u, float v) {
    // Film grain: mean grey, roughly Gaussian, slightly clumped so it reads as grain, not pixels.
    float sum = 0.0f;
    for (uint32_t i = 0; i < 4; ++i) {
        sum += PixelNoise(u, v, 256, 256, 1201u + i);
    }
    const float fine = (sum - 2.0f) * 0.5f;
    const float clump = 0.5f * Fbm(u, v, 128, 128, 1, 1205u);
    return Grey(Clamp01(0.5f + 0.45f * fine + 0.25f * clump));
}

Color ExitConcrete(float u, float v) {
    // Cast concrete of a service corridor: cold grey, cloudy, pocked with air holes, two formwork
    // joints a tile, and rust-brown streaks running down from them.
    Color c =
        Hex(0x6E7276) * (1.0f + 0.35f * Fbm(u, v, 4, 4, 5, 1301u) + 0.12f * Fbm(u, v, 32, 32, 2, 1302u));
    c = c * (1.0f + 0.08f * (PixelNoise(u, v, 512, 512, 1303u) - 0.5f));
    const CellHit pore = Worley(u, v, 90, 1304u);
    const float pores = ((pore.id & 255u) < 70u ? 1.0f : 0.0f) * (1.0f - Smoothstep(0.05f, 0.14f, pore.f1));
    c = Mix(c, c * 0.45f, pores * 0.8f);
    const float joint =
        std::max(Line(WrapDistance(v, 0.0f), 0.0025f, 0.002f), Line(WrapDistance(v, 0.5f), 0.0025f, 0.002f));
    c = Mix(c, c * 0.55f, joint * 0.7f);
    // Streaks hang below each joint and fade as they run down (v grows downwards).
    const float below = std::min(Fract(v * 2.0f), 1.0f);
    const float streaks = Smoothstep(0.1f, 0.4f, Fbm(u, 0.0f, 24, 1, 3, 1305u)) * (1.0f - below);
    c = Mix(c, c * Hex(0x8A6A4E), streaks * 0.6f);
    const float damp = Smoothstep(0.1f, 0.35f, Fbm(u, v, 2, 2, 4, 1306u, 0.45f));
    c = Mix(c, c * 0.7f, damp * 0.5f);
    return Saturate(c, 0.6f);
}

Color ExitRain(float u, float v) {
    // Falling rain for an additive sheet: black, with thin bright streaks of varied length and
    // brightness in 48 columns; drawn additive, the black adds nothing.
    constexpr int kColumns = 48;
    const float x = u * static_cast<float>(kColumns);
    const int column = static_cast<int>(std::floor(x));
    float light = 0.0f;
    for (uint32_t drop = 0; drop < 3; ++drop) {
        const float offset = 0.5f + 0.6f * (Hash01(column, static_cast<int32_t>(drop), 1401u) - 0.5f);
        const float head = Hash01(column, static_cast<int32_t>(drop), 1402u);
        const float length = 0.04f + 0.1f * Hash01(column, static_cast<int32_t>(drop), 1403u);
        const float along = Fract(head - v);  // 0 at the head, growing up the streak
        const float streak = (1.0f - Smoothstep(0.0f, length, along)) *
                             Line(x - static_cast<float>(column) - offset, 0.04f, 0.05f);
        light += streak * (0.35f + 0.65f * Hash01(column, static_cast<int32_t>(drop), 1404u));
    }
    return Grey(Clamp01(light)) * Hex(0xC8D6E8);
}

Color BedMirrorGrime(float u, float v) {
    // The glass of an old mirror, multiplied over what it reflects: white where the silvering holds,
    // a faint cold-green cast, milky haze, clusters of brown foxing and dull smears across it.
    Color c = Hex(0xE4ECE6);
    const float haze = Smoothstep(0.0f, 0.5f, Fbm(u, v, 3, 3, 5, 1501u, 0.55f));
    c = Mix(c, Hex(0xB9BCB2), haze * 0.45f);
    // Foxing: small dark spots where the silver has corroded, gathered in a few patches.
    const CellHit spot = Worley(u, v, 40, 1502u);
    const float patches = Smoothstep(0.05f, 0.4f, Fbm(u, v, 4, 4, 3, 1503u));
    const float size = 0.12f + 0.25f * static_cast<float>(spot.id & 255u) / 255.0f;
    const float fox = (1.0f - Smoothstep(size * 0.5f, size, spot.f1)) * patches;
    c = Mix(c, Hex(0x4A3A28), fox * 0.75f);
    // Wiped-over smears: long soft marks running mostly one way.
    const float smear = Marks(u, v, 6, 1504u, 0.5f, 0.5f, 0.6f, 0.12f);
    c = Mix(c, c * 0.78f, smear * 0.6f);
    // The silvering is worn most near the lower edge, where hands and damp reached it.
    const float lower = 1.0f - Smoothstep(0.0f, 0.3f, 1.0f - v);
    c = Mix(c, c * Hex(0x6E6658), lower * (0.35f + 0.4f * Fbm(u, v, 8, 2, 3, 1505u)));
    return c;
}

// ---------------------------------------------------------------------------------------------
// Images and PNG output.

struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;  // 1 grey or 3 RGB
    std::vector<uint8_t> pixels;
};

using Shader = std::function<Color(float u, float v)>;

uint8_t ToByte(float x) {
    return static_cast<uint8_t>(std::lround(Clamp01(x) * 255.0f));
}

// Evaluates the shader on a samples by samples grid inside each pixel and averages.
Image Render(int width, int height, int channels, int samples, const Shader& shader) {
    Image image{width, height, channels,
                std::vector<uint8_t>(static_cast<size_t>(width * height * channels))};
    const float inv = 1.0f / static_cast<float>(samples * samples);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color sum;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const float u = (static_cast<float>(x) +
                                     (static_cast<float>(sx) + 0.5f) / static_cast<float>(samples)) /
                                    static_cast<float>(width);
                    const float v = (static_cast<float>(y) +
                                     (static_cast<float>(sy) + 0.5f) / static_cast<float>(samples)) /
                                    static_cast<float>(height);
                    sum = sum + shader(u, v);
                }
            }
            sum = sum * inv;
            uint8_t* out = &image.pixels[static_cast<size_t>((y * width + x) * channels)];
            if (channels == 1) {
                out[0] = ToByte(sum.r);
            } else {
                out[0] = ToByte(sum.r);
                out[1] = ToByte(sum.g);
                out[2] = ToByte(sum.b);
            }
        }
    }
    return image;
}

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void AppendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    AppendBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeStart, static_cast<uInt>(out.size() - typeStart));
    AppendBigEndian(out, static_cast<uint32_t>(crc));
}

uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// Filters each row with whichever PNG filter leaves the smallest residuals, then deflates.
std::vector<uint8_t> EncodePng(const Image& image) {
    const size_t stride = static_cast<size_t>(image.width * image.channels);
    const size_t bpp = static_cast<size_t>(image.channels);
    const std::vector<uint8_t> zeroRow(stride, 0);
    std::vector<uint8_t> filtered;
    filtered.reserve((stride + 1) * static_cast<size_t>(image.height));
    std::vector<uint8_t> candidate(stride);
    std::vector<uint8_t> best(stride);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = &image.pixels[static_cast<size_t>(y) * stride];
        const uint8_t* up = y > 0 ? row - stride : zeroRow.data();
        uint64_t bestCost = UINT64_MAX;
        uint8_t bestFilter = 0;
        for (uint8_t filter = 0; filter < 5; ++filter) {
            uint64_t cost = 0;
            for (size_t i = 0; i < stride; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int above = up[i];
                const int corner = i >= bpp ? up[i - bpp] : 0;
                int predicted = 0;
                switch (filter) {
                    case 1:
                        predicted = left;
                        break;
                    case 2:
                        predicted = above;
                        break;
                    case 3:
                        predicted = (left + above) / 2;
                        break;
                    case 4:
                        predicted = Paeth(left, above, corner);
                        break;
                    default:
                        break;
                }
                candidate[i] = static_cast<uint8_t>(row[i] - predicted);
                cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(candidate[i])));
            }
            if (cost < bestCost) {
                bestCost = cost;
                bestFilter = filter;
                best.swap(candidate);
            }
        }
        filtered.push_back(bestFilter);
        filtered.insert(filtered.end(), best.begin(), best.end());
    }

    uLongf compressedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<uint8_t> compressed(compressedSize);
    if (compress2(compressed.data(), &compressedSize, filtered.data(), static_cast<uLong>(filtered.size()),
                  9) != Z_OK) {
        throw std::runtime_error("zlib could not compress the image");
    }
    compressed.resize(compressedSize);

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    AppendBigEndian(header, static_cast<uint32_t>(image.width));
    AppendBigEndian(header, static_cast<uint32_t>(image.height));
    header.push_back(8);                            // bits per channel
    header.push_back(image.channels == 1 ? 0 : 2);  // grey or RGB
    header.insert(header.end(), {0, 0, 0});         // deflate, standard filters, no interlace
    AppendChunk(png, "IHDR", header);
    // sRGB chunk: the colour textures are authored in sRGB, perceptual intent.
    if (image.channels == 3) {
        AppendChunk(png, "sRGB", {0});
    }
    AppendChunk(png, "IDAT", compressed);
    AppendChunk(png, "IEND", {});
    return png;
}

// Writes beside the target and renames, so an interrupted run never leaves a truncated texture.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, path);
}

struct TextureRecipe {
    const char* file;
    int width;
    int height;
    int channels;
    int samples;  // supersampling per axis, for patterns with hard edges
    Shader shader;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT_DIR\n  writes the game's textures as PNG files into OUTPUT_DIR\n",
                     argc > 0 ? argv[0] : "gen_textures");
        return 2;
    }
    const std::filesystem::path outputDir = argv[1];
    const std::vector<TextureRecipe> textures = {
        {"maze_wallpaper.png", 512, 512, 3, 3, MazeWallpaper},
        {"maze_carpet.png", 512, 512, 3, 1, MazeCarpet},
        {"maze_ceiling.png", 512, 512, 3, 2, MazeCeiling},
        {"maze_lightpanel.png", 256, 256, 3, 2, MazeLightPanel},
        {"maze_trim.png", 256, 256, 3, 2, MazeTrim},
        {"bed_floor.png", 512, 512, 3, 2, BedFloor},
        {"bed_wall.png", 512, 512, 3, 3, BedWall},
        {"bed_door.png", 512, 1024, 3, 2, BedDoor},
        {"bed_sheet.png", 512, 512, 3, 2, BedSheet},
        {"bed_wood.png", 512, 512, 3, 1, BedWood},
        {"bed_window_night.png", 512, 512, 3, 1, BedWindowNight},
        {"grain.png", 256, 256, 1, 1, Grain},
        {"exit_concrete.png", 512, 512, 3, 1, ExitConcrete},
        {"exit_rain.png", 256, 512, 3, 2, ExitRain},
        {"bed_mirror_grime.png", 256, 256, 3, 2, BedMirrorGrime},
    };
    try {
        std::filesystem::create_directories(outputDir);
        size_t total = 0;
        for (const TextureRecipe& texture : textures) {
            const std::vector<uint8_t> png = EncodePng(
                Render(texture.width, texture.height, texture.channels, texture.samples, texture.shader));
            WriteFile(outputDir / texture.file, png);
            total += png.size();
            std::printf("%-24s %4dx%-4d %7zu bytes\n", texture.file, texture.width, texture.height,
                        png.size());
        }
        std::printf("%-24s %17zu bytes\n", "total", total);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_textures: %s\n", e.what());
        return 1;
    }
    return 0;
}
