// A scene with the animation stage attached, assets written to a throwaway content folder, and a
// component whose fields and operations clips and cutscenes drive.
#pragma once

#include "CoreFixtures.h"

#include "engine/anim/AnimationModule.h"
#include "engine/core/AssetCache.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/setup/EngineBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace nc::test {

class AnimProbe : public Component {
    NC_COMPONENT_BODY(AnimProbe)
public:
    NC_FIELD(float, alpha) = 1.0f;
    NC_FIELD(Color, tint){};
    NC_FIELD(int, count) = 0;  // not animatable: whole numbers do not blend
    std::vector<std::string> calls;
    void Step() { calls.push_back("step@" + std::to_string(Context().time.frameCount)); }
    void Mark(int value) { calls.push_back("mark " + std::to_string(value)); }
};

// Collects the error lines logged while it lives.
class LogCapture {
public:
    LogCapture() {
        Log::SetStderrEnabled(false);
        id_ = Log::AddSink([this](Log::Level level, std::string_view m) {
            if (level == Log::Level::Error) lines.emplace_back(m);
        });
    }
    ~LogCapture() {
        Log::RemoveSink(id_);
        Log::SetStderrEnabled(true);
    }
    std::vector<std::string> lines;

private:
    int id_ = 0;
};

class AnimFixture : public ::testing::Test {
protected:
    AnimFixture() : content(TestName()) {
        auto made = std::make_unique<Scene>(engine.Context(), "anim", 0);
        scene = made.get();
        engine.SetScene(std::move(made));
    }
    ~AnimFixture() override { engine.Shutdown(); }

    // Assets are cached by path, so each test has a folder of its own.
    static std::string TestName() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '-';
        return name;
    }
    template <class A>
    std::shared_ptr<A> Load(const std::string& path, const std::string& text) {
        content.Write(path, text);
        std::string error;
        auto asset = AssetCache::Load<A>(content.Root(), path, error);
        EXPECT_TRUE(asset) << error;
        return asset;
    }
    template <class A>
    std::string LoadError(const std::string& path, const std::string& text) {
        content.Write(path, text);
        std::string error;
        EXPECT_FALSE(AssetCache::Load<A>(content.Root(), path, error)) << path;
        return error;
    }
    void Run(float seconds, float dt) {
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
    }

    ContentDir content;
    Engine engine{content.Root()};
    std::unique_ptr<EngineModules> modules = EngineBuilder().Animation().Build(engine);
    AnimationModule& module = modules->Animation();
    Scene* scene = nullptr;
};

}  // namespace nc::test
