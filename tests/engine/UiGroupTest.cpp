// Group fades over game time, from data or code, and what an inactive group does with one.
#include "UiFixture.h"

#include "engine/ui/Tween.h"
#include "engine/ui/UiGroup.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

TEST(UiGroupTest, FadeReachesItsTargetAfterItsDurationAndANewFadeTakesOver) {
    UiFixture f;
    SceneObject* o = f.Box("Prompt", {0, 0}, {100, 100});
    auto* group = o->AddComponent<ui::UiGroup>();
    auto* tween = o->AddComponent<ui::Tween>();
    tween->to = 0.0f;
    tween->duration = 0.5f;
    tween->playOnStart = true;
    f.Frame();  // the tween starts
    for (int i = 0; i < 15; ++i) f.Frame();
    EXPECT_NEAR(group->alpha, 0.5f, 0.01f) << "halfway after a quarter second";
    for (int i = 0; i < 15; ++i) f.Frame();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);

    group->Fade(1.0f, 1.0f);
    for (int i = 0; i < 30; ++i) f.Frame();
    group->Fade(0.0f, 0.25f);  // replaces the fade under way, from where it stands
    for (int i = 0; i < 15; ++i) f.Frame();
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);

    o->SetActive(false);
    group->Fade(0.75f, 2.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.75f) << "an inactive group takes the end value at once";
}

}  // namespace
}  // namespace nc::test
