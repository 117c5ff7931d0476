// The video player's pictures on screen and on a material, through a real renderer.
#include "RenderFixture.h"

#include "engine/core/Context.h"
#include "engine/video/VideoPlayer.h"

#include <unistd.h>

#include <filesystem>

namespace nc::test {
namespace {

// Frame i of the clock clip is luma 25 i in video range, which shows as this 8-bit value.
int LevelOfFrame(int i) {
    return std::clamp(static_cast<int>(std::lround((25 * i - 16) * 255.0 / 219.0)), 0, 255);
}

class VideoRenderTest : public RenderTest {
protected:
    VideoPlayer* AddPlayer(TestScene& s, VideoTarget mode) {
        // Test cases run side by side, each in its own process: each has its own copy.
        const std::string clip = "video/clock-" + std::to_string(::getpid()) + ".webm";
        file_ = std::filesystem::path(NC_TEST_TMP) / clip;
        std::filesystem::create_directories(file_.parent_path());
        std::filesystem::copy_file(std::filesystem::path(NC_SOURCE_DIR) / "tests/engine/data/clock.webm",
                                   file_, std::filesystem::copy_options::overwrite_existing);
        VideoPlayer* player = s.scene.CreateObject("Video")->AddComponent<VideoPlayer>();
        player->clip = clip;
        player->renderMode = mode;
        return player;
    }
    // One frame of game time, as the frame loop would run it.
    void Advance(TestScene& s, VideoPlayer& player, float seconds) {
        Time& time = s.engine.Context().time;
        ++time.frameCount;
        time.deltaTime = seconds;
        time.time += seconds;
        player.Tick();
    }
    void TearDown() override {
        std::filesystem::remove(file_);
        RenderTest::TearDown();
    }

private:
    std::filesystem::path file_;
};

TEST_P(VideoRenderTest, OnScreenThePictureCoversTheSceneAndFollowsTheClockUntilStopped) {
    TestScene s;
    s.AddCamera({0, 0, -3}, {}, CameraClear::Color, {0, 0, 1, 1});
    VideoPlayer* player = AddPlayer(s, VideoTarget::Screen);
    EXPECT_EQ(Center(s).b, 255);  // nothing shown before it plays
    player->Play();
    EXPECT_NEAR(Center(s).r, LevelOfFrame(0), 4);
    Advance(s, *player, 0.5f);
    const Rgb mid = Center(s);
    EXPECT_NEAR(mid.r, LevelOfFrame(5), 4);
    EXPECT_NEAR(mid.g, LevelOfFrame(5), 4);
    EXPECT_NEAR(mid.b, LevelOfFrame(5), 4);
    player->Stop();
    EXPECT_EQ(Center(s).b, 255);
}

TEST_P(VideoRenderTest, IntoATextureTheLinkedMaterialShowsThePicturesAndTheScreenDoesNot) {
    TestScene s;
    s.AddCamera({0, 0, -3});
    MeshRenderer* screen = s.AddMesh("quad", {0, 0, 0}, MakeMaterial("unlit", {1, 0, 0, 1}), {4, 4, 1});
    VideoPlayer* player = AddPlayer(s, VideoTarget::Texture);
    player->targetRenderer = screen;
    player->Play();
    Advance(s, *player, 0.7f);
    const Rgb c = Center(s);
    EXPECT_NEAR(c.r, LevelOfFrame(7), 4);  // the red material tints the grey picture
    EXPECT_EQ(c.g, 0);
    player->Stop();
    EXPECT_EQ(Center(s).r, 0);
}

INSTANTIATE_TEST_SUITE_P(Apis, VideoRenderTest,
                         ::testing::Values(GraphicsApi::OpenGl33, GraphicsApi::OpenGles30), ApiTestName);

}  // namespace
}  // namespace nc::test
