// The developer overlay without a screen: the frame time history, what it lists (figures,
// running sequences, the game's panels), and that it asks the game nothing while hidden.
#include "engine/debug/DeveloperOverlay.h"
#include "engine/core/Register.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInput.h"
#include "engine/setup/EngineBuilder.h"

#include "CoreFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace nc::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Checks the overlay's data rather than its drawing. The frame time history is tested alone; the
// other tests build a whole engine in OverlayGame, whose scene holds components with long waits
// and one with a panel. Frames start those components and deliver scripted key presses, after
// which a test reads Collect, the visible flag, the trace or the panel's own count of how often it
// was asked.
TEST(FrameTimeGraphTest, KeepsTheLastSpanOfFrames) {
    struct Case {
        std::vector<double> frames;
        std::vector<double> kept;
    };
    // With a span of 0.5 s, four frames of 0.2 lose one, since the remaining three still total
    // 0.6; dropping another would leave 0.4, too little to cover the span.
    const Case cases[] = {
        {{0.1, 0.1, 0.1}, {0.1, 0.1, 0.1}},
        {{0.2, 0.2, 0.2, 0.2}, {0.2, 0.2, 0.2}},  // the oldest goes once the newer ones cover the span
        {{0.1, 3.0}, {3.0}},                      // a stall longer than the span still shows
    };
    for (const Case& c : cases) {
        FrameTimeGraph graph(0.5);
        for (double f : c.frames) graph.Add(f);
        EXPECT_EQ(std::vector<double>(graph.Frames().begin(), graph.Frames().end()), c.kept);
    }
    // These frames total 0.07 s, so none is dropped, and the longest is neither the first nor the
    // last added.
    FrameTimeGraph graph(0.5);
    graph.Add(0.01);
    graph.Add(0.04);
    graph.Add(0.02);
    EXPECT_DOUBLE_EQ(graph.Longest(), 0.04);
}

class OverlayBusy : public Component {
    NC_COMPONENT_BODY(OverlayBusy)
public:
    void OnStart() override {
        // Two sequences on one component give the "x2" with a single owner. Their 60 s wait far
        // outlasts the tests, so they are still running when the overlay counts them.
        StartSequence(Wait());
        StartSequence(Wait());
    }
    Sequence Wait() { co_await WaitSeconds(60.0f); }
};
NC_COMPONENT(OverlayBusy)

class OverlayLamp : public Component {
    NC_COMPONENT_BODY(OverlayLamp)
public:
    // One sequence on each of two lamps gives the same count of two, but spread over two
    // components.
    void OnStart() override { StartSequence(Flicker()); }
    Sequence Flicker() { co_await WaitSeconds(60.0f); }
};
NC_COMPONENT(OverlayLamp)

class OverlayProbePanel : public Component, public OverlayPanelListener {
    NC_COMPONENT_BODY(OverlayProbePanel)
public:
    int asked = 0;
    void OnOverlayPanel(OverlayPanel& panel) override {
        ++asked;
        panel.AddLine("state hunting");
        panel.AddPath({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, Color{1, 0, 0, 1});
    }
};
NC_COMPONENT(OverlayProbePanel)

struct OverlayGame {
    explicit OverlayGame(const std::string& script) {
        engine.Context().trace.OpenStream(&trace);
        std::string error;
        input.AddDevice(ScriptedInput::Parse(script, "qa.jsonl", error));
        auto scene = std::make_unique<Scene>(engine.Context(), "maze", 3);
        scene->CreateObject("Door")->AddComponent<OverlayBusy>();
        scene->CreateObject("Lamp1")->AddComponent<OverlayLamp>();
        scene->CreateObject("Lamp2")->AddComponent<OverlayLamp>();
        panel = scene->CreateObject("Creature")->AddComponent<OverlayProbePanel>();
        engine.SetScene(std::move(scene));
    }
    // Declared before the engine, so it is destroyed after it and the engine's trace never writes
    // to a dead stream. The modules need the engine, and the references below need the modules, so
    // the order of these members matters.
    std::ostringstream trace;
    Engine engine{NC_TEST_TMP};
    std::unique_ptr<EngineModules> modules = EngineBuilder().Input().Overlay().Build(engine);
    InputModule& input = modules->Input();
    DeveloperOverlay& overlay = modules->Overlay();
    OverlayProbePanel* panel = nullptr;
};

TEST(DeveloperOverlayTest, ListsFiguresSequencesAndTheGamesPanels) {
    OverlayGame game("");
    game.overlay.SetVisible(true);
    // One frame is needed before collecting: it runs OnStart, which starts the four sequences, and
    // it supplies the 20 ms figure.
    game.engine.Frame(0.02);
    const DeveloperOverlay::Content content = game.overlay.Collect(game.engine);
    EXPECT_THAT(content.lines, Contains(HasSubstr("frame 20.0 ms")));
    EXPECT_THAT(content.lines, Contains(HasSubstr("memory ")));
    EXPECT_THAT(content.lines, Contains("sequences 4"));
    EXPECT_THAT(content.lines, Contains("  Door: OverlayBusy x2")) << "a type with one owner names it";
    EXPECT_THAT(content.lines, Contains("  OverlayLamp x2 in 2 components"))
        << "one with several counts them";
    EXPECT_THAT(content.lines, Contains("Creature: OverlayProbePanel"));
    EXPECT_THAT(content.lines, Contains("  state hunting"));
    ASSERT_EQ(content.paths.size(), 1u);
    EXPECT_EQ(content.paths[0].points.size(), 3u);
}

TEST(DeveloperOverlayTest, F3TogglesItAndHiddenItAsksTheGameNothing) {
    // The script holds one JSON event per line, so the line break inside the literal is part of
    // the format.
    OverlayGame game(R"({"t": 0.1, "key": "f3"}
{"t": 0.2, "key": "f3"})");
    std::string shown;  // one letter a frame: was the overlay up at its end
    int shownFrames = 0;
    for (int i = 0; i < 16; ++i) {
        game.engine.Frame(0.02);
        shown += game.overlay.Visible() ? 'x' : '.';
        shownFrames += game.overlay.Visible();
    }
    // Frame i ends at 0.02 * (i + 1) s, so the press at 0.1 s lands in frame 4 and the one at 0.2
    // s in frame 9. The overlay is up at the end of frames 4 to 8, which makes five.
    EXPECT_EQ(shown.find_first_not_of('.'), 4u) << shown << ": off by default, on from the press at 0.1 s";
    EXPECT_EQ(shownFrames, 5) << shown;
    // Equality covers both edges: the frame that turns the overlay on already asks the panel, and
    // the one that turns it off no longer does.
    EXPECT_EQ(game.panel->asked, shownFrames) << "asked in each shown frame only";
    EXPECT_TRUE(game.overlay.Graph().Frames().empty()) << "the history starts afresh when shown again";
    EXPECT_THAT(game.trace.str(), HasSubstr("developer overlay on"));
    EXPECT_THAT(game.trace.str(), HasSubstr("developer overlay off"));
}

}  // namespace
}  // namespace nc::test
