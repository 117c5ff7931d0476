// The frame lengths of the last few seconds, for the developer overlay's graph.
#pragma once

#include <cstddef>
#include <deque>

namespace nc {

class FrameTimeGraph {
public:
    explicit FrameTimeGraph(double spanSeconds = 5.0) : span_(spanSeconds) {}
    // Adds a frame's length and forgets the frames older than the span.
    void Add(double seconds);
    void Clear();
    const std::deque<double>& Frames() const { return frames_; }  // oldest first, in seconds
    double Longest() const;

private:
    double span_;
    double total_ = 0.0;
    std::deque<double> frames_;
};

}  // namespace nc
