// The input script device (--input FILE): JSON lines that press keys, hold actions, click
// buttons, place the player and set fields, each at its time in the game.
#pragma once

#include "engine/input/InputModule.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

class Scene;
class SceneObject;

class ScriptedInput final : public InputDevice {
public:
    // A malformed line (bad JSON, unknown form or key, wrong type) fails the whole load with
    // "FILE:LINE: what is wrong".
    static std::unique_ptr<ScriptedInput> Load(const std::filesystem::path& file, std::string& error);
    static std::unique_ptr<ScriptedInput> Parse(std::string_view text, const std::string& fileName,
                                                std::string& error);
    ~ScriptedInput() override;

    // What {"quit": true} calls: the application's orderly quit.
    void SetOnQuit(std::function<void()> onQuit) { onQuit_ = std::move(onQuit); }
    // The build indices that exist: a line naming another is traced as an input error and skipped
    // rather than waiting for ever. Until this is called every index is taken to exist.
    void SetSceneIndices(std::vector<int> indices) { sceneIndices_ = std::move(indices); }

    // A recorded session's length of `frame` (counted from 1, as Time::frameCount), if it has one.
    std::optional<double> FrameTime(std::int64_t frame) const;
    std::int64_t RecordedFrames() const { return static_cast<std::int64_t>(frameTimes_.size()); }

    // Fires every line whose time has come, in order, and releases holds that are over.
    void Poll(InputFeed& feed, Engine& engine) override;

    struct Line;  // one parsed line, defined in the source file

private:
    struct Activation {
        int sceneIndex = -1;
        double at = 0.0;  // game time of the switch, as the trace's scene event gives it
    };
    struct Hold;
    // Skip: the line came due but cannot act. Drop: it never can come due (an unknown scene),
    // so it does not count as fired for the lines after it.
    enum class Readiness { Wait, Fire, Skip, Drop };

    ScriptedInput(std::string fileName, std::vector<Line> lines, std::vector<double> frameTimes);
    void TrackActivation();
    Readiness Ready(const Line& line, Scene* scene);
    void Fire(const Line& line, Scene& scene);
    void ReleaseDueHolds();
    void ApplyHeldActions();
    void AddHold(Hold hold);
    void Click(const Line& line, Scene& scene);
    void ClickOperation(const Line& line, Scene& scene);
    void Slide(const Line& line, Scene& scene);
    void Teleport(const Line& line, Scene& scene);
    void Face(const Line& line, Scene& scene);
    void Goto(const Line& line, Scene& scene);
    SceneObject* Target(const Line& line, Scene& scene);
    SceneObject* RequirePlayer(const Line& line, Scene& scene);
    void Error(const Line& line, const std::string& message) const;

    InputFeed* feed_ = nullptr;  // while polling
    Engine* engine_ = nullptr;
    std::string fileName_;
    std::vector<Line> lines_;
    std::vector<double> frameTimes_;
    std::size_t next_ = 0;
    std::function<void()> onQuit_;
    std::optional<std::vector<int>> sceneIndices_;
    int seenActivations_ = 0;
    std::optional<Activation> activation_;
    std::optional<double> lastFiredAt_;
    std::optional<double> conditionSince_;  // when the current line's `when` first held
    std::vector<Hold> holds_;
    std::int64_t nextTouchId_ = -1;  // below every id a real touch screen reports
};

}  // namespace nc
