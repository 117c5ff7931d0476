// The overlay's frame time history.
#include "engine/debug/FrameTimeGraph.h"

#include <algorithm>

namespace nc {

void FrameTimeGraph::Add(double seconds) {
    frames_.push_back(seconds);
    total_ += seconds;
    // The newest frame always stays, even one longer than the span.
    while (frames_.size() > 1 && total_ - frames_.front() >= span_) {
        total_ -= frames_.front();
        frames_.pop_front();
    }
}

void FrameTimeGraph::Clear() {
    frames_.clear();
    total_ = 0.0;
}

double FrameTimeGraph::Longest() const {
    return frames_.empty() ? 0.0 : *std::max_element(frames_.begin(), frames_.end());
}

}  // namespace nc
