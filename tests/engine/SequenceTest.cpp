// Timed sequences: when waits resume, and how sequences end.
#include "CoreFixtures.h"

#include "engine/core/Register.h"

#include <gtest/gtest.h>

#include <memory>

namespace nc::test {
namespace {

// Steps an engine frame by frame to check when a sequence's waits resume and what ends a sequence
// early. The component's coroutines append an event with the game time or frame number to its log,
// and the tests start them, advance frames by fixed deltas and read the log back. The fixture's
// raw pointers point into the scene the engine owns, so they hold only until that scene is
// replaced or the object is destroyed.
class Sequencer : public Component {
    NC_COMPONENT_BODY(Sequencer)
public:
    std::vector<std::pair<std::string, double>> log;  // event, game time
    bool startInTick = false;
    bool gate = false;
    bool stopFromInside = false;

    void Tick() override {
        if (startInTick) {
            // Cleared before starting, because Tick runs again in later frames and would otherwise
            // start one more sequence each time.
            startInTick = false;
            StartSequence(Wait(1.5f, "tick-started"));
        }
    }
    // The name is taken by value so that it lives in the coroutine's own state; a reference to the
    // caller's temporary would dangle after the first suspension.
    Sequence Wait(float seconds, std::string name) {
        log.emplace_back(name + " begin", Context().time.time);
        co_await WaitSeconds(seconds);
        log.emplace_back(name + " end", Context().time.time);
    }
    // Waits before logging, so a sequence started in frame N logs N+1, N+2 and N+3, not N.
    Sequence Frames() {
        for (int i = 0; i < 3; ++i) {
            co_await WaitFrame();
            log.emplace_back("frame", static_cast<double>(Context().time.frameCount));
        }
    }
    Sequence Gate() {
        co_await WaitUntil([this] { return gate; });
        log.emplace_back("gate", static_cast<double>(Context().time.frameCount));
    }
    // Waits on a state the sequence owns a share of, as a load or an ad answer is waited for.
    Sequence Hold(std::shared_ptr<bool> open) {
        // The condition captures a plain pointer, so the parameter stays the sequence's one share
        // and use counts can be checked exactly. The parameter lives in the coroutine's state,
        // which keeps the pointer valid for the whole wait.
        const bool* isOpen = open.get();
        co_await WaitUntil([isOpen] { return *isOpen; });
        log.emplace_back("held", 0.0);
    }
    Sequence EndOfFrame() {
        co_await WaitEndOfFrame();
        log.emplace_back("eof", static_cast<double>(Context().time.frameCount));
    }
    Sequence StopsItself() {
        co_await WaitFrame();
        StopAllSequences();
        log.emplace_back("after stop", 0.0);  // still runs to its next wait
        co_await WaitFrame();
        log.emplace_back("never", 0.0);
    }
};
NC_COMPONENT(Sequencer)

class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto scene = std::make_unique<Scene>(engine.Context(), "seq", 0);
        // Moving the unique_ptr into the engine later does not move the Scene itself, so pointers
        // taken here stay valid.
        owner = scene->CreateObject("Owner");
        seq = owner->AddComponent<Sequencer>();
        engine.SetScene(std::move(scene));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60.0f);
    }
    // Returns -1 when no such end was logged, which callers read as "still waiting" or "was
    // stopped".
    double EndTime(const std::string& name) const {
        for (auto& [event, t] : seq->log)
            if (event == name + " end") return t;
        return -1.0;
    }
    Engine engine{NC_TEST_TMP};
    SceneObject* owner = nullptr;
    Sequencer* seq = nullptr;
};

TEST_F(SequenceTest, WaitSecondsResumesInFirstFrameAtOrPastDeadline) {
    const struct {
        float dt;
        float wait;
    } cases[] = {{1.0f / 60.0f, 1.5f}, {0.1f, 1.5f}, {0.25f, 0.3f}, {1.0f / 30.0f, 0.0f}};
    for (const auto& c : cases) {
        // Runs again on top of the fixture's own call: a new scene brings a new component with an
        // empty log, so an end logged by the previous case cannot be found.
        SetUp();
        Frames(1);
        const double start = engine.Context().time.time;
        seq->StartSequence(seq->Wait(c.wait, "w"));
        double previous = engine.Context().time.time;
        // The limit of one second past the deadline turns a wait that never resumes into a failed
        // check instead of an endless loop.
        while (EndTime("w") < 0.0 && engine.Context().time.time < start + c.wait + 1.0) {
            previous = engine.Context().time.time;
            engine.Frame(c.dt);
        }
        const double end = EndTime("w");
        EXPECT_GE(end + 1e-6, start + c.wait) << "dt " << c.dt << " wait " << c.wait;
        // The frame before the resuming one must still be short of the deadline. With dt 0.25 and
        // wait 0.3, time 0.25 is too early and 0.5 is the first frame that may resume it.
        EXPECT_LT(previous, start + c.wait + 1e-6) << "resumed a frame late: dt " << c.dt;
        EXPECT_GT(end, start) << "a wait always ends in a later frame";
    }
}

TEST_F(SequenceTest, WaitStartedDuringTickCountsFromThatFrame) {
    Frames(1);
    seq->startInTick = true;
    Frames(1);
    const double started = engine.Context().time.time;
    // 200 frames of 1/60 s are about 3.3 s, well beyond the 1.5 s wait.
    Frames(200);
    EXPECT_NEAR(EndTime("tick-started") - started, 1.5, 1.0 / 60.0 + 1e-6);
    EXPECT_GE(EndTime("tick-started") + 1e-6, started + 1.5);
}

TEST_F(SequenceTest, FramesUntilAndEndOfFrame) {
    Frames(1);
    const auto first = engine.Context().time.frameCount;
    seq->StartSequence(seq->Frames());
    seq->StartSequence(seq->EndOfFrame());
    seq->StartSequence(seq->Gate());
    Frames(2);
    // Set between frames first+2 and first+3, so the condition is first seen true in first+3.
    // There the gate entry follows the frame entry, matching the order in which the sequences were
    // started.
    seq->gate = true;
    Frames(2);
    std::vector<std::pair<std::string, double>> expected = {{"frame", first + 1.0},
                                                            {"eof", first + 1.0},
                                                            {"frame", first + 2.0},
                                                            {"frame", first + 3.0},
                                                            {"gate", first + 3.0}};
    EXPECT_EQ(seq->log, expected);
}

TEST_F(SequenceTest, WaitUntilAlreadyTrueDoesNotSuspend) {
    seq->gate = true;
    seq->StartSequence(seq->Gate());
    // No frame has run since the start, so the body must have reached its end by the time
    // StartSequence returned.
    ASSERT_EQ(seq->log.size(), 1u);
    EXPECT_FALSE(seq->HasRunningSequences());
}

TEST_F(SequenceTest, WhatAWaitLooksAtLivesWithTheSequenceAndIsReleasedOnce) {
    auto open = std::make_shared<bool>(false);
    seq->StartSequence(seq->Hold(open));
    Frames(3);
    EXPECT_EQ(open.use_count(), 2) << "the sequence's own share";
    *open = true;
    Frames(2);
    ASSERT_EQ(seq->log.size(), 1u);
    EXPECT_EQ(open.use_count(), 1) << "released with the sequence, once";
}

TEST_F(SequenceTest, StopAllEndsEverySequence) {
    seq->StartSequence(seq->Wait(1.0f, "a"));
    seq->StartSequence(seq->Frames());
    Frames(1);
    seq->StopAllSequences();
    // Two seconds of frames, enough for the one-second wait and the two remaining frame waits to
    // show up had they survived.
    Frames(120);
    EXPECT_FALSE(seq->HasRunningSequences());
    EXPECT_EQ(EndTime("a"), -1.0);
    EXPECT_EQ(std::count_if(seq->log.begin(), seq->log.end(), [](auto& e) { return e.first == "frame"; }), 1);
}

TEST_F(SequenceTest, StopFromInsideASequenceIsSafe) {
    seq->StartSequence(seq->StopsItself());
    seq->StartSequence(seq->Wait(0.5f, "other"));
    Frames(60);
    EXPECT_FALSE(seq->HasRunningSequences());
    // The stop also ends a sibling sequence that was waiting at that moment, not just the one that
    // called it.
    EXPECT_EQ(EndTime("other"), -1.0);
    ASSERT_EQ(seq->log.back().first, "after stop");
}

TEST_F(SequenceTest, DestroyingTheOwnerMidWaitEndsItsSequences) {
    seq->StartSequence(seq->Wait(0.5f, "w"));
    Frames(2);
    engine.ActiveScene()->Destroy(owner);
    Frames(60);  // must not resume into the freed component (the sanitizer build checks this)
    // Goes through the scene, since owner and seq must not be used once the object is destroyed.
    EXPECT_EQ(engine.ActiveScene()->Find("Owner"), nullptr);
}

TEST_F(SequenceTest, DeactivatingTheObjectEndsItsSequences) {
    seq->StartSequence(seq->Wait(0.5f, "w"));
    Frames(2);
    owner->SetActive(false);
    // Switched back on at once, so a sequence that was merely paused would go on and log its end
    // within the 60 frames.
    owner->SetActive(true);
    Frames(60);
    EXPECT_FALSE(seq->HasRunningSequences());
    EXPECT_EQ(EndTime("w"), -1.0);
}

}  // namespace
}  // namespace nc::test
