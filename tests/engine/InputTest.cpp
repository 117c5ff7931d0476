// Input state: press latching across frames and physics steps, any-key, touches, actions, key names.
#include "engine/input/Input.h"

#include "CoreFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace nc::test {
namespace {

// Exercises input state directly through the feed, with Frame playing the part of the engine loop:
// it advances a hand-driven clock, runs a poll that feeds events, then runs physics steps. `input`
// is built on that clock, so the same query can answer differently inside a step and in the frame
// around it. Tests either hand Frame a query to ask during the steps or question `input` after it
// returns, when the clock is back outside a step. State carries over from one Frame call to the
// next, so tests with several independent cases call feed.Reset() between them.
class InputTest : public ::testing::Test {
protected:
    // One frame as the loop runs it: poll (the press), then `steps` physics steps. Returns how
    // many of those steps saw `down` true; `frameSaw` gets what a Tick of that frame sees.
    int Frame(int steps, const std::function<void()>& poll, const std::function<bool()>& down,
              bool* frameSaw = nullptr) {
        ++clock.frameCount;
        // BeginFrame has to precede the poll: it ends the previous frame's edges, and whatever is
        // fed afterwards belongs to the new frame.
        feed.BeginFrame();
        if (poll) poll();
        int seen = 0;
        // The query runs before AfterPhysicsStep because that call marks the step's edges as seen,
        // so a second step in the same frame no longer finds them. With zero steps the loop does
        // nothing and the edge stays waiting for a step in a later frame.
        for (int i = 0; i < steps; ++i) {
            clock.inPhysicsStep = true;
            seen += down() ? 1 : 0;
            clock.inPhysicsStep = false;
            feed.AfterPhysicsStep();
        }
        // Asked after the steps, so it also shows that a step which saw the press does not hide it
        // from the rest of the frame.
        if (frameSaw) *frameSaw = down();
        return seen;
    }

    // Declaration order matters: `input` is built from `clock` and `feed` from `input`.
    Time clock;
    Input input{clock};
    InputFeed feed{input};
};

// GetKeyDown and GetKeyUp are edges lasting one frame, while GetKey is the level between them. The
// four frames are press, idle while held, release and idle, which should give down and held, held
// only, up only, then no edge at all.
TEST_F(InputTest, PressIsDownForTheWholeFrameAndHeldUntilReleased) {
    const auto eDown = [&] { return input.GetKeyDown(Key::E); };
    bool frameSaw = false;
    Frame(
        1, [&] { feed.SetKey(Key::E, true); }, eDown, &frameSaw);
    EXPECT_TRUE(frameSaw);
    EXPECT_TRUE(input.GetKeyDown(Key::E)) << "a second query in the same frame";
    EXPECT_TRUE(input.GetKey(Key::E));

    Frame(1, nullptr, eDown, &frameSaw);
    EXPECT_FALSE(frameSaw);
    EXPECT_TRUE(input.GetKey(Key::E));
    EXPECT_FALSE(input.GetKeyUp(Key::E));

    Frame(
        1, [&] { feed.SetKey(Key::E, false); }, eDown);
    EXPECT_FALSE(input.GetKey(Key::E));
    EXPECT_TRUE(input.GetKeyUp(Key::E));
    Frame(1, nullptr, eDown);
    EXPECT_FALSE(input.GetKeyUp(Key::E));
}

// However the frames and steps fall, exactly one physics step sees the press: the first one
// that runs at or after it.
TEST_F(InputTest, PhysicsStepsSeeEachPressOnce) {
    struct Case {
        std::vector<int> stepsPerFrame;  // the press happens in the first frame
        std::vector<int> expectedSeen;
    };
    // In {0, 0, 3} the press comes in a frame without steps, waits through another such frame, and
    // is taken by the first of the three steps in the last one, giving {0, 0, 1}. In {2, 1} the
    // first frame's two steps must count 1 between them, not 2.
    const Case cases[] = {
        {{1, 1}, {1, 0}},
        {{2, 1}, {1, 0}},
        {{0, 1}, {0, 1}},
        {{0, 0, 3}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // Space is never released within a case, so the Reset is what lets the next one start with
        // the key up.
        feed.Reset();
        std::vector<int> seen;
        for (std::size_t f = 0; f < c.stepsPerFrame.size(); ++f) {
            // A lambda and nullptr have no common type, so the lambda is wrapped by hand. From the
            // second frame on the function is empty and Frame skips the poll.
            const auto press =
                f == 0 ? std::function<void()>([&] { feed.SetKey(Key::Space, true); }) : nullptr;
            seen.push_back(Frame(c.stepsPerFrame[f], press, [&] { return input.GetKeyDown(Key::Space); }));
        }
        EXPECT_EQ(seen, c.expectedSeen)
            << "steps per frame starting " << c.stepsPerFrame[0] << "," << c.stepsPerFrame[1];
    }
}

// Release edges are carried over like press edges. The second frame has no step and so counts 0;
// of the two steps in the third, only the first sees the release, giving 1.
TEST_F(InputTest, ReleaseWithoutAStepStillReachesTheNextStep) {
    const auto upInStep = [&] { return input.GetKeyUp(Key::W); };
    Frame(
        1, [&] { feed.SetKey(Key::W, true); }, upInStep);
    EXPECT_EQ(Frame(
                  0, [&] { feed.SetKey(Key::W, false); }, upInStep),
              0);
    EXPECT_EQ(Frame(2, nullptr, upInStep), 1);
}

// A tap whose press and release arrive in one poll is still held for that frame.
TEST_F(InputTest, TapWithinOnePollIsHeldForOneFrame) {
    // If the release took effect at once, the button would already be up at the first query and a
    // quick tap would never read as held. Its up edge therefore shows one frame later, in the idle
    // frame below.
    Frame(
        0,
        [&] {
            feed.SetMouseButton(MouseButton::Left, true);
            feed.SetMouseButton(MouseButton::Left, false);
        },
        [&] { return false; });
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Left));
    EXPECT_TRUE(input.GetMouseButton(MouseButton::Left));
    EXPECT_FALSE(input.GetMouseButtonUp(MouseButton::Left));

    Frame(0, nullptr, [&] { return false; });
    EXPECT_FALSE(input.GetMouseButton(MouseButton::Left));
    EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Left));
}

TEST_F(InputTest, AnyKeyDownCoversEveryDevice) {
    const std::pair<const char*, std::function<void()>> presses[] = {
        {"key", [&] { feed.SetKey(Key::Digit7, true); }},
        {"mouse", [&] { feed.SetMouseButton(MouseButton::Right, true); }},
        {"touch",
         [&] {
             feed.TouchDown(4, {0.5f, 0.5f});
         }},
        {"gamepad", [&] { feed.SetGamepadButton(GamepadButton::B, true); }},
        {"action", [&] { feed.SetActionButton(ActionButton::Jump, true); }},
    };
    const auto any = [&] { return input.AnyKeyDown(); };
    for (const auto& [name, press] : presses) {
        feed.Reset();
        bool frameSaw = false;
        // The first frame has no steps, so the count is 0 while the Tick sees the press. In the
        // next frame the roles swap: its one step still finds the press, but its Tick does not.
        EXPECT_EQ(Frame(0, press, any, &frameSaw), 0) << name;
        EXPECT_TRUE(frameSaw) << name;
        EXPECT_EQ(Frame(1, nullptr, any, &frameSaw), 1) << name << ": the next step still sees it";
        EXPECT_FALSE(frameSaw) << name << ": not down in the next frame";
    }
    feed.Reset();
    // Starts as true so that the check below can pass only if Frame really wrote false.
    bool frameSaw = true;
    Frame(
        0,
        [&] {
            feed.MoveMouse({10, 10}, {3, 4});
        },
        any, &frameSaw);
    EXPECT_FALSE(frameSaw) << "motion is not a press";
}

// One finger passes through Began, Moved, Stationary and Ended, a frame each. An ended touch stays
// listed for the frame of its release, so readers can notice it, and is gone in the next.
TEST_F(InputTest, TouchPhasesFollowTheFinger) {
    // Phases are compared as number strings so that an empty list can answer "none" instead of
    // being indexed.
    const auto phaseOf = [&] {
        const auto touches = input.Touches();
        return touches.empty() ? std::string("none") : std::to_string(static_cast<int>(touches[0].phase));
    };
    const auto name = [&](TouchPhase p) { return std::to_string(static_cast<int>(p)); };
    const auto noStep = [&] { return false; };

    Frame(
        0,
        [&] {
            feed.TouchDown(9, {0.2f, 0.3f});
        },
        noStep);
    EXPECT_EQ(phaseOf(), name(TouchPhase::Began));
    Frame(
        0,
        [&] {
            feed.TouchMove(9, {0.25f, 0.3f});
        },
        noStep);
    EXPECT_EQ(phaseOf(), name(TouchPhase::Moved));
    // The delta is the movement since the last frame, 0.25 - 0.2 = 0.05; the tolerance is there
    // because 0.2 has no exact float form.
    EXPECT_NEAR(input.Touches()[0].delta.x, 0.05f, 1e-6f);
    Frame(0, nullptr, noStep);
    EXPECT_EQ(phaseOf(), name(TouchPhase::Stationary));
    Frame(
        0,
        [&] {
            feed.TouchUp(9, {0.25f, 0.3f});
        },
        noStep);
    EXPECT_EQ(phaseOf(), name(TouchPhase::Ended));
    Frame(1, nullptr, noStep);
    EXPECT_EQ(phaseOf(), "none");
    EXPECT_TRUE(input.Touches().empty());
}

// W and D together would sum to (1, 1), about 1.41 long, so the result has to be scaled back to
// length 1 or diagonal movement would be faster. AnalogMovement tells the two sources apart: false
// for keys, true for a stick.
TEST_F(InputTest, MoveCombinesKeysSticksAndScriptWithinUnitLength) {
    const auto noStep = [&] { return false; };
    Frame(
        0,
        [&] {
            feed.SetKey(Key::W, true);
            feed.SetKey(Key::D, true);
        },
        noStep);
    EXPECT_NEAR(input.Move().Length(), 1.0f, 1e-5f);
    EXPECT_GT(input.Move().x, 0.0f);
    EXPECT_GT(input.Move().y, 0.0f);
    EXPECT_FALSE(input.AnalogMovement());

    // W and D are still held here and would hide what the stick does in the deadzone check.
    feed.Reset();
    Frame(
        0, [&] { feed.SetGamepadAxis(GamepadAxis::LeftY, -0.1f); }, noStep);
    EXPECT_EQ(input.Move(), Vec2{}) << "inside the deadzone";
    // The stick's axis is negative upwards while Move's y is positive forwards, so -1 has to come
    // out as +1.
    Frame(
        0, [&] { feed.SetGamepadAxis(GamepadAxis::LeftY, -1.0f); }, noStep);
    EXPECT_NEAR(input.Move().y, 1.0f, 1e-5f) << "stick up is forward";
    EXPECT_TRUE(input.AnalogMovement());

    feed.Reset();
    Frame(
        0,
        [&] {
            feed.SetActionMove({-1.0f, 0.0f});
        },
        noStep);
    EXPECT_EQ(input.Move(), Vec2(-1.0f, 0.0f));
    Frame(0, nullptr, noStep);
    EXPECT_EQ(input.Move(), Vec2{}) << "a scripted move lasts one frame unless renewed";
}

// MouseDelta reports motion whether or not the cursor is locked; only Look depends on the lock.
// The second move repeats the position (100, 100) with a non-zero delta, so the delta must be
// taken as fed and not worked out from positions, which stand still.
TEST_F(InputTest, MouseTurnsTheViewOnlyWhileTheCursorIsLocked) {
    const auto noStep = [&] { return false; };
    Frame(
        0,
        [&] {
            feed.MoveMouse({100, 100}, {20, -10});
        },
        noStep);
    EXPECT_EQ(input.Look(), Vec2{});
    EXPECT_EQ(input.MouseDelta(), Vec2(20, -10));

    input.SetCursorLocked(true);
    Frame(
        0,
        [&] {
            feed.MoveMouse({100, 100}, {20, -10});
        },
        noStep);
    EXPECT_GT(input.Look().x, 0.0f);
    EXPECT_LT(input.Look().y, 0.0f) << "mouse up tilts the view up";
    Frame(0, nullptr, noStep);
    EXPECT_EQ(input.Look(), Vec2{}) << "deltas are per frame";
}

TEST_F(InputTest, ActionsReadTheirKeysAndButtons) {
    const auto noStep = [&] { return false; };
    Frame(
        0,
        [&] {
            feed.SetKey(Key::E, true);
            feed.SetGamepadButton(GamepadButton::A, true);
            feed.SetKey(Key::Escape, true);
            feed.SetKey(Key::LeftShift, true);
        },
        noStep);
    EXPECT_TRUE(input.InteractDown());
    EXPECT_TRUE(input.JumpDown());
    EXPECT_TRUE(input.PauseDown());
    EXPECT_TRUE(input.Sprint());
    // An idle frame separates the two kinds of query: Interact and Jump stay true while held,
    // whereas the Down forms have already ended.
    Frame(0, nullptr, noStep);
    EXPECT_TRUE(input.Interact());
    EXPECT_TRUE(input.Jump());
    EXPECT_FALSE(input.InteractDown());
    EXPECT_FALSE(input.PauseDown());
    // Sprint on a gamepad: the left trigger pulled past half way.
    Frame(
        0,
        [&] {
            // Shift must go up first, or the key alone would keep Sprint true and hide the
            // trigger's answer at 0.3.
            feed.SetKey(Key::LeftShift, false);
            feed.SetGamepadAxis(GamepadAxis::LeftTrigger, 0.3f);
        },
        noStep);
    EXPECT_FALSE(input.Sprint());
    Frame(
        0, [&] { feed.SetGamepadAxis(GamepadAxis::LeftTrigger, 0.8f); }, noStep);
    EXPECT_TRUE(input.Sprint());
}

// ReleaseAll behaves as a release and not as a silent wipe: W still gives its up edge in that
// frame, so code waiting for the release is not left hanging. The stick has to go back to centre
// too, or Move would stay at full tilt.
TEST_F(InputTest, FocusLossReleasesEverythingHeld) {
    const auto noStep = [&] { return false; };
    Frame(
        0,
        [&] {
            feed.SetKey(Key::W, true);
            feed.SetGamepadAxis(GamepadAxis::LeftX, 1.0f);
        },
        noStep);
    Frame(
        0, [&] { feed.ReleaseAll(); }, noStep);
    EXPECT_FALSE(input.GetKey(Key::W));
    EXPECT_TRUE(input.GetKeyUp(Key::W));
    EXPECT_EQ(input.Move(), Vec2{});
}

// Nothing here begins a frame, so window events are available as soon as they are pushed. Taking
// them empties the queue.
TEST_F(InputTest, WindowEventsAreTakenOnce) {
    feed.PushWindowEvent({WindowEvent::Kind::Resized, 800, 600});
    feed.PushWindowEvent({WindowEvent::Kind::ToggleFullscreen});
    const auto events = input.TakeWindowEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, WindowEvent::Kind::Resized);
    EXPECT_EQ(events[0].width, 800);
    EXPECT_TRUE(input.TakeWindowEvents().empty());
}

TEST(KeyNames, ReadNamesAndAliases) {
    // Case is ignored, a space and an underscore are equal, and some keys have short aliases.
    // Names must match whole: "spacebar" begins with "space" but is no key, and unknown or empty
    // text gives nullopt instead of a nearest match.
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
    // Walks the enum up to Count, so a key added without a name fails here. The round trip also
    // fails if two keys share a name, because KeyFromName can return only one of them.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        ASSERT_FALSE(KeyName(key).empty()) << "key " << k << " has no name";
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
}

}  // namespace
}  // namespace nc::test
