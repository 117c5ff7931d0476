// The hint button in both levels: the rewarded-ad gate, the panel for the current objective, the
// first-time dismissal in the bedroom and the close animation.
#include "engine/anim/Animator.h"
#include "game/ads/RewardAd.h"
#include "game/player/HintManager.h"
#include "game/player/PlayerRaycast.h"
#include "game/player/PlayerControl.h"
#include "tests/game/BedroomFixture.h"

namespace nc::test {
namespace {

// Presses the hint button through HintManager::ShowObjective and checks which panel appears, when
// it appears and how often its sound plays. RewardAd's flag gates the panel, the level's build
// index and PlayerRaycast's objective flags choose it, and SetAnimator and HideObjective close it
// again. Each case loads a level first, sets those flags by hand in place of a real ad or real
// play, and then reads object states and traced sounds.
const char* kLevel = R"({"name": "level", "objects": [
  {"name": "Tracker", "components": [{"type": "PlayerRaycast"}]},
  {"name": "Ads", "components": [{"type": "RewardAd"}]},
  {"name": "Hints", "components": [{"type": "SoundSource"}, {"type": "HintManager", "callObjective": "#Hints/Call",
      "doorOpenObjective": "#Hints/Door", "findExitDoorObjective": "#Hints/Exit", "findTheKeyCodeObjective": "#Hints/Code",
      "hintAudioSource": "#Hints:SoundSource", "showObjectiveSound": "sounds/objective_done.ogg", "uiShowHint": "#Hints/First"}],
   "children": [{"name": "First"},
    {"name": "Call", "active": false, "components": [{"type": "Animator", "controller": "anim/objective_panel.json"}]},
    {"name": "Door", "active": false, "components": [{"type": "Animator", "controller": "anim/objective_panel.json"}]},
    {"name": "Exit", "active": false, "components": [{"type": "Animator", "controller": "anim/objective_panel.json"}]},
    {"name": "Code", "active": false, "components": [{"type": "Animator", "controller": "anim/objective_panel.json"}]}]}
]})";

// Build indices handed to LoadLevel. The same scene text serves both levels, so the index alone
// makes it the bedroom or the maze.
constexpr int kBedroom = 2;
constexpr int kMaze = 3;

class HintTest : public BedroomFixture {
protected:
    // The frame lets the components start before they are fetched. The pointers belong to the
    // scene just loaded, so they are renewed on each call, and the last line throws away the
    // events of loading so that later counts start at zero.
    void LoadLevel(int buildIndex) {
        Load(kLevel, buildIndex);
        Frame();
        hint = Get<HintManager>("Hints");
        tracker = Get<PlayerRaycast>("Tracker");
        Events();
    }
    // Sets only the flag a closed ad leaves behind. It must follow LoadLevel, which builds a new
    // RewardAd object.
    void CloseRewardedAd() { RewardAd::instance->isRewardAdClose = true; }
    // Counting uses up the events, so each call returns the sounds since the call before it.
    int PanelSounds() { return Count(Events(), "Hints oneshot objective_done"); }
    SceneObject* Panel(const std::string& name) { return engine.ActiveScene()->Find("Hints/" + name); }

    HintManager* hint = nullptr;
    PlayerRaycast* tracker = nullptr;
};

TEST_F(HintTest, APressBeforeAnyRewardedAdClosedWaitsAndEveryWaitingPressSoundsAtTheClose) {
    LoadLevel(kBedroom);
    // Takes control away as the first hint does in play, so that the Control() check after the
    // press shows the press released it.
    PlayerControl::Hold(engine.Context(), ControlHold::FirstHint);
    hint->ShowObjective();
    EXPECT_FALSE(Shown("Hints/First"));
    EXPECT_TRUE(Control()) << "the first press gives control back at once";
    EXPECT_FALSE(hint->isFirstTime);
    hint->ShowObjective();
    Run(3.0);
    EXPECT_FALSE(Shown("Hints/Call"));
    EXPECT_EQ(PanelSounds(), 0);
    CloseRewardedAd();
    Frame();
    EXPECT_TRUE(Shown("Hints/Call"));
    // The panel was hidden at both presses, so each of them waits with its own sound and both play
    // when the ad closes.
    EXPECT_EQ(PanelSounds(), 2) << "the shown test is made at the press, not at the close";
}

TEST_F(HintTest, AfterACloseAPressShowsAtOnceAndASecondPressDependsOnTheLevel) {
    struct Case {
        int level;
        const char* panel;
        int soundsOnSecondPress;
    };
    // In the bedroom a second press on a shown panel is silent, while in the maze it sounds again.
    // The panel stays up in both.
    for (const Case& c : {Case{kBedroom, "Call", 0}, Case{kMaze, "Exit", 1}}) {
        SCOPED_TRACE(c.panel);
        LoadLevel(c.level);
        CloseRewardedAd();
        hint->ShowObjective();
        EXPECT_TRUE(Shown(std::string("Hints/") + c.panel)) << "within the press itself";
        EXPECT_EQ(PanelSounds(), 1);
        hint->ShowObjective();
        EXPECT_EQ(PanelSounds(), c.soundsOnSecondPress);
        EXPECT_TRUE(Shown(std::string("Hints/") + c.panel));
    }
}

TEST_F(HintTest, EachLevelShowsThePanelOfItsCurrentObjective) {
    struct Case {
        int level;
        bool first;         // isCallObjectiveDone / isFindTheExitDoorObjectiveDone
        bool second;        // isOpenDoorObjectiveDone / isFindTheKeyCodeObjectiveDone
        const char* shown;  // nullptr: nothing
    };
    // The two flags stand for the first and second objective of the level: none done shows the
    // first panel, one done the second, both done nothing. Level 4 has no hints and shows nothing
    // even with objectives open.
    const Case cases[] = {{kBedroom, false, false, "Call"}, {kBedroom, true, false, "Door"},
                          {kBedroom, true, true, nullptr},  {kMaze, false, false, "Exit"},
                          {kMaze, true, false, "Code"},     {kMaze, true, true, nullptr},
                          {4, false, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " flags " + std::to_string(c.first) +
                     std::to_string(c.second));
        LoadLevel(c.level);
        CloseRewardedAd();
        // Both levels' flags are set alike, so one table row serves either level and the build
        // index must decide which pair counts.
        tracker->isCallObjectiveDone = tracker->isFindTheExitDoorObjectiveDone = c.first;
        tracker->isOpenDoorObjectiveDone = tracker->isFindTheKeyCodeObjectiveDone = c.second;
        hint->ShowObjective();
        // All four panels are checked, so an extra one fails as well as a missing one. The null
        // test comes first because a std::string cannot be made from a null pointer.
        for (const char* panel : {"Call", "Door", "Exit", "Code"})
            EXPECT_EQ(Shown(std::string("Hints/") + panel), c.shown && std::string(c.shown) == panel)
                << panel;
        EXPECT_EQ(PanelSounds(), c.shown ? 1 : 0);
    }
}

TEST_F(HintTest, APanelWaitsAgainWhileAnotherRewardedAdShows) {
    LoadLevel(kMaze);
    CloseRewardedAd();
    // The flag was true a moment ago, so this shows that the gate goes by its present value and
    // not by whether an ad has ever closed.
    RewardAd::instance->isRewardAdClose = false;  // the next ad is on screen
    hint->ShowObjective();
    Frame();
    EXPECT_FALSE(Shown("Hints/Exit"));
    CloseRewardedAd();
    Frame();
    EXPECT_TRUE(Shown("Hints/Exit"));
}

TEST_F(HintTest, ClosingPlaysThePanelOutAndHidesItTwoSecondsLater) {
    LoadLevel(kBedroom);
    CloseRewardedAd();
    hint->ShowObjective();
    Animator* animator = Panel("Call")->GetComponent<Animator>();
    // HideObjective plays out the animator given here, so this call has to come before it.
    hint->SetAnimator(animator);
    hint->HideObjective(Panel("Call"));
    EXPECT_FALSE(animator->GetBool("Showed"));
    // 1.9 s is just short of the two seconds and the next 0.2 s passes them, which pins the delay
    // to between 1.9 and 2.1 s.
    Run(1.9);
    EXPECT_TRUE(Shown("Hints/Call")) << "the hide animation plays first";
    Run(0.2);
    EXPECT_FALSE(Shown("Hints/Call"));
    EXPECT_TRUE(animator->GetBool("Showed")) << "ready for the next time";
}

TEST_F(HintTest, ClosingWithoutAnAnimatorHidesThePanelAndSaysSoOnce) {
    LoadLevel(kBedroom);
    CloseRewardedAd();
    hint->ShowObjective();
    hint->HideObjective(Panel("Call"));
    // No frame has run since the call, so without an animator the panel is hidden within the call
    // itself.
    EXPECT_FALSE(Shown("Hints/Call"));
    // The second call meets the same condition again, which is what makes a count of one warning
    // meaningful.
    hint->HideObjective(Panel("Call"));
    int warnings = 0;
    for (const TracedEvent& e : Events())
        warnings += e.what.find("before any SetAnimator") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace nc::test
