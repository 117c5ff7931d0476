// The maze's door code: the draw, the keypad, the code areas, the notebook and the objective
// tracker's banner and mission marks, on a small level that wires them as the maze does.
#include "engine/anim/Animator.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/WorldTextLabel.h"
#include "game/ads/MediationSdk.h"
#include "game/ads/RewardAd.h"
#include "game/flow/LoadingManager.h"
#include "game/levels/backroom/BookNoteManager.h"
#include "game/player/PlayerControl.h"
#include "game/levels/backroom/KeyCodeAreaManager.h"
#include "game/levels/backroom/keypadManager.h"
#include "game/player/PlayerRaycast.h"

#include "GameFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace nc::test {
namespace {

// Three digits' areas plus one with no flag at all, which stands for the fourth.
const char* kLevel = R"({"name": "maze", "objects": [
  {"name": "Player", "tag": "Player", "components": [{"type": "SphereCollider"}]},
  {"name": "Crate", "components": [{"type": "SphereCollider"}]},
  {"name": "Ads", "components": [{"type": "RewardAd"}, {"type": "MediationSdk"}]},
  {"name": "Hint", "components": [{"type": "SoundSource"}]},
  {"name": "Banner", "active": false},
  {"name": "Badge", "active": false},
  {"name": "Book", "components": [{"type": "UiGroup", "alpha": 0},
      {"type": "Animator", "controller": "anim/notebook.json"},
      {"type": "BookNoteManager", "bookNoteUI": "#Book/Panel", "bookNoteCanvasGrp": "#Book:UiGroup",
       "hintSrc": "#Hint:SoundSource", "unlockSound": "sounds/unlock_chime.ogg",
       "bookNoteAnimator": "#Book:Animator", "keypad": "#Keypad:keypadManager"}],
   "children": [
    {"name": "Panel", "active": false},
    {"name": "Mission1", "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
    {"name": "Mission2", "components": [{"type": "Image", "color": [0, 0, 0, 1]}]},
    {"name": "Locker1"}, {"name": "Locker2"},
    {"name": "Entry1", "active": false}, {"name": "Entry2", "active": false},
    {"name": "TipLocker"}, {"name": "Tip", "active": false},
    {"name": "Lock1"}, {"name": "Lock2"}, {"name": "Lock3"}, {"name": "Lock4"},
    {"name": "Found1", "active": false}, {"name": "Found2", "active": false},
    {"name": "Found3", "active": false}, {"name": "Found4", "active": false},
    {"name": "Digit1", "components": [{"type": "TextLabel"}]},
    {"name": "Digit2", "components": [{"type": "TextLabel"}]},
    {"name": "Digit3", "components": [{"type": "TextLabel"}]},
    {"name": "Digit4", "components": [{"type": "TextLabel"}]}]},
  {"name": "Tracker", "components": [{"type": "PlayerRaycast", "objectiveDone": "#Banner",
      "hintSrc": "#Hint:SoundSource", "showObjectiveDoneSound": "sounds/objective_done.ogg",
      "firstMission": "#Book/Mission1:Image", "secondMission": "#Book/Mission2:Image",
      "lockerFirstMission": "#Book/Locker1", "lockerSecondMission": "#Book/Locker2",
      "unlockFirstMission": "#Book/Entry1", "unlockSecondMission": "#Book/Entry2",
      "writeInBookSound": "sounds/notebook_write.ogg", "bookNoteManager": "#Book:BookNoteManager",
      "missionDoneColor": [0.55, 0.06, 0.04, 1], "notificationImage": "#Badge"}]},
  {"name": "Keypad", "components": [{"type": "SoundSource"}, {"type": "keypadManager",
      "numPad": "#Keypad/Display:WorldTextLabel", "numOne": "#Wall1:WorldTextLabel",
      "numTwo": "#Wall2:WorldTextLabel", "numThree": "#Wall3:WorldTextLabel", "numFour": "#Wall4:WorldTextLabel",
      "numPadObj": "#Keypad/Keys", "openText": "#Keypad/Open", "keyPadSrc": "#Keypad:SoundSource",
      "clickButtonClip": "sounds/keypad_click.ogg", "WrongClip": "sounds/keypad_refuse.ogg",
      "openClip": "sounds/keypad_accept.ogg"}],
   "children": [
    {"name": "Display", "components": [{"type": "WorldTextLabel", "text": "____"}]},
    {"name": "Keys"}, {"name": "Open", "active": false}]},
  {"name": "Wall1", "components": [{"type": "WorldTextLabel"}]},
  {"name": "Wall2", "components": [{"type": "WorldTextLabel"}]},
  {"name": "Wall3", "components": [{"type": "WorldTextLabel"}]},
  {"name": "Wall4", "components": [{"type": "WorldTextLabel"}]},
  {"name": "Area1", "components": [{"type": "KeyCodeAreaManager", "isNumOne": true}]},
  {"name": "Area2", "components": [{"type": "KeyCodeAreaManager", "isNumTwo": true}]},
  {"name": "Area3", "components": [{"type": "KeyCodeAreaManager", "isNumThree": true}]},
  {"name": "AreaLast", "components": [{"type": "KeyCodeAreaManager"}]}
]})";

// Every area shares the notebook's marks; the scene file would repeat them four times.
void WireAreas(Scene& scene) {
    // The results are dereferenced without a check, so every name used below has to exist in
    // kLevel.
    auto find = [&scene](const std::string& path) { return scene.Find(path); };
    for (KeyCodeAreaManager* area : scene.ComponentsOf<KeyCodeAreaManager>()) {
        area->noteManager = find("Book")->GetComponent<BookNoteManager>();
        area->hintSrc = find("Hint")->GetComponent<SoundSource>();
        area->writeClip = find("Tracker")->GetComponent<PlayerRaycast>()->writeInBookSound;
        area->notification = find("Badge");
        // Pointers to the fields themselves, in digit order, so that one loop can fill four
        // differently named fields of each kind.
        SceneObject** locks[] = {&area->numOneLock, &area->numTwoLock, &area->numThreeLock,
                                 &area->numFourLock};
        SceneObject** found[] = {&area->numOneUnlock, &area->numTwoUnlock, &area->numThreeUnlock,
                                 &area->numFourUnlock};
        ui::TextLabel** texts[] = {&area->numOneText, &area->numTwoText, &area->numThreeText,
                                   &area->numFourText};
        // Array index i goes with object number i + 1: at i = 2 the area's numThreeLock,
        // numThreeUnlock and numThreeText become Book/Lock3, Book/Found3 and the label on
        // Book/Digit3.
        for (int i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i + 1);
            *locks[i] = find("Book/Lock" + n);
            *found[i] = find("Book/Found" + n);
            *texts[i] = find("Book/Digit" + n)->GetComponent<ui::TextLabel>();
        }
    }
}

// Runs kLevel on a real engine and drives it by calling the components directly. Results are read
// from the scene's objects and from the trace, which Sounds() and Logs() turn into lists.
class DoorCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.Context().trace.OpenStream(&trace);
        Log::SetStderrEnabled(false);
        Load();
    }
    void TearDown() override { Log::SetStderrEnabled(true); }
    // Builds a fresh level and makes it the active one. The test of the draw calls it again for
    // each seed, so the component pointers are fetched anew each time and those from an earlier
    // level must not be kept.
    void Load() {
        std::string error;
        std::unique_ptr<Scene> scene = SceneFromText(engine, kLevel, error);
        ASSERT_TRUE(scene) << error;
        // Has to come before EndLoad() and the first frame, so that the areas already have all
        // their references when the level starts running.
        WireAreas(*scene);
        scene->EndLoad();
        engine.SetScene(std::move(scene));
        Frame();
        keypad = Get<keypadManager>("Keypad");
        book = Get<BookNoteManager>("Book");
        tracker = Get<PlayerRaycast>("Tracker");
        // Drops what loading and the first frame wrote, so a test sees only the events it causes
        // itself.
        trace.str("");
    }
    void Frame(double dt = 1.0 / 60.0) { engine.Frame(dt); }
    void Seconds(double s) { RunSeconds(engine, s); }
    template <class T>
    T* Get(const std::string& path) {
        // Searches the active scene at each call, so it stays right after Load() has replaced the
        // level. The path must exist, as the object is used unchecked.
        return engine.ActiveScene()->Find(path)->GetComponent<T>();
    }
    bool Shown(const std::string& path) { return engine.ActiveScene()->Find(path)->ActiveSelf(); }
    std::string Display() { return Get<ui::WorldTextLabel>("Keypad/Display")->text; }
    // The clips played since the last call, in order, as "source clip".
    std::vector<std::string> Sounds() {
        std::vector<std::string> sounds;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            const Json event = Json::parse(line);
            // value() with a default lets a trace line without an "ev" field pass as no match,
            // where a plain lookup would fail.
            if (event.value("ev", "") == "sound")
                sounds.push_back(event["src"].get<std::string>() + " " + event["clip"].get<std::string>());
        }
        // Emptying the trace is what makes the next call start from here. It also means a bare
        // Sounds() call serves to discard earlier clips.
        trace.str("");
        return sounds;
    }
    // The log lines since the last Sounds(), which clears both.
    std::vector<std::string> Logs() {
        std::vector<std::string> logs;
        std::istringstream lines(trace.str());
        for (std::string line; std::getline(lines, line);) {
            const Json event = Json::parse(line);
            if (event.value("ev", "") == "log") logs.push_back(event["msg"].get<std::string>());
        }
        // The trace is left as it was, so Sounds() can still be called afterwards for the same
        // stretch of time.
        return logs;
    }
    void Enter(const std::string& area, const std::string& who = "Player") {
        // Calls the trigger handler directly, so no object has to be moved and no physics step is
        // needed for the contact.
        Get<KeyCodeAreaManager>(area)->OnTriggerEnter(*Get<Collider>(who));
    }
    void Type(const std::string& digits) {
        // One AddNumber() call per digit, as with single key presses. An empty string makes no
        // call at all, which the refusal test uses to confirm an untouched display.
        for (char d : digits) keypad->AddNumber(std::string(1, d));
    }

    Engine engine{NC_TEST_TMP};
    std::ostringstream trace;
    keypadManager* keypad = nullptr;
    BookNoteManager* book = nullptr;
    PlayerRaycast* tracker = nullptr;
};

// In the form Sounds() returns: the name of the object with the source, a space, and the clip's
// name without folder or extension, so sounds/keypad_click.ogg played on Keypad gives this string.
const std::string kClick = "Keypad keypad_click";
const std::string kRefuse = "Keypad keypad_refuse";

TEST_F(DoorCodeTest, TheCodeHasFourDigitsFromZeroToEightShownOnTheWalls) {
    std::set<char> seen;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        // Seeded before Load(), because the code is drawn while the level starts. Fixed seeds also
        // give the same 200 codes on every run.
        engine.Context().random.Seed(seed);
        Load();
        const std::string& code = keypad->doorKeyCode;
        ASSERT_EQ(code.size(), 4u) << seed;
        for (char d : code) {
            ASSERT_TRUE(d >= '0' && d <= '8') << "seed " << seed << ": " << code;
            seen.insert(d);
        }
        // The door code is the four separate digits joined in order, and the walls below must
        // spell the same string, or the player would be shown a code that does not open the door.
        EXPECT_EQ(code, keypad->firstNum + keypad->secondNum + keypad->thirdNum + keypad->fourthNum);
        EXPECT_EQ(Get<ui::WorldTextLabel>("Wall1")->text + Get<ui::WorldTextLabel>("Wall2")->text +
                      Get<ui::WorldTextLabel>("Wall3")->text + Get<ui::WorldTextLabel>("Wall4")->text,
                  code);
        EXPECT_EQ(Display(), "____") << "the draw leaves the display alone";
    }
    // 200 codes give 800 digits for nine possible values, so a missing one points to a wrong range
    // and not to bad luck.
    EXPECT_EQ(seen.size(), 9u) << "every digit from 0 to 8 turns up";
}

TEST_F(DoorCodeTest, TypingReplacesTheEmptyDisplayThenAppendsUpToFourDigits) {
    // The placeholder is itself four characters long, so the first digit has to replace it;
    // appending would find the display already full. From there 0, 1 and 2 are added to "7" to
    // give "7012".
    keypad->AddNumber("7");
    EXPECT_EQ(Display(), "7");
    Type("012");
    EXPECT_EQ(Display(), "7012");
    EXPECT_EQ(Sounds(), std::vector<std::string>(4, kClick));
    keypad->AddNumber("5");
    EXPECT_EQ(Display(), "7012") << "a fifth digit is refused";
    // Logs() has to be read before Sounds() here, since Sounds() empties the trace.
    EXPECT_EQ(Logs(), std::vector<std::string>{"Max Num"});
    EXPECT_EQ(Sounds(), std::vector<std::string>{kRefuse}) << "no click with the refusal";
    keypad->Clear();
    EXPECT_EQ(Display(), "____");
    EXPECT_EQ(Sounds(), std::vector<std::string>{kClick});
}

TEST_F(DoorCodeTest, AWrongOrShortCodeClearsTheDisplayAndIsRefused) {
    // 8888 is a code the draw can produce, since digits run up to 8, so in that case another wrong
    // code is needed.
    const std::string wrong = keypad->doorKeyCode == "8888" ? "0000" : "8888";
    // Nothing typed, one digit, the first three correct digits, and four wrong ones. The third
    // case shows that a matching beginning is not enough.
    for (const std::string& typed :
         {std::string(), std::string("1"), keypad->doorKeyCode.substr(0, 3), wrong}) {
        Type(typed);
        // Discards the clicks of typing, which differ in number from case to case, so that only
        // the sounds of Valide() are compared.
        Sounds();
        keypad->Valide();
        EXPECT_EQ(Display(), "____") << "'" << typed << "'";
        // The click comes from clearing the display and precedes the refusal, so both the sounds
        // and their order are fixed.
        EXPECT_EQ(Sounds(), (std::vector<std::string>{kClick, kRefuse})) << "'" << typed << "'";
        EXPECT_FALSE(keypad->isOpen);
    }
    EXPECT_FALSE(Shown("Banner"));
    EXPECT_FALSE(tracker->isFindTheKeyCodeObjectiveDone);
}

TEST_F(DoorCodeTest, TheRightCodeOpensTheKeypadAndMarksTheSecondMission) {
    Type(keypad->doorKeyCode);
    Sounds();
    // One call runs through three components: the keypad opens, the tracker shows its banner and
    // marks the mission, and the notebook entry is written. The sounds checked below follow that
    // order, the first from the keypad's own source and the other two from Hint.
    keypad->Valide();
    EXPECT_TRUE(keypad->isOpen);
    EXPECT_FALSE(Shown("Keypad/Keys"));
    EXPECT_TRUE(Shown("Keypad/Open"));
    EXPECT_TRUE(Shown("Banner"));
    EXPECT_TRUE(Shown("Badge"));
    EXPECT_TRUE(tracker->isFindTheKeyCodeObjectiveDone);
    // A marked mission shows in three places: its image takes the done colour, its cover goes away
    // and the entry behind it appears.
    EXPECT_EQ(Get<ui::Image>("Book/Mission2")->color, tracker->missionDoneColor);
    EXPECT_FALSE(Shown("Book/Locker2"));
    EXPECT_TRUE(Shown("Book/Entry2"));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Keypad keypad_accept", "Hint objective_done",
                                                  "Hint notebook_write"}));
    // Black is the colour kLevel gives both mission images, so an unchanged value means the first
    // was never recoloured.
    EXPECT_EQ(Get<ui::Image>("Book/Mission1")->color, (Color{0, 0, 0, 1}))
        << "the first mission is not touched";
}

TEST_F(DoorCodeTest, EachAreaWritesItsDigitIntoTheNotebookOnce) {
    struct Case {
        const char* area;
        int digit;
    };
    // The areas are visited out of order, so the digit must come from the area's own flags and not
    // from a count of visits. Digits count from 0 but object names from 1: Area3 has digit 2 and
    // uses Lock3, Found3 and Digit3. AreaLast has no flag and falls to the fourth.
    for (const Case& c : {Case{"Area1", 0}, Case{"Area3", 2}, Case{"AreaLast", 3}, Case{"Area2", 1}}) {
        const std::string n = std::to_string(c.digit + 1);
        // The crate has to go first: once the player has entered, the lock is gone and a wrongly
        // accepted crate could no longer be told apart.
        Enter(c.area, "Crate");
        EXPECT_TRUE(Shown("Book/Lock" + n)) << c.area << ": only the player counts";
        Enter(c.area);
        Enter(c.area);
        EXPECT_FALSE(Shown("Book/Lock" + n)) << c.area;
        EXPECT_TRUE(Shown("Book/Found" + n)) << c.area;
        EXPECT_EQ(Get<ui::TextLabel>("Book/Digit" + n)->text, keypad->GetNum(c.digit)) << c.area;
        // Three entries were made, one by the crate and two by the player, and only one may have
        // been heard.
        EXPECT_EQ(Sounds(), std::vector<std::string>{"Hint notebook_write"}) << c.area << ": once";
    }
    EXPECT_TRUE(Shown("Badge"));
    EXPECT_TRUE(Get<Animator>("Book")->GetBool("IsWriting"));
}

TEST_F(DoorCodeTest, SetKeyCodeTakesAnyOtherIndexForTheFourthDigit) {
    auto* label = Get<ui::TextLabel>("Book/Digit1");
    // The same label is rewritten each round, so its text depends only on the index set just
    // before. Indices 0 and 2 pick the first and third digits, while 3, 7 and -1 all end at the
    // fourth.
    for (auto [index, expected] :
         {std::pair{0, &keypad->firstNum}, std::pair{2, &keypad->thirdNum}, std::pair{3, &keypad->fourthNum},
          std::pair{7, &keypad->fourthNum}, std::pair{-1, &keypad->fourthNum}}) {
        book->SetCodeIndex(index);
        book->SetKeyCode(label);
        EXPECT_EQ(label->text, *expected) << index;
    }
}

TEST_F(DoorCodeTest, UnlockedItemsWaitForAClosedRewardedAd) {
    SceneObject* tip = engine.ActiveScene()->Find("Book/Tip");
    // The cover is named in a separate call before the item, and the notebook keeps it until the
    // unlock goes through, when the cover is hidden and the item shown.
    book->SetLocker(engine.ActiveScene()->Find("Book/TipLocker"));
    book->UnlockItem(tip);
    Seconds(2.0);
    EXPECT_FALSE(tip->ActiveSelf()) << "no ad has closed yet: no time-out";
    // Set by hand in place of an ad being closed. The waiting unlock notices it during the next
    // frame.
    RewardAd::instance->isRewardAdClose = true;
    Frame();
    EXPECT_TRUE(tip->ActiveSelf());
    EXPECT_FALSE(Shown("Book/TipLocker"));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Hint unlock_chime"});

    // With the flag already up, the item shows in the same frame.
    tip->SetActive(false);
    book->UnlockItem(tip);
    // The flag is still up from the first unlock and no frame runs in between, so the call itself
    // must have looked at it.
    EXPECT_TRUE(tip->ActiveSelf());
}

TEST_F(DoorCodeTest, AMissionIsMarkedOnceAndAnEntryRevealedEarlierStaysRevealed) {
    SceneObject* locker = engine.ActiveScene()->Find("Book/Locker1");
    SceneObject* entry = engine.ActiveScene()->Find("Book/Entry1");
    locker->SetActive(false);  // revealed after an ad; the entry was shown then, and hidden again here
    tracker->SetBackroomFirstMissionDone();
    EXPECT_EQ(Get<ui::Image>("Book/Mission1")->color, tracker->missionDoneColor);
    // The cover's state decides: with Locker1 already hidden, the entry is left as it is, while
    // the colour, the badge and the sound still follow.
    EXPECT_FALSE(entry->ActiveSelf()) << "an entry behind a cover already gone is not touched";
    EXPECT_TRUE(Shown("Badge"));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Hint notebook_write"});

    // Hidden by hand so that a second marking would be visible as the badge coming back.
    engine.ActiveScene()->Find("Badge")->SetActive(false);
    tracker->SetBackroomFirstMissionDone();
    EXPECT_TRUE(Sounds().empty()) << "the second call does nothing";
    EXPECT_FALSE(Shown("Badge"));
}

TEST_F(DoorCodeTest, TheBannerHidesAfterItsEarliestPendingCall) {
    tracker->ShowObjectiveDone();
    // Timeline from the first call: the second comes at 3.0 s, the banner is still up at 4.1 s and
    // gone at 4.3 s. The second call therefore does not extend the first one's time.
    Seconds(3.0);
    tracker->ShowObjectiveDone();
    Seconds(1.1);
    EXPECT_TRUE(Shown("Banner"));
    Seconds(0.2);
    EXPECT_FALSE(Shown("Banner")) << "4.2 s after the first call";
    // Runs to 7.3 s, past the point 4.2 s after the second call, so the later hide also finds the
    // banner down and leaves it so.
    Seconds(3.0);
    EXPECT_FALSE(Shown("Banner"));
}

TEST_F(DoorCodeTest, TheNotebookFadesInAndOutAndWritesForItsTime) {
    book->ShowBookNote();
    EXPECT_TRUE(Shown("Book/Panel"));
    // The group starts at alpha 0 in kLevel, so reaching 1 within this time shows the fade-in has
    // finished.
    Seconds(0.8);
    EXPECT_FLOAT_EQ(Get<ui::UiGroup>("Book")->alpha, 1.0f);
    book->HideBookNote();
    // The panel is still there at 0.75 s and gone at 0.85 s, so it is switched off at the end of
    // the fade-out and not when hiding is asked for.
    Seconds(0.75);
    EXPECT_TRUE(Shown("Book/Panel")) << "visible while it fades";
    Seconds(0.1);
    EXPECT_FALSE(Shown("Book/Panel"));

    book->ShowNotificationBook();
    Seconds(1.0);
    book->ShowNotificationBook();
    // 2.15 s after the first call but only 1.15 s after the second. The flag is already down, so
    // the earliest pending call ends the writing, as with the banner.
    Seconds(1.15);
    EXPECT_FALSE(Get<Animator>("Book")->GetBool("IsWriting")) << "2.1 s after the first call";

    SceneObject* badge = engine.ActiveScene()->Find("Badge");
    badge->SetActive(true);
    book->HideNotification(badge);
    EXPECT_FALSE(badge->ActiveSelf());

    // The notebook key opens the panel and clears the badge, and closes it again.
    badge->SetActive(true);
    book->ToggleBookNote(badge);
    EXPECT_TRUE(Shown("Book/Panel"));
    EXPECT_FALSE(badge->ActiveSelf());
    book->ToggleBookNote(badge);
    // Long enough for the whole fade-out, by the bounds measured above.
    Seconds(0.85);
    EXPECT_FALSE(Shown("Book/Panel"));

    // Frozen (paused, the opening, caught): the key neither opens nor closes it.
    PlayerControl::Hold(engine.Context(), ControlHold::Pause);
    book->ToggleBookNote(badge);
    EXPECT_FALSE(Shown("Book/Panel"));
    // Released so that the panel can be opened, then held again, because the frozen key has to be
    // tried both on a closed panel and on an open one.
    PlayerControl::Release(engine.Context(), ControlHold::Pause);
    book->ToggleBookNote(badge);
    PlayerControl::Hold(engine.Context(), ControlHold::Pause);
    book->ToggleBookNote(badge);
    // A close that had begun would have finished in this time, so a panel still showing means that
    // none was started.
    Seconds(0.85);
    EXPECT_TRUE(Shown("Book/Panel"));
}

TEST_F(DoorCodeTest, TheTrackerIsForgottenWithItsLevel) {
    ASSERT_EQ(PlayerRaycast::instance, tracker);
    // An empty scene takes the level's place. From here on tracker points into the level that was
    // left, so only the static instance is read.
    engine.SetScene(std::make_unique<Scene>(engine.Context(), "next", 4));
    Frame();
    EXPECT_EQ(PlayerRaycast::instance, nullptr);
}

TEST_F(DoorCodeTest, TheExitDoorLeadsToTheEndSceneAfterAPause) {
    // kLevel gives the tracker no ads reference, so it is set here before the exit is started.
    tracker->ads = Get<MediationSdk>("Ads");  // no ad service here: nothing loaded, nothing shown
    tracker->StartLoadEndLevel();
    // The pause ends between 1.45 and 1.55 s. The test reads the requested scene index and not the
    // active scene, since this fixture loads no catalogue to take scenes from.
    Seconds(1.45);
    EXPECT_EQ(LoadingManager::loadSceneIndex, 0);
    Seconds(0.1);
    EXPECT_EQ(LoadingManager::loadSceneIndex, PlayerRaycast::kEndScene);
}

}  // namespace
}  // namespace nc::test
