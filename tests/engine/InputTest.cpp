// Input state: press latching across frames and physics steps, any-key, touches, actions, key names.
#include "engine/input/Input.h"

#include "CoreFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace nc::test {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTime();
        InputFeed::Reset();
    }
    void TearDown() override { InputFeed::Reset(); }

    // One frame as the loop runs it: poll (the press), then `steps` physics steps. Returns how
    // many of those steps saw `down` true; `frameSaw` gets what a Tick of that frame sees.
    int Frame(int steps, const std::function<void()>& poll, const std::function<bool()>& down,
              bool* frameSaw = nullptr) {
        ++Time::frameCount;
        InputFeed::BeginFrame();
        if (poll) poll();
        int seen = 0;
        for (int i = 0; i < steps; ++i) {
            Time::inPhysicsStep = true;
            seen += down() ? 1 : 0;
            Time::inPhysicsStep = false;
            InputFeed::AfterPhysicsStep();
        }
        if (frameSaw) *frameSaw = down();
        return seen;
    }
};

TEST_F(InputTest, PressIsDownForTheWholeFrameAndHeldUntilReleased) {
    const auto eDown = [] { return Input::GetKeyDown(Key::E); };
    bool frameSaw = false;
    Frame(
        1, [] { InputFeed::SetKey(Key::E, true); }, eDown, &frameSaw);
    EXPECT_TRUE(frameSaw);
    EXPECT_TRUE(Input::GetKeyDown(Key::E)) << "a second query in the same frame";
    EXPECT_TRUE(Input::GetKey(Key::E));

    Frame(1, nullptr, eDown, &frameSaw);
    EXPECT_FALSE(frameSaw);
    EXPECT_TRUE(Input::GetKey(Key::E));
    EXPECT_FALSE(Input::GetKeyUp(Key::E));

    Frame(
        1, [] { InputFeed::SetKey(Key::E, false); }, eDown);
    EXPECT_FALSE(Input::GetKey(Key::E));
    EXPECT_TRUE(Input::GetKeyUp(Key::E));
    Frame(1, nullptr, eDown);
    EXPECT_FALSE(Input::GetKeyUp(Key::E));
}

// However the frames and steps fall, exactly one physics step sees the press: the first one
// that runs at or after it.
TEST_F(InputTest, PhysicsStepsSeeEachPressOnce) {
    struct Case {
        std::vector<int> stepsPerFrame;  // the press happens in the first frame
        std::vector<int> expectedSeen;
    };
    const Case cases[] = {
        {{1, 1}, {1, 0}},
        {{2, 1}, {1, 0}},
        {{0, 1}, {0, 1}},
        {{0, 0, 3}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        InputFeed::Reset();
        std::vector<int> seen;
        for (std::size_t f = 0; f < c.stepsPerFrame.size(); ++f) {
            const auto press =
                f == 0 ? std::function<void()>([] { InputFeed::SetKey(Key::Space, true); }) : nullptr;
            seen.push_back(Frame(c.stepsPerFrame[f], press, [] { return Input::GetKeyDown(Key::Space); }));
        }
        EXPECT_EQ(seen, c.expectedSeen)
            << "steps per frame starting " << c.stepsPerFrame[0] << "," << c.stepsPerFrame[1];
    }
}

TEST_F(InputTest, ReleaseWithoutAStepStillReachesTheNextStep) {
    const auto upInStep = [] { return Input::GetKeyUp(Key::W); };
    Frame(
        1, [] { InputFeed::SetKey(Key::W, true); }, upInStep);
    EXPECT_EQ(Frame(
                  0, [] { InputFeed::SetKey(Key::W, false); }, upInStep),
              0);
    EXPECT_EQ(Frame(2, nullptr, upInStep), 1);
}

// A tap whose press and release arrive in one poll is still held for that frame.
TEST_F(InputTest, TapWithinOnePollIsHeldForOneFrame) {
    Frame(
        0,
        [] {
            InputFeed::SetMouseButton(MouseButton::Left, true);
            InputFeed::SetMouseButton(MouseButton::Left, false);
        },
        [] { return false; });
    EXPECT_TRUE(Input::GetMouseButtonDown(MouseButton::Left));
    EXPECT_TRUE(Input::GetMouseButton(MouseButton::Left));
    EXPECT_FALSE(Input::GetMouseButtonUp(MouseButton::Left));

    Frame(0, nullptr, [] { return false; });
    EXPECT_FALSE(Input::GetMouseButton(MouseButton::Left));
    EXPECT_TRUE(Input::GetMouseButtonUp(MouseButton::Left));
}

TEST_F(InputTest, AnyKeyDownCoversEveryDevice) {
    const std::pair<const char*, std::function<void()>> presses[] = {
        {"key", [] { InputFeed::SetKey(Key::Digit7, true); }},
        {"mouse", [] { InputFeed::SetMouseButton(MouseButton::Right, true); }},
        {"touch",
         [] {
             InputFeed::TouchDown(4, {0.5f, 0.5f});
         }},
        {"gamepad", [] { InputFeed::SetGamepadButton(GamepadButton::B, true); }},
        {"action", [] { InputFeed::SetActionButton(ActionButton::Jump, true); }},
    };
    const auto any = [] { return Input::AnyKeyDown(); };
    for (const auto& [name, press] : presses) {
        InputFeed::Reset();
        bool frameSaw = false;
        EXPECT_EQ(Frame(0, press, any, &frameSaw), 0) << name;
        EXPECT_TRUE(frameSaw) << name;
        EXPECT_EQ(Frame(1, nullptr, any, &frameSaw), 1) << name << ": the next step still sees it";
        EXPECT_FALSE(frameSaw) << name << ": not down in the next frame";
    }
    InputFeed::Reset();
    bool frameSaw = true;
    Frame(
        0,
        [] {
            InputFeed::MoveMouse({10, 10}, {3, 4});
        },
        any, &frameSaw);
    EXPECT_FALSE(frameSaw) << "motion is not a press";
}

TEST_F(InputTest, TouchPhasesFollowTheFinger) {
    const auto phaseOf = [] {
        const auto touches = Input::Touches();
        return touches.empty() ? std::string("none") : std::to_string(static_cast<int>(touches[0].phase));
    };
    const auto name = [](TouchPhase p) { return std::to_string(static_cast<int>(p)); };
    const auto noStep = [] { return false; };

    Frame(
        0,
        [] {
            InputFeed::TouchDown(9, {0.2f, 0.3f});
        },
        noStep);
    EXPECT_EQ(phaseOf(), name(TouchPhase::Began));
    Frame(
        0,
        [] {
            InputFeed::TouchMove(9, {0.25f, 0.3f});
        },
        noStep);
    EXPECT_EQ(phaseOf(), name(TouchPhase::Moved));
    EXPECT_NEAR(Input::Touches()[0].delta.x, 0.05f, 1e-6f);
    Frame(0, nullptr, noStep);
    EXPECT_EQ(phaseOf(), name(TouchPhase::Stationary));
    Frame(
        0,
        [] {
            InputFeed::TouchUp(9, {0.25f, 0.3f});
        },
        noStep);
    EXPECT_EQ(phaseOf(), name(TouchPhase::Ended));
    Frame(1, nullptr, noStep);
    EXPECT_EQ(phaseOf(), "none");
    EXPECT_TRUE(Input::Touches().empty());
}

TEST_F(InputTest, MoveCombinesKeysSticksAndScriptWithinUnitLength) {
    const auto noStep = [] { return false; };
    Frame(
        0,
        [] {
            InputFeed::SetKey(Key::W, true);
            InputFeed::SetKey(Key::D, true);
        },
        noStep);
    EXPECT_NEAR(Input::Move().Length(), 1.0f, 1e-5f);
    EXPECT_GT(Input::Move().x, 0.0f);
    EXPECT_GT(Input::Move().y, 0.0f);
    EXPECT_FALSE(Input::AnalogMovement());

    InputFeed::Reset();
    Frame(
        0, [] { InputFeed::SetGamepadAxis(GamepadAxis::LeftY, -0.1f); }, noStep);
    EXPECT_EQ(Input::Move(), Vec2{}) << "inside the deadzone";
    Frame(
        0, [] { InputFeed::SetGamepadAxis(GamepadAxis::LeftY, -1.0f); }, noStep);
    EXPECT_NEAR(Input::Move().y, 1.0f, 1e-5f) << "stick up is forward";
    EXPECT_TRUE(Input::AnalogMovement());

    InputFeed::Reset();
    Frame(
        0,
        [] {
            InputFeed::SetActionMove({-1.0f, 0.0f});
        },
        noStep);
    EXPECT_EQ(Input::Move(), Vec2(-1.0f, 0.0f));
    Frame(0, nullptr, noStep);
    EXPECT_EQ(Input::Move(), Vec2{}) << "a scripted move lasts one frame unless renewed";
}

TEST_F(InputTest, MouseTurnsTheViewOnlyWhileTheCursorIsLocked) {
    const auto noStep = [] { return false; };
    Frame(
        0,
        [] {
            InputFeed::MoveMouse({100, 100}, {20, -10});
        },
        noStep);
    EXPECT_EQ(Input::Look(), Vec2{});
    EXPECT_EQ(Input::MouseDelta(), Vec2(20, -10));

    Input::SetCursorLocked(true);
    Frame(
        0,
        [] {
            InputFeed::MoveMouse({100, 100}, {20, -10});
        },
        noStep);
    EXPECT_GT(Input::Look().x, 0.0f);
    EXPECT_LT(Input::Look().y, 0.0f) << "mouse up tilts the view up";
    Frame(0, nullptr, noStep);
    EXPECT_EQ(Input::Look(), Vec2{}) << "deltas are per frame";
}

TEST_F(InputTest, ActionsReadTheirKeysAndButtons) {
    const auto noStep = [] { return false; };
    Frame(
        0,
        [] {
            InputFeed::SetKey(Key::E, true);
            InputFeed::SetGamepadButton(GamepadButton::A, true);
            InputFeed::SetKey(Key::Escape, true);
            InputFeed::SetKey(Key::LeftShift, true);
        },
        noStep);
    EXPECT_TRUE(Input::InteractDown());
    EXPECT_TRUE(Input::JumpDown());
    EXPECT_TRUE(Input::PauseDown());
    EXPECT_TRUE(Input::Sprint());
    Frame(0, nullptr, noStep);
    EXPECT_TRUE(Input::Interact());
    EXPECT_TRUE(Input::Jump());
    EXPECT_FALSE(Input::InteractDown());
    EXPECT_FALSE(Input::PauseDown());
}

TEST_F(InputTest, FocusLossReleasesEverythingHeld) {
    const auto noStep = [] { return false; };
    Frame(
        0,
        [] {
            InputFeed::SetKey(Key::W, true);
            InputFeed::SetGamepadAxis(GamepadAxis::LeftX, 1.0f);
        },
        noStep);
    Frame(
        0, [] { InputFeed::ReleaseAll(); }, noStep);
    EXPECT_FALSE(Input::GetKey(Key::W));
    EXPECT_TRUE(Input::GetKeyUp(Key::W));
    EXPECT_EQ(Input::Move(), Vec2{});
}

TEST_F(InputTest, WindowEventsAreTakenOnce) {
    InputFeed::PushWindowEvent({WindowEvent::Kind::Resized, 800, 600});
    InputFeed::PushWindowEvent({WindowEvent::Kind::ToggleFullscreen});
    const auto events = Input::TakeWindowEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, WindowEvent::Kind::Resized);
    EXPECT_EQ(events[0].width, 800);
    EXPECT_TRUE(Input::TakeWindowEvents().empty());
}

TEST(KeyNames, ReadNamesAndAliases) {
    const std::pair<const char*, std::optional<Key>> cases[] = {
        {"e", Key::E},
        {"E", Key::E},
        {"space", Key::Space},
        {"Left Shift", Key::LeftShift},
        {"left_shift", Key::LeftShift},
        {"shift", Key::LeftShift},
        {"esc", Key::Escape},
        {"F11", Key::F11},
        {"0", Key::Digit0},
        {"9", Key::Digit9},
        {"up", Key::Up},
        {"", std::nullopt},
        {"f13", std::nullopt},
        {"spacebar", std::nullopt},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(KeyFromName(name), key) << "'" << name << "'";
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        ASSERT_FALSE(KeyName(key).empty()) << "key " << k << " has no name";
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
}

}  // namespace
}  // namespace nc::test
