// Animation: keyframe sampling, clips and controllers read from data, parameters, transitions,
// playback speed, events, and the tracks that drive transforms, fields, flags and materials.
#include "AnimFixtures.h"
#include "../VecExpect.h"

#include "engine/anim/Animator.h"
#include "engine/core/Register.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

namespace nc::test {

// Checks how keyframe curves are sampled, how clips and controllers load from JSON, and how an
// Animator applies them to a small scene. The tests go from the inside out: curves alone, then the
// loader's error texts, then a walker with a controller of four states, and last the tracks that
// write to component fields, active flags and material colours. The Animator tests set parameters
// or speed, step time in fixed amounts, and then read transforms, state names and the calls
// recorded by AnimProbe. Frame lengths and key values are picked so that each expected number can
// be worked out by hand.
NC_COMPONENT(AnimProbe, NC_OP(Step), NC_OP(Mark))

namespace {

// Takes the keys by value so that the tests can pass brace lists. Nothing here sorts or checks
// them, so they must already be in time order.
Curve MakeCurve(ValueKind kind, std::vector<Keyframe> keys) {
    Curve c;
    c.kind = kind;
    c.keys = std::move(keys);
    return c;
}

// The easing of a key shapes the span that starts at it, which is why just the first key takes the
// ease of the case. Times outside the keys give the nearest end value: -1 s gives 0 and 5 s gives
// 10. Smooth at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625 of the way, so 1.5625; In at 0.5 is
// 0.5 squared, so 2.5, and Out mirrors it at 7.5.
TEST(CurveTest, SamplesKeysWithTheirEasing) {
    struct Case {
        CurveEase ease;
        float time;
        float expected;
    };
    // Keys 0 -> 10 over 0..1 s, then held to 2 s.
    const Case cases[] = {
        {CurveEase::Linear, -1.0f, 0.0f},    {CurveEase::Linear, 0.0f, 0.0f},
        {CurveEase::Linear, 0.25f, 2.5f},    {CurveEase::Linear, 1.0f, 10.0f},
        {CurveEase::Linear, 5.0f, 10.0f},    {CurveEase::Step, 0.99f, 0.0f},
        {CurveEase::Step, 1.0f, 10.0f},      {CurveEase::Smooth, 0.5f, 5.0f},
        {CurveEase::Smooth, 0.25f, 1.5625f}, {CurveEase::In, 0.5f, 2.5f},
        {CurveEase::Out, 0.5f, 7.5f},        {CurveEase::In, 1.5f, 10.0f},
    };
    for (const Case& c : cases) {
        const Curve curve = MakeCurve(ValueKind::Float, {{0.0f, {0, 0, 0, 0}, c.ease},
                                                         {1.0f, {10, 0, 0, 0}, CurveEase::Linear},
                                                         {2.0f, {10, 0, 0, 0}, CurveEase::Linear}});
        EXPECT_NEAR(curve.Sample(c.time).x, c.expected, 1e-4f)
            << "ease " << static_cast<int>(c.ease) << " at " << c.time;
    }
}

// From 10 to 350 degrees the short way is 20 degrees through 0, so the middle must be the
// identity. Blending the angles as plain numbers would end up at 180 instead.
TEST(CurveTest, RotationsTakeTheShortWayAndFlagsSwitchAtTheirKey) {
    const Quat a = Quat::Euler(0, 10, 0), b = Quat::Euler(0, 350, 0);
    const Curve turn =
        MakeCurve(ValueKind::Rotation, {{0.0f, {a.x, a.y, a.z, a.w}}, {1.0f, {b.x, b.y, b.z, b.w}}});
    const Vec4 mid = turn.Sample(0.5f);
    EXPECT_NEAR(Angle(Quat{mid.x, mid.y, mid.z, mid.w}, Quat::Identity()), 0.0f, 0.01f);

    // A flag has no value in between: at 0.9 s it still holds the first key, and it changes
    // exactly on the key at 1 s, not after it.
    const Curve flag = MakeCurve(ValueKind::Bool, {{0.0f, {0, 0, 0, 0}}, {1.0f, {1, 0, 0, 0}}});
    EXPECT_EQ(flag.Sample(0.9f).x, 0.0f);
    EXPECT_EQ(flag.Sample(1.0f).x, 1.0f);
}

class AnimDataTest : public AnimFixture {};

// Authors fix their data from these messages, so the test compares the wording and, in some cases,
// the file, line and column. Each text holds one mistake, and the match is a substring search, so
// a message may say more than the table does.
TEST_F(AnimDataTest, BadClipsAndControllersSayWhereAndWhat) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The index in the table becomes part of the file name, so the first case must stay first to
    // match "c0.json". Spaces inside the JSON count too, since 1:77 is a position in that text.
    const Case clips[] = {
        {R"({"tracks": [{"property": "position", "keys": [{"t": 1, "v": [0,0,0]}, {"t": 0.5, "v": [1,0,0]}]}]})",
         "c0.json:1:77: t: keys out of time order (expected a time at or after the key before)"},
        {R"({"tracks": [{"property": "spin", "keys": []}]})",
         "expected one of position, rotation, scale, active"},
        {R"({"tracks": [{"component": "Nobody", "field": "x", "keys": []}]})",
         "unknown component type 'Nobody'"},
        {R"({"tracks": [{"component": "AnimProbe", "field": "count", "keys": [{"t": 0, "v": 1}]}]})",
         "field 'count' cannot be animated"},
        {R"({"tracks": [{"property": "active", "keys": [{"t": 0, "v": 1}]}]})", "expected true or false"},
        {R"({"loop": true, "events": [{"t": 0, "op": "Step"}]})",
         "a looping clip of length 0 (expected a length above 0 for a looping clip)"},
        {R"({"length": 1, "events": [{"t": 2, "op": "Step"}]})", "event after the end of the clip"},
        {R"({"length": 1, "speed": 2})", "unknown key 'speed'"},
    };
    for (std::size_t i = 0; i < std::size(clips); ++i) {
        const std::string error =
            LoadError<AnimationClip>("anim/c" + std::to_string(i) + ".json", clips[i].text);
        EXPECT_NE(error.find(clips[i].message), std::string::npos) << error;
    }
    content.Write("anim/idle.json", R"({"length": 1, "loop": true})");
    const Case controllers[] = {
        {R"({"states": [{"name": "Idle", "clip": "missing.json"}]})", "cannot"},
        {R"({"states": [{"name": "Idle"}], "transitions": [{"from": "Idle", "to": "Run"}]})",
         "no state 'Run'"},
        {R"({"states": [{"name": "Idle"}], "transitions": [{"from": "Idle", "to": "Idle", "when": [{"param": "Go", "is": true}]}]})",
         "no parameter 'Go'"},
        {R"({"parameters": {"Go": {"type": "trigger"}}, "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "when": [{"param": "Go", "is": true}]}]})",
         "k3.json:2:63: [0]: got {\"is\":true,\"param\":\"Go\"} (expected a trigger condition {\"param\": "
         "\"Name\"})"},
        {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "any", "to": "B"}]})",
         "k4.json:1:60: [0]: got {\"from\":\"any\",\"to\":\"B\"} "
         "(expected a condition for a transition from any state)"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "a second state 'A'"},
        {R"({"parameters": {"Go": {"type": "flag"}}, "states": [{"name": "A"}]})",
         "expected one of bool, trigger, float"},
    };
    for (std::size_t i = 0; i < std::size(controllers); ++i) {
        const std::string error =
            LoadError<AnimatorController>("anim/k" + std::to_string(i) + ".json", controllers[i].text);
        EXPECT_NE(error.find(controllers[i].message), std::string::npos) << error;
    }
}

// A walker: "Idle" holds the leg at rest, "Walk" swings it over a 1 s loop with a step at 0.25 s and
// 0.75 s; "IsWalk" switches between them with a blend of 0.5 s; the trigger "Wave" raises the arm once.
class AnimatorTest : public AnimFixture {
protected:
    // The leg moves from 0 to 1 in one second, so once a blend is over its x is simply the time
    // within the walk loop. The event at 0.25 s calls Step and the one at 0.75 s calls Mark with
    // 7, which lets the tests tell them apart.
    void SetUp() override {
        content.Write("anim/walk.json", R"({"loop": true, "length": 1,
            "tracks": [{"path": "Leg", "property": "position", "keys": [{"t": 0, "v": [0,0,0]}, {"t": 1, "v": [1,0,0]}]}],
            "events": [{"t": 0.25, "op": "Step"}, {"t": 0.75, "op": "Mark", "arg": 7}]})");
        content.Write("anim/wave.json", R"({"length": 0.5,
            "tracks": [{"path": "Arm", "property": "rotation", "keys": [{"t": 0, "v": [0,0,0]}, {"t": 0.5, "v": [0,0,90]}]}],
            "events": [{"t": 0.5, "op": "Step"}]})");
        content.Write("anim/fast.json", R"({"loop": true, "length": 1,
            "tracks": [{"path": "Leg", "property": "scale", "keys": [{"t": 0, "v": [2,2,2]}]}]})");
        // Two tests erase the transition at index 1, Walk to Run, so the order of this list
        // matters. "playbackSpeed" is not declared among the parameters: its condition follows the
        // animator's speed field. Just the first transition names a blend; the others switch at
        // once.
        controller = Load<AnimatorController>("anim/walker.json", R"({
            "parameters": {"IsWalk": {"type": "bool"}, "Wave": {"type": "trigger"}, "Effort": {"type": "float", "default": 0.5}},
            "default": "Idle",
            "states": [{"name": "Idle"}, {"name": "Walk", "clip": "walk.json"}, {"name": "Wave", "clip": "wave.json"},
                       {"name": "Run", "clip": "fast.json"}],
            "transitions": [
                {"from": "Idle", "to": "Walk", "when": [{"param": "IsWalk", "is": true}], "blend": 0.5},
                {"from": "Walk", "to": "Run", "when": [{"param": "playbackSpeed", "greater": 1.5}]},
                {"from": "Walk", "to": "Idle", "when": [{"param": "IsWalk", "is": false}]},
                {"from": "any", "to": "Wave", "when": [{"param": "Wave"}]}]})");
        body = scene->CreateObject("Body");
        leg = scene->CreateObject("Leg", body);
        arm = scene->CreateObject("Arm", body);
        probe = body->AddComponent<AnimProbe>();
        animator = body->AddComponent<Animator>();
        animator->controller = controller;
    }

    std::shared_ptr<AnimatorController> controller;
    // The names "Leg" and "Arm" must match the track paths in the clips, as tracks find their
    // targets by child name below the object with the Animator.
    SceneObject *body = nullptr, *leg = nullptr, *arm = nullptr;
    AnimProbe* probe = nullptr;
    Animator* animator = nullptr;
};

// The transition is taken and the new clip advanced within the same frame. After 0.25 s the walk
// gives x = 0.25, and the blend is at 0.25 / 0.5 = half, so the leg is at 0.125. After 0.25 s more
// the blend is over and x is the walk's own 0.5.
TEST_F(AnimatorTest, BoolParametersTransitionWithABlend) {
    Run(0.5f, 0.1f);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    animator->SetBool("IsWalk", true);
    engine.Frame(0.25f);  // a quarter into the walk, half way through the blend from rest
    EXPECT_EQ(animator->CurrentState(), "Walk");
    EXPECT_TRUE(animator->InTransition());
    EXPECT_NEAR(leg->GetTransform().LocalPosition().x, 0.125f, 1e-4f);
    engine.Frame(0.25f);
    EXPECT_FALSE(animator->InTransition());
    EXPECT_NEAR(leg->GetTransform().LocalPosition().x, 0.5f, 1e-4f);
    animator->SetBool("IsWalk", false);
    engine.Frame(0.1f);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_NEAR(leg->GetTransform().LocalPosition().x, 0.0f, 1e-6f);  // rest again, no blend back
}

// The transition starts from any state, Wave included, so a trigger that stayed set would start
// the wave again every frame. The clip does not loop: after 0.5 s the arm keeps the last key at 90
// degrees, and the event placed exactly on the end must still fire, but not again while the pose
// is held.
TEST_F(AnimatorTest, ATriggerIsSpentByTheTransitionThatTakesIt) {
    animator->SetTrigger("Wave");
    EXPECT_TRUE(animator->GetBool("Wave"));
    engine.Frame(0.1f);
    EXPECT_EQ(animator->CurrentState(), "Wave");
    EXPECT_FALSE(animator->GetBool("Wave"));
    Run(1.0f, 0.1f);
    EXPECT_EQ(animator->CurrentState(), "Wave");  // not taken again
    EXPECT_NEAR(Angle(arm->GetTransform().LocalRotation(), Quat::Euler(0, 0, 90)), 0.0f, 0.01f);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"step@5"}));  // the end event, once
}

// The leg must stay put for a full second at speed 0 and then carry on from the same place,
// without catching up on the time that went by.
TEST_F(AnimatorTest, PlaybackSpeedScalesTimeAndZeroFreezes) {
    animator->SetBool("IsWalk", true);
    Run(0.5f, 0.1f);
    const float x = leg->GetTransform().LocalPosition().x;
    animator->speed = 0.0f;
    Run(1.0f, 0.1f);
    EXPECT_FLOAT_EQ(leg->GetTransform().LocalPosition().x, x);
    // Going on from 0.5 s to 0.6 s passes neither 0.25 nor 0.75, so the resumed frame must add no
    // call.
    const std::size_t calls = probe->calls.size();
    animator->speed = 1.0f;
    engine.Frame(0.1f);
    EXPECT_NEAR(leg->GetTransform().LocalPosition().x, x + 0.1f, 1e-4f);
    EXPECT_EQ(probe->calls.size(), calls);
}

// Without the Walk to Run transition a speed of 2 stays in the walk, so one frame of 0.2 s moves
// it by 0.4 s, from 0.5 to 0.9.
TEST_F(AnimatorTest, PlaybackSpeedTwoPlaysTwiceAsFastAndCanPickAState) {
    animator->SetBool("IsWalk", true);
    Run(0.5f, 0.1f);  // blend over: walk at 0.5 s
    EXPECT_NEAR(leg->GetTransform().LocalPosition().x, 0.5f, 1e-4f);
    controller->transitions.erase(controller->transitions.begin() + 1);  // keep walking at speed 2
    animator->speed = 2.0f;
    engine.Frame(0.2f);
    EXPECT_NEAR(leg->GetTransform().LocalPosition().x, 0.9f, 1e-4f);
}

// The 0.6 s run outlasts the blend of 0.5 s, so the animator is settled in Walk. Speed 2 is above
// the limit of 1.5, and Run takes over without a blend, so its single key gives the full scale of
// 2 in that very frame.
TEST_F(AnimatorTest, ThePlaybackSpeedConditionChoosesTheFasterCycle) {
    animator->SetBool("IsWalk", true);
    Run(0.6f, 0.1f);
    animator->speed = 2.0f;
    engine.Frame(0.1f);
    EXPECT_EQ(animator->CurrentState(), "Run");
    ExpectNear(leg->GetTransform().LocalScale(), {2, 2, 2});
}

TEST_F(AnimatorTest, EventsFireOncePerPassAtAnyFrameRateAndSpeed) {
    struct Case {
        float dt;
        float speed;
    };
    controller->transitions.erase(controller->transitions.begin() + 1);  // keep walking at speed 2
    for (const Case c : {Case{0.1f, 1.0f}, Case{1.0f / 240.0f, 1.0f}, Case{0.1f, 2.0f},
                         Case{1.0f / 240.0f, 2.0f}, Case{0.7f, 2.0f}}) {
        // Each case gets its own walker and probe, so counts do not add up across cases. Evaluate
        // is called directly instead of engine.Frame, so time passes for this animator alone and
        // with exactly the given dt.
        auto* other = scene->CreateObject("Walker");
        scene->CreateObject("Leg", other);
        scene->CreateObject("Arm", other);
        auto* p = other->AddComponent<AnimProbe>();
        auto* a = other->AddComponent<Animator>();
        a->controller = controller;
        a->SetBool("IsWalk", true);
        a->speed = c.speed;
        // 2.9 s of walking passes each event's time 3 times at speed 1 and 6 times at speed 2.
        const int frames = static_cast<int>(2.9f / c.dt);
        for (int i = 0; i < frames; ++i) a->Evaluate(c.dt);
        const long steps =
            std::count_if(p->calls.begin(), p->calls.end(), [](auto& s) { return s.starts_with("step"); });
        const long marks = std::count(p->calls.begin(), p->calls.end(), "mark 7");
        // The count comes from the time really played, as the division above drops a part frame.
        // With dt 0.7 and speed 2 there are 4 frames and 5.6 s: the event at 0.25 is due
        // floor(5.35) + 1 = 6 times, the one at 0.75 floor(4.85) + 1 = 5 times.
        const float passed = static_cast<float>(frames) * c.dt * c.speed;
        const auto expected = [&](float at) { return static_cast<long>(std::floor(passed - at)) + 1; };
        EXPECT_EQ(steps, expected(0.25f)) << "dt " << c.dt << " speed " << c.speed;
        EXPECT_EQ(marks, expected(0.75f)) << "dt " << c.dt << " speed " << c.speed;
    }
}

// A script may set a wrong name every frame, so the second call must not log again. Reading the
// unknown name gives false and adds no line either.
TEST_F(AnimatorTest, UnknownParametersAreReportedOnceAndChangeNothing) {
    LogCapture log;
    animator->SetBool("IsRunning", true);
    animator->SetBool("IsRunning", true);
    EXPECT_FALSE(animator->GetBool("IsRunning"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("has no parameter 'IsRunning'"), std::string::npos) << log.lines[0];
}

// Replacing the controller in the middle of a walk must drop the old state; the next frame binds
// the new one and enters its state without blending from the old pose.
TEST_F(AnimatorTest, AnotherControllerStartsAfresh) {
    animator->SetBool("IsWalk", true);
    Run(0.6f, 0.1f);
    animator->controller = Load<AnimatorController>("anim/still.json", R"({"states": [{"name": "Still"}]})");
    EXPECT_EQ(animator->CurrentState(), "");  // not bound until used
    engine.Frame(0.1f);
    EXPECT_EQ(animator->CurrentState(), "Still");
    EXPECT_FALSE(animator->InTransition());
}

class PropertyTrackTest : public AnimFixture {};

// After 0.3 s alpha is 1 - 0.3 = 0.7 and red is 0.3, while the badge waits for its key at 0.5 s.
// The tint keys also show that a colour may be written as a list or as a hex string.
TEST_F(PropertyTrackTest, TracksDriveFieldsFlagsAndMaterialsByName) {
    content.Write("anim/fade.json", R"({"length": 1, "tracks": [
        {"component": "AnimProbe", "field": "alpha", "keys": [{"t": 0, "v": 1}, {"t": 1, "v": 0}]},
        {"component": "AnimProbe", "field": "tint", "keys": [{"t": 0, "v": [0,0,0]}, {"t": 1, "v": "#FF0000"}]},
        {"path": "Badge", "property": "active", "keys": [{"t": 0, "v": false}, {"t": 0.5, "v": true}]},
        {"path": "Lamp", "component": "MeshRenderer", "material": "_Color", "keys": [{"t": 0, "v": [1,1,1]}, {"t": 1, "v": [0,0,1]}]}]})");
    auto controller =
        Load<AnimatorController>("anim/panel.json", R"({"states": [{"name": "Fade", "clip": "fade.json"}]})");
    SceneObject* panel = scene->CreateObject("Panel");
    SceneObject* badge = scene->CreateObject("Badge", panel);
    SceneObject* lamp = scene->CreateObject("Lamp", panel);
    auto* renderer = lamp->AddComponent<MeshRenderer>();
    const auto shared = std::make_shared<Material>("unlit");
    // The renderer starts with a material that others could share. The track must change the
    // renderer's own copy, so at the end GetMaterial(0) is blue while this one is still white.
    renderer->materials = {shared};
    auto* probe = panel->AddComponent<AnimProbe>();
    panel->AddComponent<Animator>()->controller = controller;
    Run(0.3f, 0.1f);
    EXPECT_NEAR(probe->alpha, 0.7f, 1e-4f);
    EXPECT_NEAR(probe->tint.r, 0.3f, 1e-4f);
    EXPECT_FALSE(badge->ActiveSelf());
    Run(0.7f, 0.1f);
    EXPECT_NEAR(probe->alpha, 0.0f, 1e-4f);
    EXPECT_TRUE(badge->ActiveSelf());
    EXPECT_EQ(renderer->GetMaterial(0).GetColor("_Color"), (Color{0, 0, 1, 1}));
    EXPECT_EQ(shared->GetColor("_Color"), (Color{1, 1, 1, 1}));  // the shared one untouched
}

// The first two tracks cannot bind, one for want of a child and one for want of a material
// property, yet the scale track beside them must still reach 3.
TEST_F(PropertyTrackTest, TracksThatDoNotBindAreReportedAndTheRestPlays) {
    content.Write("anim/broken.json", R"({"length": 1, "tracks": [
        {"path": "Nowhere", "property": "position", "keys": [{"t": 0, "v": [0,0,0]}]},
        {"component": "MeshRenderer", "material": "_Glow", "keys": [{"t": 0, "v": 1}]},
        {"property": "scale", "keys": [{"t": 0, "v": [1,1,1]}, {"t": 1, "v": [3,3,3]}]}]})");
    auto controller = Load<AnimatorController>("anim/broken_ctl.json",
                                               R"({"states": [{"name": "A", "clip": "broken.json"}]})");
    // Four frames are run but two lines are expected, so a track that fails to bind is reported
    // once and not on every frame.
    LogCapture log;
    SceneObject* thing = scene->CreateObject("Thing");
    thing->AddComponent<MeshRenderer>()->materials = {std::make_shared<Material>("unlit")};
    thing->AddComponent<Animator>()->controller = controller;
    Run(1.0f, 0.25f);
    ExpectNear(thing->GetTransform().LocalScale(), {3, 3, 3});
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find(
                  "broken.json:2:9: animator on 'Thing': state A: clip broken.json: no child 'Nowhere'"),
              std::string::npos)
        << log.lines[0];
    EXPECT_NE(log.lines[1].find("no float property '_Glow'"), std::string::npos) << log.lines[1];
}

}  // namespace
}  // namespace nc::test
