// The developer overlay: frame figures and a frame time graph, the running sequences, the
// colliders, triggers and navigation mesh, and the panels the game fills (OverlayPanel.h), over
// everything on screen. Off by default; F3 toggles it. While it is off it costs one key query a frame.
#pragma once

#include "engine/core/Engine.h"
#include "engine/debug/FrameTimeGraph.h"
#include "engine/debug/OverlayPanel.h"

#include <memory>
#include <string>
#include <vector>

namespace nc {

class Painter2D;
class PhysicsDebugView;
namespace ui {
class Font;
}

class DeveloperOverlay : public EngineModule {
public:
    // The colliders view (optional) is shown and hidden with the overlay.
    explicit DeveloperOverlay(PhysicsDebugView* colliders = nullptr);
    ~DeveloperOverlay() override;

    // Add it after the interface and the ad service, so that it paints over both.
    void Attach(Engine& engine) override;
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    // What the overlay shows this frame, without drawing it: text lines and world paths.
    struct Content {
        std::vector<std::string> lines;
        std::vector<OverlayPanel::Path> paths;
    };
    Content Collect(Engine& engine) const;
    const FrameTimeGraph& Graph() const { return graph_; }

private:
    void Update(Engine& engine);
    void Paint(Painter2D& painter, const std::filesystem::path& contentRoot);
    void PaintGraph(Painter2D& painter, float x, float y) const;

    PhysicsDebugView* colliders_ = nullptr;
    bool visible_ = false;
    FrameTimeGraph graph_;
    Content content_;
    std::shared_ptr<ui::Font> font_;  // loaded when first shown
    bool fontTried_ = false;
};

}  // namespace nc
