// The SDL input device, fed events pushed into SDL's own queue: key and button mapping, window
// events, fullscreen shortcuts and focus loss.
#include "engine/input/Input.h"
#include "engine/platform/SdlInput.h"

#include "CoreFixtures.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace nc::test {
namespace {

// Pushes synthetic events into SDL's own queue and checks what the engine's Input reports after
// the device has drained them. A test queues events with the Push helpers, calls Poll to start a
// frame and feed it, then reads the state from input. Events pushed before one Poll belong to the
// same frame, so a press and the check that it has ended need separate Polls. The queue is global
// to the process, which is why SetUp flushes it before creating the device. TearDown destroys the
// device while the SDL events subsystem is still running.
class InputSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counted, so that a window another test keeps open is left alone.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        feed.Reset();
        device = CreateSdlInput();
    }
    void TearDown() override {
        device.reset();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        feed.Reset();
    }

    void Poll() {
        // BeginFrame has to come first: it ends the previous frame's presses, so GetKeyDown
        // answers for the events of this Poll alone.
        feed.BeginFrame();
        device->Poll(feed, engine);
    }
    // SDL copies the event into its queue, so passing a local is fine. SDL_PushEvent returns 1
    // when queued, 0 when filtered and a negative value on error. A failed ASSERT returns from
    // this helper but does not stop the calling test.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static void PushKey(SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = code;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        Push(e);
    }
    static void PushWindow(Uint8 event, int w = 0, int h = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = w;
        e.window.data2 = h;
        Push(e);
    }
    std::vector<WindowEvent::Kind> Kinds() {
        std::vector<WindowEvent::Kind> kinds;
        for (const WindowEvent& e : input.TakeWindowEvents()) kinds.push_back(e.kind);
        return kinds;
    }

    // Declaration order matters: input is built from the engine's time and feed from input, so
    // each must exist before the next.
    Engine engine{NC_TEST_TMP};
    Input input{engine.Context().time};
    InputFeed feed{input};
    std::unique_ptr<InputDevice> device;
};

TEST_F(InputSdlTest, ScancodesMapToKeys) {
    // Mostly the ends of runs. SDL numbers the digit row 1 to 9 and then 0 (scancodes 30 to 39),
    // so 0 needs its own case: an offset counted from 0 would go wrong.
    const std::pair<SDL_Scancode, Key> cases[] = {
        {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_1, Key::Digit1},
        {SDL_SCANCODE_9, Key::Digit9},
        {SDL_SCANCODE_0, Key::Digit0},
        {SDL_SCANCODE_F1, Key::F1},
        {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_SPACE, Key::Space},
        {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_KP_ENTER, Key::Enter},
        {SDL_SCANCODE_GRAVE, Key::Backquote},
    };
    for (const auto& [code, key] : cases) {
        PushKey(code, true);
        Poll();
        EXPECT_TRUE(input.GetKeyDown(key)) << KeyName(key);
        // The release gets its own frame, so the next case starts with no key held.
        PushKey(code, false);
        Poll();
        EXPECT_FALSE(input.GetKey(key)) << KeyName(key);
    }
}

TEST_F(InputSdlTest, KeyRepeatIsNotAPress) {
    PushKey(SDL_SCANCODE_E, true);
    Poll();
    PushKey(SDL_SCANCODE_E, true, KMOD_NONE, 1);
    Poll();
    EXPECT_TRUE(input.GetKey(Key::E));
    EXPECT_FALSE(input.GetKeyDown(Key::E));
}

TEST_F(InputSdlTest, WindowEventsReachTheQueue) {
    PushWindow(SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 720);
    PushKey(SDL_SCANCODE_F11, true);
    // Six events are pushed in all, but four window events come out: the release and the plain
    // Return add none.
    PushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
    PushKey(SDL_SCANCODE_RETURN, false);
    PushKey(SDL_SCANCODE_RETURN, true);  // Enter alone is only a key
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Poll();
    const auto events = input.TakeWindowEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, WindowEvent::Kind::Resized);
    EXPECT_EQ(events[0].width, 1280);
    EXPECT_EQ(events[0].height, 720);
    EXPECT_EQ(events[1].kind, WindowEvent::Kind::ToggleFullscreen);
    EXPECT_EQ(events[2].kind, WindowEvent::Kind::ToggleFullscreen);
    EXPECT_EQ(events[3].kind, WindowEvent::Kind::CloseRequested);
}

TEST_F(InputSdlTest, FocusLossReleasesHeldKeys) {
    PushKey(SDL_SCANCODE_W, true);
    Poll();
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    Poll();
    EXPECT_FALSE(input.GetKey(Key::W)) << "its release happens while another window has focus";
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    Poll();
    // The two events came from separate Polls, so the window queue must keep its contents across
    // frames until taken.
    EXPECT_EQ(Kinds(), (std::vector{WindowEvent::Kind::FocusLost, WindowEvent::Kind::FocusGained}));
}

TEST_F(InputSdlTest, MouseTouchAndControllerEvents) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 40;
    motion.motion.y = 30;
    motion.motion.xrel = 4;
    motion.motion.yrel = -3;
    Push(motion);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    Push(click);
    // The left button must stay up below, although this event says it went down.
    SDL_Event synthetic = click;  // SDL's copy of a touch: the touch itself counts instead
    synthetic.button.button = SDL_BUTTON_LEFT;
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    Push(synthetic);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 3;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.75f;
    Push(finger);
    SDL_Event button{};
    button.type = SDL_CONTROLLERBUTTONDOWN;
    button.cbutton.button = SDL_CONTROLLER_BUTTON_START;
    Push(button);
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    // The largest value of SDL's signed 16-bit axis, which must scale to exactly 1.0.
    axis.caxis.value = 32767;
    Push(axis);
    Poll();

    // The button events queued after the motion carry x and y of 0, so this also shows that a
    // click does not move the pointer.
    EXPECT_EQ(input.MousePosition(), Vec2(40, 30));
    EXPECT_EQ(input.MouseDelta(), Vec2(4, -3));
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Right));
    EXPECT_FALSE(input.GetMouseButton(MouseButton::Left));
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].position, Vec2(0.25f, 0.75f));
    EXPECT_TRUE(input.PauseDown());
    EXPECT_FLOAT_EQ(input.GetGamepadAxis(GamepadAxis::LeftX), 1.0f);
    // The controller events were queued last, after the mouse and the finger, so the gamepad wins.
    EXPECT_EQ(input.LastDevice(), InputDeviceKind::Gamepad);
}

}  // namespace
}  // namespace nc::test
