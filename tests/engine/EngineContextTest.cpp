// One engine's state stays its own (clock, random source, trace, services, scenes); the scene's
// sets of active components; a module's own hook; asset fields set by the harness; weak links.
#include "CoreFixtures.h"

#include "engine/core/AssetCache.h"
#include "engine/core/Harness.h"
#include "engine/core/Register.h"
#include "engine/input/InputModule.h"
#include "engine/setup/EngineBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace nc::test {
namespace {

// Exercises the state held by an engine and its scenes, mostly without a full game. Two engines
// run side by side to show that nothing leaks between them. A fixture then puts journal-writing
// components in a scene and follows the sets returned by Active as members are enabled, disabled,
// created and destroyed, also through a module that calls them each frame. The remaining tests
// cover asset fields set by path, seeded random ranges and weak references across deferred
// destruction.
template <class T>
std::vector<std::string> Names(ActiveView<T> view) {
    std::vector<std::string> names;
    // T may be a bare interface such as TestHook, unrelated to Component by type, so only a
    // dynamic_cast can cross from it to the component that implements it. A static_cast would not
    // compile there.
    for (T* member : view) names.push_back(dynamic_cast<Component*>(member)->Owner().Name());
    return names;
}

TEST(TwoEnginesTest, DoNotSeeEachOther) {
    // Declared before the engines so that the streams outlive the traces writing to them.
    std::ostringstream traceA, traceB;
    Engine a(NC_TEST_TMP), b(NC_TEST_TMP);
    a.Context().trace.OpenStream(&traceA);
    b.Context().trace.OpenStream(&traceB);
    const auto modulesA = EngineBuilder().Input().Build(a);
    const auto modulesB = EngineBuilder().Input().Build(b);
    InputModule& inputA = modulesA->Input();
    // Both get the same seed, so a source shared by the two engines would show up as b's sequence
    // being one draw ahead.
    a.Context().random.Seed(3);
    b.Context().random.Seed(3);
    auto sceneA = std::make_unique<Scene>(a.Context(), "a", 0);
    SceneObject* lampA = sceneA->CreateObject("LampA");
    lampA->AddComponent<Probe>();
    auto sceneB = std::make_unique<Scene>(b.Context(), "b", 1);
    sceneB->CreateObject("LampB")->AddComponent<Probe>();
    a.SetScene(std::move(sceneA));
    b.SetScene(std::move(sceneB));

    // Different frame counts and steps keep the clocks apart: three frames of 0.1 s against one of
    // 0.5 s.
    for (int i = 0; i < 3; ++i) a.Frame(0.1);
    b.Frame(0.5);
    EXPECT_EQ(a.Context().time.frameCount, 3);
    EXPECT_EQ(b.Context().time.frameCount, 1);
    EXPECT_NEAR(a.Context().time.time, 0.3, 1e-9);
    EXPECT_NEAR(b.Context().time.time, 0.5, 1e-9);

    // The draw from a comes first. b's first draw must still equal the first draw of a fresh
    // Random(3), and the wide range makes a chance match unlikely.
    a.Context().random.Range(0, 100);
    EXPECT_EQ(b.Context().random.Range(0, 1000000), Random(3).Range(0, 1000000))
        << "a draw in one engine moves nothing in the other";

    // The key is written straight into a's input state after its frames have run, so it can be
    // read at once without another frame.
    InputFeed(inputA.State()).SetKey(Key::E, true);
    EXPECT_TRUE(a.Context().Get<Input>().GetKey(Key::E));
    EXPECT_FALSE(b.Context().Get<Input>().GetKey(Key::E));

    EXPECT_EQ(Names(a.ActiveScene()->Active<Probe>()), std::vector<std::string>{"LampA"});
    EXPECT_EQ(Names(b.ActiveScene()->Active<Probe>()), std::vector<std::string>{"LampB"});

    lampA->SetActive(false);
    // Deactivating the lamp is traced with the object's name, which must appear in a's stream
    // only. Finding scene b's name in the other stream shows that b was tracing too, so the
    // missing LampA is not just an empty trace.
    EXPECT_NE(traceA.str().find(R"("obj":"LampA")"), std::string::npos) << traceA.str();
    EXPECT_EQ(traceB.str().find("LampA"), std::string::npos) << traceB.str();
    EXPECT_NE(traceB.str().find(R"("name":"b")"), std::string::npos) << traceB.str();
}

// A module's hook, made as a module makes one: an interface, and a module that calls the active
// components implementing it. Nothing in the core knows of it.
class TestHook {
public:
    virtual ~TestHook() = default;
    virtual void Heard(std::int64_t frame) = 0;
};

// Reached both as a Probe and as a TestHook, which lets the tests ask for the same components by
// base class and by interface. Heard writes to the journal that Probe shares.
class Hearer : public Probe, public TestHook {
    NC_COMPONENT_BODY(Hearer)
public:
    void Heard(std::int64_t frame) override { Note("heard " + std::to_string(frame)); }
};
NC_COMPONENT(Hearer, NC_BASE(Probe))

class TestHookModule : public EngineModule {
public:
    void Attach(Engine& engine) override {
        // The callback looks up the active scene on each run, so it follows scene changes, but a
        // scene must be set before the first frame because the result is used without a null
        // check.
        engine.Schedule(Stage::Animation, [&engine] {
            for (TestHook* hook : engine.ActiveScene()->Active<TestHook>())
                hook->Heard(engine.Context().time.frameCount);
        });
    }
};

class ActiveSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal pointer is static and shared by all probes, while the vector belongs to this
        // fixture. TearDown clears it so that probes in later tests do not write into a destroyed
        // vector.
        Probe::journal = &journal;
        engine.AddModule(hooks);
        auto made = std::make_unique<Scene>(engine.Context(), "sets", 0);
        // Taken before the move below; the engine owns the scene from then on, and the object
        // itself stays where it is.
        scene = made.get();
        for (const char* name : {"A", "B", "C"})
            scene->CreateObject(name)->AddComponent<Hearer>()->label = name;
        scene->CreateObject("Q")->AddComponent<Quiet>();
        engine.SetScene(std::move(made));
    }
    void TearDown() override { Probe::journal = nullptr; }
    Hearer* Get(const char* name) { return scene->Find(name)->GetComponent<Hearer>(); }

    std::vector<std::string> journal;
    Engine engine{NC_TEST_TMP};
    TestHookModule hooks;
    Scene* scene = nullptr;
};

TEST_F(ActiveSetTest, FollowEnableDisableActivationAndDestruction) {
    EXPECT_EQ(Names(scene->Active<Probe>()), (std::vector<std::string>{"A", "B", "C"})) << "subclasses count";
    EXPECT_EQ(Names(scene->Active<TestHook>()), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Names(scene->Active<Quiet>()), std::vector<std::string>{"Q"});
    // The two ways of leaving the set are tried together: A by its component's own switch, B
    // through its object. B stays inactive for the rest of the test.
    Get("A")->SetEnabled(false);
    scene->Find("B")->SetActive(false);
    EXPECT_EQ(Names(scene->Active<TestHook>()), std::vector<std::string>{"C"});
    Get("A")->SetEnabled(true);
    EXPECT_EQ(Names(scene->Active<TestHook>()), (std::vector<std::string>{"C", "A"})) << "joins at the end";
    // Destroy only marks the object, and the flush removes it. D is then listed without any frame
    // having run, so a new component joins the set on creation.
    scene->Destroy(scene->Find("C"));
    scene->FlushDestroyed();
    EXPECT_EQ(Names(scene->Active<TestHook>()), std::vector<std::string>{"A"});
    scene->CreateObject("D")->AddComponent<Hearer>();
    EXPECT_EQ(Names(scene->Active<Probe>()), (std::vector<std::string>{"A", "D"}));
}

TEST_F(ActiveSetTest, MembersMayLeaveWhileTheSetIsWalked) {
    std::vector<std::string> walked;
    for (Hearer* h : scene->Active<Hearer>()) {
        walked.push_back(h->label);
        // Both changes happen while A is being visited: B, next in line, leaves, and a new member
        // joins at the end. The walk must neither visit B nor run on into the newcomer.
        if (h->label == "A") Get("B")->SetEnabled(false);
        if (h->label == "A") scene->CreateObject("Late")->AddComponent<Hearer>()->label = "late";
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"A", "C"}))
        << "one that left is skipped, one that joined waits";
    scene->FlushDestroyed();
    EXPECT_EQ(Names(scene->Active<Hearer>()), (std::vector<std::string>{"A", "C", "Late"}));
}

TEST_F(ActiveSetTest, AModuleHookReachesOnlyActiveListeners) {
    scene->Find("B")->SetActive(false);
    // Drops what the hooks noted during SetUp and the deactivation, leaving only this frame's
    // entries.
    journal.clear();
    engine.Frame(0.01);
    std::vector<std::string> heard;
    // The probes also note their ordinary hooks, such as ticks, so those entries are filtered out.
    // The expected number is 1 because the frame count has already advanced when the module's
    // stage runs.
    for (const std::string& entry : journal)
        if (entry.find("heard") != std::string::npos) heard.push_back(entry);
    EXPECT_EQ(heard, (std::vector<std::string>{"A:heard 1", "C:heard 1"}));
}

// An asset kind for the test: a text file.
class TextAsset : public Asset {
public:
    std::string text;
    // Returns null and fills in the error when the file cannot be opened. The error carries the
    // bare file name, not the folder, and the text is only the first line, without its line break.
    static std::shared_ptr<TextAsset> Decode(const std::filesystem::path& file, std::string& error) {
        std::ifstream in(file);
        if (!in) {
            error = "cannot open " + file.filename().string();
            return nullptr;
        }
        auto asset = std::make_shared<TextAsset>();
        std::getline(in, asset->text);
        return asset;
    }
};

class NoteHolder : public Component {
    NC_COMPONENT_BODY(NoteHolder)
public:
    NC_FIELD(std::shared_ptr<TextAsset>, note);
};
NC_COMPONENT(NoteHolder)

TEST(HarnessAssetTest, AssetFieldsResolveInTheEnginesContentFolder) {
    // The folder is declared first so that it is removed last, after the engine and scene that use
    // it.
    ContentDir content("harness-asset");
    content.Write("notes/door.txt", "4 7 1 9");
    Engine engine(content.Root());
    Scene scene(engine.Context(), "h", 0);
    NoteHolder* holder = scene.CreateObject("H")->AddComponent<NoteHolder>();
    std::string error;
    // The text is a path relative to the engine's content folder; setting the field loads the
    // asset and stores the pointer. When loading fails, as below, Set returns false and passes on
    // the decoder's message.
    ASSERT_TRUE(Harness::Set(&scene, "NoteHolder.note", "notes/door.txt", error)) << error;
    ASSERT_TRUE(holder->note);
    EXPECT_EQ(holder->note->text, "4 7 1 9");
    EXPECT_FALSE(Harness::Set(&scene, "NoteHolder.note", "notes/none.txt", error));
    EXPECT_NE(error.find("cannot open none.txt"), std::string::npos) << error;
}

TEST(RandomTest, SeededRangesRepeatAndStayInBounds) {
    Random random(7);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) first.push_back(random.Range(0, 9));
    // Reseeding must put the generator back exactly where the constructor left it, so both runs of
    // 200 draws match.
    random.Seed(7);
    std::vector<int> second;
    for (int i = 0; i < 200; ++i) second.push_back(random.Range(0, 9));
    EXPECT_EQ(first, second);
    // Range(0, 9) on integers yields 0 to 8. With the fixed seed the 200 draws are the same on
    // each run, so reaching both ends is not left to luck.
    EXPECT_EQ(*std::max_element(first.begin(), first.end()), 8) << "upper end excluded, yet reached below it";
    EXPECT_EQ(*std::min_element(first.begin(), first.end()), 0);
    for (int i = 0; i < 1000; ++i) {
        const float f = random.Range(-1.0f, 2.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 2.0f);
    }
    // An empty integer range returns its lower bound, despite the excluded upper end.
    EXPECT_EQ(random.Range(5, 5), 5);
}

TEST(WeakRefTest, ReadsNullOnceItsObjectIsGone) {
    // Declared outside the inner block so that it outlives the engine and scene and can be read
    // after both are gone.
    WeakRef<Probe> kept;
    {
        Engine engine(NC_TEST_TMP);
        Scene scene(engine.Context(), "w", 0);
        Probe* p = scene.CreateObject("P")->AddComponent<Probe>();
        kept = p;
        EXPECT_EQ(kept.Get(), p);
        // Destroying the owner takes the component with it, but only at the flush, so the
        // reference stays valid in between.
        scene.Destroy(&p->Owner());
        EXPECT_EQ(kept.Get(), p) << "destruction waits for the end of the phase";
        scene.FlushDestroyed();
        EXPECT_EQ(kept.Get(), nullptr);
        // The reference is reused for a component that is never destroyed explicitly, so the check
        // after the block depends on the scene's own teardown clearing it.
        kept = scene.CreateObject("Q")->AddComponent<Probe>();
    }
    EXPECT_FALSE(kept) << "the scene ended, and its objects with it";
}

}  // namespace
}  // namespace nc::test
