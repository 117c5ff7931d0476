// The developer overlay: collected in the render stage, painted last in the interface stage.
#include "engine/debug/DeveloperOverlay.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/debug/PhysicsDebugView.h"
#include "engine/debug/ProcessMemory.h"
#include "engine/input/Input.h"
#include "engine/render/DebugLines.h"
#include "engine/render/Painter2D.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace nc {
namespace {

// Shows frame times, memory, draw counts, component panels and running sequences over the game,
// switched by a key. The render-stage callback reads the key, records the frame's length, rebuilds
// the text and paths from the active scene, and hands the paths to the renderer's line list. The
// interface-stage callback then paints the graph and text from what that update left in graph_ and
// content_. While hidden, only the key is polled and both stay empty.
constexpr Key kToggleKey = Key::F3;
constexpr int kTextPixels = 14;
constexpr float kLineHeight = 18.0f;
constexpr float kMargin = 8.0f;
constexpr float kPanelWidth = 520.0f;
constexpr float kGraphWidth = 300.0f, kGraphHeight = 60.0f;
constexpr double kGraphFullScale = 1.0 / 20.0;  // a 50 ms frame fills the graph's height
constexpr Color kBackground{0.0f, 0.0f, 0.0f, 0.65f};
constexpr Color kText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kFast{0.2f, 0.9f, 0.3f, 1.0f};
constexpr Color kSlow{1.0f, 0.8f, 0.1f, 1.0f};
constexpr Color kStall{1.0f, 0.15f, 0.1f, 1.0f};
constexpr Color kGridLine{1.0f, 1.0f, 1.0f, 0.35f};
constexpr double kMiB = 1024.0 * 1024.0;

// Text is cut at 159 characters plus the terminator. The arguments must match the printf
// conversions exactly, which is why callers cast to long long for %lld.
std::string Format(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string Describe(const Component& c) {
    return c.Owner().Path() + ": " + c.GetType().name;
}

// The frame line is left out while the graph is empty; Update adds the current frame before
// collecting, so it is counted here.
void AddFigures(Engine& engine, const FrameTimeGraph& graph, std::vector<std::string>& lines) {
    if (!graph.Frames().empty())
        lines.push_back(Format("frame %.1f ms, longest %.1f ms in the last %zu frames",
                               graph.Frames().back() * 1000.0, graph.Longest() * 1000.0,
                               graph.Frames().size()));
    const std::optional<std::size_t> resident = ResidentBytes();
    const std::string memory =
        resident ? Format("memory %.0f MiB resident", *resident / kMiB) : "memory unknown";
    if (const Renderer* renderer = engine.Context().Find<Renderer>()) {
        const RenderStats stats = renderer->Stats();
        lines.push_back(Format("draw calls %lld, triangles %lld", static_cast<long long>(stats.lastDrawCalls),
                               static_cast<long long>(stats.lastTriangles)));
        lines.push_back(memory + Format(", textures %.1f MiB", stats.textureBytes / kMiB));
    } else {
        lines.push_back(memory);
    }
}

// Owners grouped by component type, so a maze of flickering lights takes one line: a type with one
// owner names it, a type with several counts them.
void AddSequences(Scene& scene, std::vector<std::string>& lines) {
    struct Group {
        const Component* first = nullptr;
        std::size_t owners = 0, sequences = 0;
    };
    // Sorted by type name, so the lines keep their order from one frame to the next.
    std::map<std::string, Group> byType;
    std::size_t running = 0;
    for (const Component* c : scene.SequenceOwners()) {
        Group& g = byType[c->GetType().name];
        // Kept for the single-owner line, which names the object; a larger group prints only its
        // type and counts.
        if (!g.first) g.first = c;
        ++g.owners;
        g.sequences += c->RunningSequences();
        running += c->RunningSequences();
    }
    // The total comes first. Two owners of one type running one and three sequences give
    // "sequences 4", then "x4 in 2 components" after the type's name.
    lines.push_back(Format("sequences %zu", running));
    for (const auto& [type, g] : byType)
        lines.push_back(g.owners == 1
                            ? "  " + Describe(*g.first) + Format(" x%zu", g.sequences)
                            : Format("  %s x%zu in %zu components", type.c_str(), g.sequences, g.owners));
}

void AddPanels(Scene& scene, DeveloperOverlay::Content& content) {
    for (OverlayPanelListener* listener : scene.Active<OverlayPanelListener>()) {
        // A listener need not be a component; one that isn't gets the plain title "panel".
        const auto* component = dynamic_cast<const Component*>(listener);
        OverlayPanel panel(component ? Describe(*component) : "panel");
        listener->OnOverlayPanel(panel);
        content.lines.push_back(panel.Title());
        for (const std::string& line : panel.Lines()) content.lines.push_back("  " + line);
        content.paths.insert(content.paths.end(), panel.Paths().begin(), panel.Paths().end());
    }
}

// Wrapping is off so that each string keeps to one row, matching the fixed step by which Paint
// moves down.
void DrawText(Painter2D& painter, ui::Font& font, const std::string& text, float x, float y) {
    ui::TextStyle style;
    style.pixelSize = kTextPixels;
    style.wrap = false;
    const ui::TextLayout layout = ui::LayOutText(font, text, {kPanelWidth, kLineHeight}, style);
    for (const ui::PlacedGlyph& g : layout.glyphs) {
        const ui::GlyphSlot& slot = font.Glyph(g.glyph, layout.pixelSize);
        // A glyph without a page has nothing to draw. Skipping it shifts no other glyph, since the
        // layout has already placed them all.
        if (slot.page)
            painter.DrawQuad(x + g.pen.x + slot.offset.x, y + g.pen.y + slot.offset.y, slot.size.x,
                             slot.size.y, slot.page, kText, slot.uv);
    }
}

}  // namespace

DeveloperOverlay::DeveloperOverlay(PhysicsDebugView* colliders) : colliders_(colliders) {}
DeveloperOverlay::~DeveloperOverlay() = default;

// Both callbacks keep this and the engine by reference, so the two must outlive the schedule.
// Visibility is tested again in the interface stage, so a toggle made in the render stage shows in
// the same frame.
void DeveloperOverlay::Attach(Engine& engine) {
    engine.Schedule(Stage::Render, [this, &engine] { Update(engine); });
    engine.Schedule(Stage::Interface, [this, &engine] {
        Renderer* renderer = engine.Context().Find<Renderer>();
        if (visible_ && renderer)
            renderer->PaintOnTop([&](Painter2D& painter) { Paint(painter, engine.ContentRoot()); });
    });
}

// Collider drawing follows the overlay when a view was given. Hiding drops the graph and content,
// so the next showing starts afresh instead of joining old frames to new ones.
void DeveloperOverlay::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (colliders_) colliders_->SetVisible(visible);
    if (!visible) {
        graph_.Clear();
        content_ = {};
    }
    Log::Info(visible ? "developer overlay on" : "developer overlay off");
}

DeveloperOverlay::Content DeveloperOverlay::Collect(Engine& engine) const {
    Content content;
    AddFigures(engine, graph_, content.lines);
    // Without an active scene the content is the figures alone.
    if (Scene* scene = engine.ActiveScene()) {
        AddPanels(*scene, content);
        AddSequences(*scene, content.lines);
    }
    return content;
}

void DeveloperOverlay::Update(Engine& engine) {
    const EngineContext& context = engine.Context();
    // Polled before the visibility test, or a hidden overlay could never be switched on. The frame
    // that switches it on goes on to collect, so its paint already has content.
    if (const Input* input = context.Find<Input>(); input && input->GetKeyDown(kToggleKey))
        SetVisible(!visible_);
    if (!visible_) return;
    graph_.Add(context.time.deltaTime);
    content_ = Collect(engine);
    if (Renderer* renderer = context.Find<Renderer>())
        for (const OverlayPanel::Path& path : content_.paths)
            for (std::size_t i = 1; i < path.points.size(); ++i)
                renderer->Lines().Add(path.points[i - 1], path.points[i], path.color);
}

void DeveloperOverlay::Paint(Painter2D& painter, const std::filesystem::path& contentRoot) {
    if (!fontTried_) {
        // Set before the attempt, so a font that fails to load is not tried again every frame.
        fontTried_ = true;
        font_ = ui::Font::Default(contentRoot);  // a missing font is logged there; the graph still shows
    }
    // Ten lines give 16 + 60 + 8 + 180 = 264. The panel then spans 8 to 272 and the text 84 to
    // 264, leaving one margin below.
    const float height = 2 * kMargin + kGraphHeight + kMargin + kLineHeight * content_.lines.size();
    painter.DrawQuad(kMargin, kMargin, kPanelWidth, height, nullptr, kBackground);
    PaintGraph(painter, 2 * kMargin, 2 * kMargin);
    if (!font_) return;
    float y = 3 * kMargin + kGraphHeight;
    for (const std::string& line : content_.lines) {
        DrawText(painter, *font_, line, 2 * kMargin, y);
        y += kLineHeight;
    }
}

void DeveloperOverlay::PaintGraph(Painter2D& painter, float x, float y) const {
    const auto& frames = graph_.Frames();
    if (frames.empty()) return;
    // The bars share the full width: 100 frames are 3 wide each. Past 300 frames the share drops
    // below 1, and the drawn width is held at 1 so that bars overlap rather than vanish.
    const float bar = kGraphWidth / static_cast<float>(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double seconds = frames[i];
        // A 25 ms frame is 30 high; anything from 50 ms up is capped at 60, so a long stall can't
        // leave the graph.
        const float h = kGraphHeight * static_cast<float>(std::min(seconds / kGraphFullScale, 1.0));
        // The limits, about 18.2 and 35.7 ms, sit a little above the 60 and 30 per second marks,
        // so small jitter doesn't change the colour. A 20 ms frame is kSlow, a 40 ms one kStall.
        const Color color = seconds <= 1.0 / 55.0 ? kFast : seconds <= 1.0 / 28.0 ? kSlow : kStall;
        painter.DrawQuad(x + bar * i, y + kGraphHeight - h, std::max(bar, 1.0f), h, nullptr, color);
    }
    for (double mark : {1.0 / 60.0, 1.0 / 30.0}) {
        // Measured down from the top: 1/60 s is a third of full scale, so its line lies 40 below
        // the top, and the one for 1/30 s lies 20 below.
        const float line = y + kGraphHeight * static_cast<float>(1.0 - mark / kGraphFullScale);
        painter.DrawQuad(x, line, kGraphWidth, 1.0f, nullptr, kGridLine);
    }
}

}  // namespace nc
