// The touch layout's store: placements kept per control and read back by the next run, damaged
// values named in the log with the control at its default, reset deleting the keys.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/setup/EngineBuilder.h"
#include "engine/ui/MovableControl.h"
#include "engine/ui/UiModule.h"
#include "game/settings/TouchLayoutSettings.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace nc::test {
namespace {

namespace fs = std::filesystem;

// Two controls anchored at opposite sides. The store's keys use the control's id, not the object's
// name: the object "Run" has the id "sprint", so its keys begin with "touch.sprint.".
const char* kControls = R"({"name": "touch", "objects": [
  {"name": "Touch", "components": [{"type": "Canvas"}, {"type": "TouchControls"}, {"type": "TouchLayoutSettings"}],
   "children": [
    {"name": "Stick", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
       "offset": [80, -80], "size": [320, 320]}, {"type": "MovableControl", "id": "stick"}]},
    {"name": "Run", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
       "offset": [-300, -80], "size": [150, 150]}, {"type": "MovableControl", "id": "sprint"}]}]}
]})";

// One run of the game over the store in `folder`: its own engine, interface and store.
struct Session {
    // The interface modules are already built by the member initializers when this body runs. The
    // store must be provided before the scene loads, and the frame then starts the components,
    // which is when stored placements are read. EXPECT is used because a fatal assertion can't
    // return from a constructor.
    explicit Session(const fs::path& folder) : prefs(folder) {
        engine.Context().Provide<Prefs>(&prefs);
        std::string error;
        EXPECT_TRUE(SetSceneFromText(engine, kControls, error)) << error;
        engine.Frame(1.0 / 60.0);
    }
    // Shuts the engine down while the modules and the store still exist, as members are destroyed
    // only after this body.
    ~Session() { engine.Shutdown(); }
    // Takes a control's id and returns null while that control sits at its default place.
    const ui::TouchPlacement* Placed(const char* control) {
        return engine.Context().Get<ui::TouchLayout>().Find(control);
    }
    // Takes an object path such as "Touch/Run", unlike Placed. The object and its component must
    // exist, as neither is checked.
    ui::MovableControl& Control(const char* object) {
        return *engine.ActiveScene()->Find(object)->GetComponent<ui::MovableControl>();
    }

    // The order of these members matters: `modules` is built from `engine`, so it comes after it,
    // and `prefs` comes first so that it outlives the engine that holds a pointer to it.
    Prefs prefs;
    Engine engine{NC_TEST_TMP};
    std::unique_ptr<EngineModules> modules = EngineBuilder().Interface().Build(engine);
};

// Gives each case an empty store folder and collects the warnings logged while its sessions run.
class TouchLayoutSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(folder);
        sink = Log::AddSink([this](Log::Level level, std::string_view m) {
            if (level == Log::Level::Warning) warnings.emplace_back(m);
        });
        Log::SetStderrEnabled(false);
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to go before the fixture does.
        Log::RemoveSink(sink);
        Log::SetStderrEnabled(true);
        fs::remove_all(folder);
    }
    // A store as a hand edit or a damaged disk may leave it.
    void Store(const std::vector<std::pair<std::string, float>>& values) {
        // This store is closed when the function returns, so a Session created afterwards is the
        // only one open on the folder.
        Prefs prefs(folder);
        for (const auto& [key, value] : values) prefs.SetFloat(key, value);
    }

    const fs::path folder = fs::path(NC_TEST_TMP) / ("touch-layout-" + std::to_string(::getpid()));
    std::vector<std::string> warnings;
    int sink = 0;
};

TEST_F(TouchLayoutSettingsTest, AFinishedMoveIsKeptAndLaysTheControlOutInTheNextRun) {
    {
        // The inner block ends this run before the second begins, so the second can know the
        // placement only from the folder.
        Session first(folder);
        EXPECT_EQ(first.Placed("sprint"), nullptr) << "a first run sits at the defaults";
        EXPECT_FALSE(first.prefs.HasKey("touch.sprint.x")) << "and stores nothing";
        // A placement is the position followed by the width and height factors, so the 1.5 checked
        // below under "touch.sprint.w" is the first number of the second pair.
        first.Control("Touch/Run").Place({{0.25f, 0.4f}, {1.5f, 1.5f}});
        first.Control("Touch/Run").Commit();
        EXPECT_FLOAT_EQ(first.prefs.GetFloat("touch.sprint.w"), 1.5f);
        EXPECT_FALSE(first.prefs.HasKey("touch.stick.x")) << "only the moved control has keys";
    }
    Session second(folder);
    ASSERT_NE(second.Placed("sprint"), nullptr);
    EXPECT_EQ(*second.Placed("sprint"), (ui::TouchPlacement{{0.25f, 0.4f}, {1.5f, 1.5f}}));
    EXPECT_EQ(second.Placed("stick"), nullptr);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(TouchLayoutSettingsTest, ADamagedControlIsNamedAndKeepsItsDefaultWhileTheOthersLoad) {
    struct Case {
        std::vector<std::pair<std::string, float>> sprint;
        const char* warning;
    };
    // Each case spoils one of the four sprint values: a width above 2, a missing x, a y below 0
    // and a height below 0.5. The other three are good, yet the whole placement is dropped.
    const Case cases[] = {
        {{{"touch.sprint.x", 0.5f},
          {"touch.sprint.y", 0.5f},
          {"touch.sprint.w", 7.5f},
          {"touch.sprint.h", 1.0f}},
         "prefs: touch.sprint.w: 7.5 is outside 0.5..2; the sprint control keeps its default place"},
        {{{"touch.sprint.y", 0.5f}, {"touch.sprint.w", 1.0f}, {"touch.sprint.h", 1.0f}},
         "prefs: touch.sprint.x: missing; the sprint control keeps its default place"},
        {{{"touch.sprint.x", 0.5f},
          {"touch.sprint.y", -0.25f},
          {"touch.sprint.w", 1.0f},
          {"touch.sprint.h", 1.0f}},
         "prefs: touch.sprint.y: -0.25 is outside 0..1; the sprint control keeps its default place"},
        {{{"touch.sprint.x", 0.5f},
          {"touch.sprint.y", 0.5f},
          {"touch.sprint.w", 1.0f},
          {"touch.sprint.h", 0.1f}},
         "prefs: touch.sprint.h: 0.1 is outside 0.5..2; the sprint control keeps its default place"},
    };
    for (const Case& c : cases) {
        // Without an empty folder, the x of 0.5 stored by the first case would still be there for
        // the second, which needs it missing.
        fs::remove_all(folder);
        warnings.clear();
        auto values = c.sprint;
        // The stick gets four good values in every case, to show that the sprint's fault does not
        // spread to it.
        values.insert(values.end(), {{"touch.stick.x", 0.3f},
                                     {"touch.stick.y", 0.7f},
                                     {"touch.stick.w", 0.8f},
                                     {"touch.stick.h", 0.8f}});
        Store(values);
        Session run(folder);
        EXPECT_EQ(run.Placed("sprint"), nullptr) << c.warning;
        // Compares the whole list, so a second warning, for instance about the stick, fails as
        // well.
        EXPECT_EQ(warnings, (std::vector<std::string>{c.warning}));
        ASSERT_NE(run.Placed("stick"), nullptr) << c.warning;
        EXPECT_EQ(*run.Placed("stick"), (ui::TouchPlacement{{0.3f, 0.7f}, {0.8f, 0.8f}})) << c.warning;
    }
}

TEST_F(TouchLayoutSettingsTest, ResetPutsEveryControlBackAndDeletesItsKeys) {
    // Both controls get full placements, and "fov" stands for a setting outside the touch layout
    // that a reset must not delete.
    Store({{"touch.stick.x", 0.3f},
           {"touch.stick.y", 0.7f},
           {"touch.stick.w", 0.8f},
           {"touch.stick.h", 0.8f},
           {"touch.sprint.x", 0.5f},
           {"touch.sprint.y", 0.5f},
           {"touch.sprint.w", 1.0f},
           {"touch.sprint.h", 1.0f},
           {"fov", 80.0f}});
    Session run(folder);
    // Proves that the stored placement was loaded; otherwise the null checks after the reset would
    // pass without it having done anything.
    ASSERT_NE(run.Placed("stick"), nullptr);
    run.engine.ActiveScene()->Find("Touch")->GetComponent<TouchLayoutSettings>()->ResetLayout();
    EXPECT_EQ(run.Placed("stick"), nullptr);
    EXPECT_EQ(run.Placed("sprint"), nullptr);
    // A sample of the eight keys that touches both controls and each of the four suffixes once.
    for (const char* key : {"touch.stick.x", "touch.stick.h", "touch.sprint.y", "touch.sprint.w"})
        EXPECT_FALSE(run.prefs.HasKey(key)) << key;
    EXPECT_TRUE(run.prefs.HasKey("fov")) << "other settings stay";
}

}  // namespace
}  // namespace nc::test
