// A settings page loaded as a scene of its own, over a store in a folder of the test process's own,
// on an engine with the modules the page needs: the fixture the settings tests share.
#pragma once

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/setup/EngineBuilder.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace nc::test {

// `Settings` is the page's component the test is about; Start() finds the first one.
template <class Settings>
class SettingsPageFixture : public ::testing::Test {
protected:
    explicit SettingsPageFixture(std::string page, const EngineBuilder& modulesFor = {},
                                 const std::filesystem::path& content = NC_SOURCE_DIR "/content")
        : page_(std::move(page)), engine(content), modules(modulesFor.Build(engine)) {}

    void SetUp() override {
        std::filesystem::remove_all(folder);
        OpenStore();
    }
    void TearDown() override {
        engine.Shutdown();
        prefs.reset();  // its writer first
        std::filesystem::remove_all(folder);
    }
    // A store over the folder, as the game opens it at launch.
    void OpenStore() {
        prefs.reset();
        prefs = std::make_unique<Prefs>(folder);
        engine.Context().Provide<Prefs>(prefs.get());
    }
    // Loads the page and runs its first frame, so that the settings start.
    void Start() {
        std::string error;
        ASSERT_TRUE(SetSceneFromText(engine, page_, error)) << error;
        engine.Frame(1.0 / 60.0);
        settings = engine.ActiveScene()->template ComponentsOf<Settings>().front();
    }
    SceneObject* Find(const std::string& path) { return engine.ActiveScene()->Find(path); }
    template <class T>
    T* On(const std::string& path) {
        return Find(path)->template GetComponent<T>();
    }

private:
    std::string page_;

protected:
    // CTest runs the cases side by side, each in a process of its own.
    const std::filesystem::path folder =
        std::filesystem::path(NC_TEST_TMP) / ("settings-page-" + std::to_string(::getpid()));
    Engine engine;
    std::unique_ptr<EngineModules> modules;
    std::unique_ptr<Prefs> prefs;
    Settings* settings = nullptr;
};

}  // namespace nc::test
