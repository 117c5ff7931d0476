// Reading, setting and watching registered fields and statics by name.
#include "CoreFixtures.h"

#include "engine/core/Harness.h"
#include "engine/core/Trace.h"
#include "engine/core/Watch.h"
#include "engine/setup/EngineBuilder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nc::test {
namespace {

// Reaches registered fields, statics and object transforms through text keys, first by direct
// reads and writes and then by watches that report into the trace. The direct tests build a scene
// of their own and never run a frame; the watch test needs a running engine, since its values are
// sampled as frames pass. This helper turns the trace into JSON values, one for each line, and
// throws on a line that is not valid JSON. The probe's static counter is shared by the tests, so
// each sets it before relying on it.
std::vector<Json> Lines(const std::string& text) {
    std::vector<Json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

TEST(HarnessTest, ReadAndSetFieldsOnEveryInstanceAndStatics) {
    Engine engine(NC_TEST_TMP);
    Scene scene(engine.Context(), "h", 0);
    scene.CreateObject("A")->AddComponent<Probe>()->number = 1;
    scene.CreateObject("B", scene.Find("A"))->AddComponent<Probe>()->number = 2;
    std::vector<std::pair<std::string, Json>> values;
    std::string error;
    ASSERT_TRUE(Harness::Read(&scene, "Probe.number", values, error)) << error;
    // Each value comes with the path of its object, the parent ahead of its child.
    EXPECT_EQ(values, (std::vector<std::pair<std::string, Json>>{{"A", 1}, {"A/B", 2}}));
    ASSERT_TRUE(Harness::Set(&scene, "Probe.number", 5, error)) << error;
    // The text "#A" is resolved to the object A, and both probes, the one on A itself included,
    // then refer to it.
    ASSERT_TRUE(Harness::Set(&scene, "Probe.other", "#A", error)) << error;
    EXPECT_EQ(scene.Find("A/B")->GetComponent<Probe>()->number, 5);
    EXPECT_EQ(scene.Find("A/B")->GetComponent<Probe>()->other, scene.Find("A"));
    ASSERT_TRUE(Harness::Set(&scene, "Probe.counter", 3, error)) << error;
    EXPECT_EQ(Probe::counter, 3);

    const struct {
        const char* key;
        Json value;
        const char* message;
    } bad[] = {{"Probe", 1, "not of the form Type.field"},
               {"Nope.x", 1, "no component type 'Nope'"},
               {"Probe.speed", 1, "Probe has no field 'speed'"},
               {"Probe.number", "x", "expected a whole number"}};
    for (const auto& b : bad) {
        EXPECT_FALSE(Harness::Set(&scene, b.key, b.value, error)) << b.key;
        EXPECT_NE(error.find(b.message), std::string::npos) << error;
    }
}

TEST(HarnessTest, ReadWhereAnObjectStandsInTheWorld) {
    Engine engine(NC_TEST_TMP);
    Scene scene(engine.Context(), "h", 0);
    // The dot in the name is deliberate: a key must be split at its last dot, or
    // "Rig.1/Eye.position" would be cut after "Rig".
    SceneObject* parent = scene.CreateObject("Rig.1");
    parent->GetTransform().SetPosition({1, 0, 2});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    scene.CreateObject("Eye", parent)->GetTransform().SetLocalPosition({0, 1, 3});
    std::vector<std::pair<std::string, Json>> values;
    std::string error;
    ASSERT_TRUE(Harness::Read(&scene, "@Rig.1/Eye.position", values, error)) << error;
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].first, "Rig.1/Eye");
    const std::vector<float> at = values[0].second.get<std::vector<float>>();
    // A quarter turn about y carries the child's local z onto the world's x, so (0, 1, 3) becomes
    // (3, 1, 0), and adding the parent's (1, 0, 2) gives (4, 1, 2).
    EXPECT_NEAR(at[0], 4, 1e-5) << "world, not local: the parent's turn carries the child";
    EXPECT_NEAR(at[1], 1, 1e-5);
    EXPECT_NEAR(at[2], 2, 1e-5);
    ASSERT_TRUE(Harness::Read(&scene, "@Rig.1/Eye.rotation", values, error)) << error;
    EXPECT_NEAR(values[0].second[1].get<float>(), 90, 1e-3);
    ASSERT_TRUE(Harness::Read(&scene, "@Gone.position", values, error)) << error;
    // The list still held the rotation from the read before, so this also shows that a read
    // replaces old values instead of adding to them.
    EXPECT_TRUE(values.empty()) << "an object the scene does not have gives no value";
    ASSERT_TRUE(Harness::Read(nullptr, "@Eye.position", values, error)) << "checked before any scene";
    // No property, an unknown property and an empty path are all refused with the same hint about
    // the form.
    for (const char* bad : {"@Eye", "@Eye.scale", "@.position"}) {
        EXPECT_FALSE(Harness::Read(&scene, bad, values, error)) << bad;
        EXPECT_NE(error.find("@PATH.position or @PATH.rotation"), std::string::npos) << error;
    }
}

TEST(HarnessTest, WatchTracesAtStartAndOnChange) {
    std::ostringstream trace;
    {
        Engine engine(NC_TEST_TMP);
        engine.Context().trace.OpenStream(&trace);
        const auto modules = EngineBuilder().Watches().Build(engine);
        Watcher& watcher = modules->Watches();
        std::string error;
        ASSERT_TRUE(watcher.Add("Probe.number", error)) << error;
        ASSERT_TRUE(watcher.Add("Probe.counter", error)) << error;
        // A key that names no field is refused when it is added, not later when a frame samples
        // it.
        EXPECT_FALSE(watcher.Add("Probe.nothing", error));
        // Statics outlive a test, so the counter is put back to a known value before the first
        // sample; left at 2, the later change would not be one.
        Probe::counter = 0;
        auto scene = std::make_unique<Scene>(engine.Context(), "w", 0);
        Probe* p = scene->CreateObject("P")->AddComponent<Probe>();
        engine.SetScene(std::move(scene));
        // Frame 1 traces both starting values, frame 2 the number's change to 4, frame 3 nothing
        // as nothing changed, and frame 4 the counter. That makes the four lines counted below.
        engine.Frame(0.01f);
        p->number = 4;
        engine.Frame(0.01f);
        engine.Frame(0.01f);
        Probe::counter = 2;
        engine.Frame(0.01f);
    }
    std::vector<Json> watches;
    for (const Json& line : Lines(trace.str()))
        if (line["ev"] == "watch") watches.push_back(line);
    ASSERT_EQ(watches.size(), 4u) << trace.str();
    EXPECT_EQ(watches[0]["key"], "Probe.number");
    EXPECT_EQ(watches[0]["obj"], "P");
    EXPECT_EQ(watches[0]["value"], 0);
    EXPECT_EQ(watches[1]["key"], "Probe.counter");
    EXPECT_EQ(watches[2]["value"], 4);
    EXPECT_EQ(watches[2]["f"], 2);
    EXPECT_EQ(watches[3]["key"], "Probe.counter");
    EXPECT_EQ(watches[3]["value"], 2);
}

}  // namespace
}  // namespace nc::test
