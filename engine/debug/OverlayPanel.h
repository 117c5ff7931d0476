// The hook through which a game shows its own state in the developer overlay: a component that
// implements OverlayPanelListener fills a panel of text lines and world paths each frame the
// overlay is shown (and is never asked while it is hidden).
#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace nc {

class OverlayPanel {
public:
    struct Path {
        std::vector<Vec3> points;
        Color color;
    };

    explicit OverlayPanel(std::string title) : title_(std::move(title)) {}
    void AddLine(std::string text) { lines_.push_back(std::move(text)); }
    // A polyline in the world, drawn over the image like the collider lines.
    void AddPath(std::vector<Vec3> points, Color color) { paths_.push_back({std::move(points), color}); }

    const std::string& Title() const { return title_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    const std::vector<Path>& Paths() const { return paths_; }

private:
    std::string title_;
    std::vector<std::string> lines_;
    std::vector<Path> paths_;
};

class OverlayPanelListener {
public:
    virtual ~OverlayPanelListener() = default;
    virtual void OnOverlayPanel(OverlayPanel& panel) = 0;
};

}  // namespace nc
