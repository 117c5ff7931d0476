// Helpers the game's tests share: a scene made from a scene file's text against the game's content,
// and running the frame loop, with or without a press, at 60 frames a second.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"

#include <memory>
#include <string>

namespace nc::test {

// Parsed and instantiated as the loader makes a scene file, not yet ended loading (so a test can
// wire what the text cannot); null with the reason in `error`.
inline std::unique_ptr<Scene> SceneFromText(Engine& engine, const std::string& text, std::string& error) {
    SceneData data;
    if (!ParseSceneText(NC_SOURCE_DIR "/content", "scenes/test.json", text, data, error)) return nullptr;
    return InstantiateScene(engine.Context(), data, error);
}

// The same, loaded and made the engine's active scene; false with the reason in `error`.
inline bool SetSceneFromText(Engine& engine, const std::string& text, std::string& error) {
    std::unique_ptr<Scene> scene = SceneFromText(engine, text, error);
    if (!scene) return false;
    scene->EndLoad();
    engine.SetScene(std::move(scene));
    return true;
}

// A frame at 60 a second with the space bar down or up: the press that turns pages and starts loads.
inline void FrameWithSpace(Engine& engine, Input& input, bool down) {
    InputFeed feed(input);
    feed.BeginFrame();
    feed.SetKey(Key::Space, down);
    engine.Frame(1.0 / 60.0);
}

inline void RunSeconds(Engine& engine, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) engine.Frame(1.0 / 60.0);
}

}  // namespace nc::test
