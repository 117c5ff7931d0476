// The decor rotator: a steady turn about the object's own up axis, frame rate or not.
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/rendering/Rotate.h"
#include "tests/VecExpect.h"

#include <gtest/gtest.h>

#include <string>

namespace nc::test {
namespace {

TEST(RotateTest, TurnsNinetyDegreesAboutItsLocalUpInNineSecondsAtAnyFrameRate) {
    for (int fps : {24, 60, 144}) {
        Engine engine(NC_TEST_TMP);
        auto scene = std::make_unique<Scene>(engine.Context(), "fan", 0);
        SceneObject* fan = scene->CreateObject("Fan");
        // Tilted, so that a turn about the world's up instead of its own would show.
        const Quat tilt = Quat::Euler({20.0f, 0.0f, 35.0f});
        fan->GetTransform().SetLocalRotation(tilt);
        fan->AddComponent<Rotate>();
        engine.SetScene(std::move(scene));
        for (int i = 0; i < 9 * fps; ++i) engine.Frame(1.0 / fps);
        const Quat expected = tilt * Quat::Euler({0.0f, 90.0f, 0.0f});
        const Quat turned = fan->GetTransform().LocalRotation();
        for (Vec3 axis : {Vec3::Forward(), Vec3::Right()}) {
            SCOPED_TRACE(std::to_string(fps) + " fps");
            ExpectNear(turned * axis, expected * axis, 1e-3f);  // within a twentieth of a degree
        }
    }
}

}  // namespace
}  // namespace nc::test
