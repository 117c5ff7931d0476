// Animator controllers: parameters, states that play clips, and transitions between them on
// conditions, with a blend time.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/core/Asset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nc {

enum class ParameterType { Bool, Trigger, Float };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Bool;
    float defaultValue = 0.0f;  // a flag or a trigger as 0 or 1
};

struct AnimatorCondition {
    // The parameter tested, or kPlaybackSpeed for the animator's playback speed (so one controller
    // can choose a faster cycle when the game speeds the animator up).
    static constexpr int kPlaybackSpeed = -1;
    enum class Test { IsTrue, IsFalse, Greater, Less };
    int parameter = 0;
    Test test = Test::IsTrue;
    float value = 0.0f;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold
    float blend = 0.0f;                         // seconds of the playing state's time
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;  // may be null: the state holds the rest pose
    float speed = 1.0f;
};

class AnimatorController : public Asset {
public:
    static std::shared_ptr<AnimatorController> Decode(const std::filesystem::path& file, std::string& error);
    // Clips are named relative to `clipFolder` (the controller file's folder).
    static std::shared_ptr<AnimatorController> FromDocument(const JsonDocument& doc,
                                                            const std::filesystem::path& clipFolder,
                                                            std::string& error);

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // tried in this order
    int defaultState = 0;
};

}  // namespace nc
