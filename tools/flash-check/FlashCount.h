// Counts flashes in a run of frames: a flash is a pair of opposing changes of relative luminance of
// at least a tenth, each over at least a quarter of the screen, where the darker state is under 0.8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nc::flash {

constexpr float kChange = 0.1f;       // the least change of relative luminance that counts
constexpr float kArea = 0.25f;        // the least share of the screen that must change together
constexpr float kDarkerBelow = 0.8f;  // a change counts only where its darker state is under this
constexpr double kLimit = 3.0;        // the most flashes allowed in any one second

// The relative luminance of an 8-bit sRGB colour, 0 (black) to 1 (white).
float RelativeLuminance(std::uint8_t r, std::uint8_t g, std::uint8_t b);

class FlashCounter {
public:
    // The next frame's relative luminance, pixel by pixel (every frame the same size).
    void Add(double time, const std::vector<float>& luminance);
    // The times of the changes found, each opposite to the one before it.
    const std::vector<double>& Changes() const { return changes_; }
    // The most flashes (half the changes) that start in any one second, and when that second begins.
    double MostFlashesInASecond(double* from = nullptr) const;
    // The largest share of the screen that moved a tenth or more either way against the state a
    // change is measured from: how near the stretch came to a change, whether it made one or not.
    float LargestShare() const { return largestShare_; }

private:
    // Since the last change the screen has only kept going its way: each pixel's furthest state
    // that way is what the next, opposite change is measured from.
    std::vector<float> extreme_;
    int direction_ = 0;  // of the last change: +1 brighter, -1 darker, 0 none yet
    std::vector<double> changes_;
    float largestShare_ = 0.0f;
};

}  // namespace nc::flash
