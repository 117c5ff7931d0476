// The order of a frame, press latching seams, scene switches and what survives them.
#include "CoreFixtures.h"
#include "engine/core/Register.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nc::test {
namespace {

// Journals its stage work alongside the component hooks. It schedules the stages last to first, so
// the journal shows that the stage, not the order of scheduling, decides when work runs.
class JournalModule : public EngineModule {
public:
    // Held by reference: the journal belongs to the fixture and outlives the module, which is a
    // local of its test.
    explicit JournalModule(std::vector<std::string>& j) : journal(j) {}
    void Attach(Engine& engine) override {
        const std::pair<Stage, const char*> stages[] = {{Stage::EndOfFrame, "end-frame"},
                                                        {Stage::Present, "present"},
                                                        {Stage::Interface, "interface"},
                                                        {Stage::Render, "render"},
                                                        {Stage::Audio, "audio"},
                                                        {Stage::Animation, "animation"},
                                                        {Stage::PhysicsStepEnd, "after-step"},
                                                        {Stage::PhysicsStep, "step"},
                                                        {Stage::Input, "poll"}};
        // Each callback owns a copy of its name but only points at this module, so the module must
        // live for as long as frames run.
        for (const auto& [stage, name] : stages)
            engine.Schedule(stage, [this, what = std::string(name)] { journal.push_back(what); });
    }
    std::vector<std::string>& journal;
};

// A probe with a sequence that leaves an entry at each of its two resume points, so the journal
// shows where in a frame a sequence continues.
class SequenceProbe : public Probe {
    NC_COMPONENT_BODY(SequenceProbe)
public:
    void OnStart() override {
        // The base hook goes first, because it writes the start entry that the expected order
        // relies on.
        Probe::OnStart();
        StartSequence(Run());
    }
    Sequence Run() {
        // Never returns by itself: the sequence ends only when something outside stops it, which
        // the scene switch test depends on. Started in frame 1, it waits at once, so its first
        // "seq" comes in frame 2, followed by "eof" at the end of that same frame.
        for (;;) {
            co_await WaitFrame();
            Note("seq");
            co_await WaitEndOfFrame();
            Note("eof");
        }
    }
};
NC_COMPONENT(SequenceProbe, NC_BASE(Probe))

class FrameLoopTest : public ::testing::Test {
protected:
    // The probes write through a static pointer to this test's journal. TearDown must clear it, or
    // a later probe would write into a vector that is gone.
    void SetUp() override { Probe::journal = &journal; }
    void TearDown() override { Probe::journal = nullptr; }
    std::vector<std::string> journal;
};

TEST_F(FrameLoopTest, HooksRunInFrameOrder) {
    Engine engine(NC_TEST_TMP);
    JournalModule module(journal);
    engine.AddModule(module);
    auto scene = std::make_unique<Scene>(engine.Context(), "order", 0);
    scene->BeginLoad();  // as the loader does: OnCreate waits for the fields
    scene->CreateObject("A")->AddComponent<SequenceProbe>()->label = "a";
    engine.SetScene(std::move(scene));
    // Handing over the scene completes the load, so create and enable have run before any frame.
    // Start has not: it waits for the first frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:create", "a:enable"}));
    journal.clear();
    engine.Frame(0.02f);  // exactly one physics step
    engine.Frame(0.02f);
    // The sequence is missing here because it began in this frame's start hook and is still
    // waiting for the next frame.
    const std::vector<std::string> first = {"poll",      "a:start", "a:physics", "step",  "after-step",
                                            "a:tick",    "a:late",  "animation", "audio", "render",
                                            "interface", "present", "end-frame"};
    // Start does not come again. The sequence resumes after the tick and before the late hook, and
    // its end-of-frame half runs ahead of the work scheduled for the EndOfFrame stage.
    const std::vector<std::string> second = {"poll",      "a:physics", "step",      "after-step", "a:tick",
                                             "a:seq",     "a:late",    "animation", "audio",      "render",
                                             "interface", "present",   "a:eof",     "end-frame"};
    std::vector<std::string> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(journal, expected);
}

TEST_F(FrameLoopTest, PhysicsStepsFollowTheAccumulator) {
    Engine engine(NC_TEST_TMP);
    auto scene = std::make_unique<Scene>(engine.Context(), "steps", 0);
    scene->CreateObject("A")->AddComponent<Probe>()->label = "a";
    engine.SetScene(std::move(scene));
    // The rows share one engine, so the time left over by one feeds the next and their order
    // matters. With a step of 0.02: 0.01 gives none, another 0.01 makes one, 0.045 gives two and
    // leaves 0.005, a further 0.005 makes only 0.01, and 0.015 on top reaches 0.025, which is one
    // step with 0.005 left.
    const struct {
        float dt;
        int steps;
    } frames[] = {{0.01f, 0},
                  {0.01f, 1},
                  {0.045f, 2},
                  {0.005f, 0},
                  {0.015f, 1},
                  {0.0f, 0},
                  // The longest frame a run may ask for steps in full; a stalled one (a debugger,
                  // a machine gone to sleep) steps no more than a frame may, and drops the rest.
                  {1.0f, 50},
                  {1e30f, kMaxPhysicsStepsPerFrame},
                  {0.02f, 1}};
    for (const auto& f : frames) {
        journal.clear();
        engine.Frame(f.dt);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:physics"), f.steps) << "dt " << f.dt;
    }
}

TEST_F(FrameLoopTest, LaterActivationStartsNextFrameAndInactiveObjectsGetNoHooks) {
    Engine engine(NC_TEST_TMP);
    auto scene = std::make_unique<Scene>(engine.Context(), "late", 0);
    SceneObject* b = scene->CreateObject("B");
    // Switched off before the component is added, so that even the create hook is held back.
    b->SetActive(false);
    b->AddComponent<Probe>()->label = "b";
    engine.SetScene(std::move(scene));
    // Half a physics step. The time is kept although no hook runs, and the next 0.01 completes the
    // step, which is why "b:physics" appears in the second frame.
    engine.Frame(0.01f);
    EXPECT_TRUE(journal.empty()) << journal.front();
    b->SetActive(true);
    // Create and enable run inside SetActive itself; start is left to the next frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:create", "b:enable"}));
    journal.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(journal, (std::vector<std::string>{"b:start", "b:physics", "b:tick", "b:late"}));
}

TEST_F(FrameLoopTest, DestructionWaitsForTheEndOfThePhase) {
    Engine engine(NC_TEST_TMP);
    auto scene = std::make_unique<Scene>(engine.Context(), "destroy", 0);
    Probe* a = scene->CreateObject("A")->AddComponent<Probe>();
    Probe* b = scene->CreateObject("B")->AddComponent<Probe>();
    a->label = "a";
    b->label = "b";
    // Ownership moves to the engine below, so the test keeps a plain pointer to go on using the
    // scene.
    Scene* raw = scene.get();
    engine.SetScene(std::move(scene));
    engine.Frame(0.01f);
    journal.clear();
    // Destroy only marks the object. It can still be found until FlushDestroyed, so code running
    // in the same phase does not lose it halfway.
    raw->Destroy(&b->Owner());
    EXPECT_NE(raw->Find("B"), nullptr) << "still there until the phase ends";
    raw->FlushDestroyed();
    EXPECT_EQ(raw->Find("B"), nullptr);
    // Marking and flushing together give exactly one disable.
    EXPECT_EQ(journal, (std::vector<std::string>{"b:disable"}));
    engine.Frame(0.01f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b:tick"), 0);
}

TEST_F(FrameLoopTest, SceneSwitchEndsTheOldSceneAndKeepsStatics) {
    ContentDir content("switch");
    content.Catalogue({"first", "second"});
    content.Write(
        "scenes/first.json",
        R"({"objects": [{"name": "Holder", "components": [{"type": "SequenceProbe", "label": "old"}]}]})");
    content.Write("scenes/second.json",
                  R"({"objects": [{"name": "Holder", "components": [{"type": "Probe", "label": "new"}]}]})");
    Engine engine(content.Root());
    std::string error;
    ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
    ASSERT_TRUE(engine.LoadSceneNow(0, error)) << error;
    // A value set before the switch and incremented after it: 42 shows that the static was neither
    // reset nor reloaded with the scene.
    Probe::counter = 41;
    // The first frame starts the component and its sequence, the second resumes it, so the switch
    // meets a sequence in mid-run.
    engine.Frame(0.01f);
    engine.Frame(0.01f);
    ASSERT_TRUE(engine.ActiveScene()->ComponentsOf<SequenceProbe>()[0]->HasRunningSequences());
    // Only a request: the active scene stays in place until the frame below has ended.
    engine.LoadScene(1);
    EXPECT_EQ(engine.ActiveSceneIndex(), 0) << "the switch waits for the end of the frame";
    journal.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_EQ(engine.ActiveScene()->Name(), "second");
    ++Probe::counter;
    EXPECT_EQ(Probe::counter, 42);
    const auto disable = std::find(journal.begin(), journal.end(), "old:disable");
    const auto create = std::find(journal.begin(), journal.end(), "new:create");
    // Both entries must exist before their positions are compared. A missing create would be
    // end(), which lies after every entry and would satisfy the comparison below.
    ASSERT_NE(disable, journal.end());
    ASSERT_NE(create, journal.end());
    EXPECT_LT(disable, create) << "the old scene ends before the new one wakes";
    journal.clear();
    engine.Frame(0.01f);
    engine.Frame(0.01f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "old:seq"), 0)
        << "old sequences ended with their scene";
    // One live probe is the new scene's; the old one has been destroyed, not just disabled.
    EXPECT_EQ(Probe::liveCount, 1);
}

TEST_F(FrameLoopTest, BackgroundLoadReportsProgressAndTakesOver) {
    ContentDir content("async");
    content.Catalogue({"first", "big"});
    content.Write("scenes/first.json", R"({"objects": [{"name": "A"}]})");
    // Names run from O0 to O1999, so finding the last one at the end shows that the whole list was
    // built.
    Json big = {{"objects", Json::array()}};
    for (int i = 0; i < 2000; ++i)
        big["objects"].push_back({{"name", std::string("O").append(std::to_string(i))}});
    content.Write("scenes/big.json", big.dump());
    Engine engine(content.Root());
    std::string error;
    ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
    ASSERT_TRUE(engine.LoadSceneNow(0, error)) << error;
    // Deterministic loads finish at the end of the frame that asked, as headless runs do; no sleeping.
    engine.SetDeterministicLoads(true);
    auto load = engine.LoadSceneAsync(1);
    EXPECT_FALSE(load->IsDone()) << "nothing takes over before the frame ends";
    EXPECT_EQ(engine.ActiveSceneIndex(), 0);
    engine.Frame(0.01f);
    ASSERT_TRUE(load->IsDone());
    // Compared exactly: a finished load reports 1 itself, not a value close to it.
    EXPECT_EQ(load->Progress(), 1.0f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_NE(engine.ActiveScene()->Find("O1999"), nullptr);
}

TEST_F(FrameLoopTest, SceneSwitchIsTracedAndABadTargetKeepsTheScene) {
    ContentDir content("trace");
    content.Catalogue({"first", "broken"});
    content.Write("scenes/first.json", R"({"objects": [{"name": "A"}]})");
    // Well-formed JSON that names a component type nobody registered, so the failure lies in the
    // content and not in the parsing.
    content.Write("scenes/broken.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    std::ostringstream trace;
    Engine engine(content.Root());
    // The engine keeps a pointer to the stream, so the stream is declared first and destroyed
    // last.
    engine.Context().trace.OpenStream(&trace);
    std::string error;
    ASSERT_TRUE(engine.LoadCatalogue(error)) << error;
    ASSERT_TRUE(engine.LoadSceneNow(0, error)) << error;
    engine.LoadScene(1);
    engine.Frame(0.01f);
    engine.Context().trace.Close();
    // The failed switch leaves the first scene active, and the reason is found in the trace, since
    // LoadScene has no error argument to return it through.
    EXPECT_EQ(engine.ActiveSceneIndex(), 0);
    // Frame 0, because the first scene was loaded before any frame ran.
    EXPECT_NE(trace.str().find(R"("f":0,"ev":"scene","index":0,"name":"first")"), std::string::npos)
        << trace.str();
    EXPECT_NE(trace.str().find("unknown component type 'Nope'"), std::string::npos) << trace.str();
}

}  // namespace
}  // namespace nc::test
