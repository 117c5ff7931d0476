// The follow camera: it follows its target, its noise repeats for a seed, scales with its gains
// and switches profile without a jump.
#include "AnimFixtures.h"
#include "../VecExpect.h"

#include "engine/anim/FollowCamera.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

// Drives a follow camera against an offset, turned target and checks the noise it adds. The setup
// loads two noise profiles through the fixture and places the target; each test then builds its
// own cameras on the walk profile. The first test lets the fixture's Run advance the frames, while
// the seed and switching tests call Evaluate themselves, so they know exactly how many steps each
// sample has behind it. The last test needs no camera: it only reads the errors of profiles that
// fail to load.
class FollowCameraTest : public AnimFixture {
protected:
    void SetUp() override {
        walk = Load<NoiseProfile>("noise/walk.json",
                                  R"({"position": {"y": [{"frequency": 2, "amplitude": 0.05}]},
            "rotation": {"x": [{"frequency": 1.3, "amplitude": 2}, {"frequency": 5.1, "amplitude": 0.5}], "z": [{"frequency": 0.7, "amplitude": 1}]}})");
        shake = Load<NoiseProfile>(
            "noise/shake.json",
            R"({"rotation": {"x": [{"frequency": 9, "amplitude": 6}], "y": [{"frequency": 11, "amplitude": 6}]}})");
        target = scene->CreateObject("CameraRoot");
        // Away from the origin and turned a quarter, so noise added along the world's axes would
        // not pass for noise in the target's frame.
        target->GetTransform().SetPosition({1, 1.6f, 2});
        target->GetTransform().SetRotation(Quat::Euler(0, 90, 0));
    }
    // Each call adds another camera to the same scene, so two recordings with one seed come from
    // separate components rather than from one that runs on.
    FollowCamera* MakeCamera(int seed, float amplitude = 1.0f, float frequency = 1.0f) {
        auto* cam = scene->CreateObject("Camera")->AddComponent<FollowCamera>();
        cam->follow = target;
        cam->seed = seed;
        cam->SetNoise(walk, amplitude, frequency);
        return cam;
    }
    // Evaluates before it reads, so entry i holds the noise after i + 1 steps.
    std::vector<Vec3> Record(FollowCamera* cam, int frames, float dt) {
        std::vector<Vec3> out;
        for (int i = 0; i < frames; ++i) {
            cam->Evaluate(dt);
            out.push_back(cam->RotationNoise());
        }
        return out;
    }

    std::shared_ptr<NoiseProfile> walk, shake;
    SceneObject* target = nullptr;
};

TEST_F(FollowCameraTest, FollowsTheTargetWithTheNoiseInItsFrame) {
    auto* cam = MakeCamera(3);
    Run(0.37f, 0.01f);
    const Transform& t = cam->GetTransform();
    ExpectNear(t.Position(),
               target->GetTransform().Position() + target->GetTransform().Rotation() * cam->PositionNoise());
    EXPECT_NEAR(Angle(t.Rotation(), target->GetTransform().Rotation() * Quat::Euler(cam->RotationNoise())),
                0.0f, 0.01f);
    EXPECT_GT(cam->RotationNoise().Length(), 0.0f);
}

TEST_F(FollowCameraTest, NoiseRepeatsForASeedAndScalesWithItsGains) {
    const std::vector<Vec3> a = Record(MakeCamera(7), 200, 0.01f);
    const std::vector<Vec3> b = Record(MakeCamera(7), 200, 0.01f);
    const std::vector<Vec3> other = Record(MakeCamera(8), 200, 0.01f);
    const std::vector<Vec3> loud = Record(MakeCamera(7, 2.5f), 200, 0.01f);
    const std::vector<Vec3> fast = Record(MakeCamera(7, 1.0f, 2.0f), 100, 0.01f);
    float differs = 0.0f, peak = 0.0f;
    for (int i = 0; i < 200; ++i) {
        ExpectNear(a[i], b[i], 0.0f);
        ExpectNear(loud[i], a[i] * 2.5f, 1e-4f);
        // Entry i has i + 1 steps behind it, and at double frequency those count as 2i + 2, which
        // is entry 2i + 1 of the plain run. So fast[0] meets a[1] and fast[99] meets a[199], which
        // is why 100 frames are enough here.
        if (i < 100) ExpectNear(fast[i], a[2 * i + 1], 1e-4f);  // twice the frequency: twice as far along
        differs = std::max(differs, (a[i] - other[i]).Length());
        peak = std::max(peak, a[i].Length());
    }
    EXPECT_GT(differs, 0.1f);
    EXPECT_LT(peak, 2.0f + 0.5f + 1.0f);  // never beyond the sum of the amplitudes
}

TEST_F(FollowCameraTest, SwitchingProfileAtAnyTimeNeverJumps) {
    auto* cam = MakeCamera(1);
    // At 120 frames a second 0.2 s is 24 frames. The switches at frames 20 and 21 therefore fall
    // inside the blend begun at 10, and the fade begun at 60 is over well before the loop ends at
    // 120.
    cam->profileBlendTime = 0.2f;
    const float dt = 1.0f / 120.0f;
    Vec3 last = Record(cam, 30, dt).back();
    float largest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        if (i == 10) cam->SetNoise(shake, 1.5f, 1.0f);
        if (i == 20) cam->SetNoise(walk, 0.5f, 0.3f);  // mid-blend
        if (i == 21) {                                 // the last setting of a frame wins
            cam->SetNoise(shake, 1.0f, 1.0f);
            cam->SetNoise(walk, 0.5f, 0.3f);
        }
        if (i == 60) cam->SetNoise(nullptr, 1.0f, 1.0f);
        cam->Evaluate(dt);
        largest = std::max(largest, (cam->RotationNoise() - last).Length());
        last = cam->RotationNoise();
    }
    // The shake alone moves up to ~1 degree a frame at these rates; a jump would be many times that.
    EXPECT_LT(largest, 1.5f);
    ExpectNear(cam->RotationNoise(), {}, 1e-6f);  // faded out to no noise
}

TEST_F(FollowCameraTest, BadProfilesSayWhereAndWhat) {
    const std::string axis = LoadError<NoiseProfile>("noise/a.json", R"({"position": {"w": []}})");
    // Column 20 is where the value of 'w' opens, not where the key stands.
    EXPECT_NE(axis.find("a.json:1:20: w: unknown key 'w' (expected one of x, y, z)"), std::string::npos)
        << axis;
    const std::string octave =
        LoadError<NoiseProfile>("noise/b.json", R"({"rotation": {"x": [{"frequency": 1}]}})");
    EXPECT_NE(octave.find("missing key 'amplitude' (expected an object with frequency, amplitude)"),
              std::string::npos)
        << octave;
}

}  // namespace
}  // namespace nc::test
