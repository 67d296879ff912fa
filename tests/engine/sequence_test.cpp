/*
 * Pins down when coroutine sequences resume, in what order, and what ends them early. Timeline's
 * coroutines write labels into a journal shared with the tests; a test starts them with
 * startSequence, runs whole frames with frames(n) and compares the journal. A frame is 1/60 s of
 * game time, so 6 frames make 0.1 s.
 */
#include <string>
#include <vector>

#include "engine/scene_object.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

using test::HeadlessTest;

// Starts timed sequences on request and notes when each step runs.
class Timeline : public Component {
  public:
    // Keeps a reference, so the journal has to outlive the component.
    explicit Timeline(std::vector<std::string>& journal) : journal_(journal) {}

    // The label is taken by value: the coroutine keeps its own copy, which is still there when it
    // resumes frames later.
    Sequence after(float seconds, std::string label) {
        co_await wait(seconds);
        journal_.push_back(label);
    }
    Sequence twoSteps(std::string label) {
        journal_.push_back(label + ":begin");
        co_await nextFrame();
        journal_.push_back(label + ":next");
        co_await endOfFrame();
        journal_.push_back(label + ":end");
    }
    Sequence selfDeactivating() {
        co_await wait(0.05f);
        // The code after this still runs up to the next co_await; from that wait it must not come
        // back.
        object().setActive(false);
        journal_.push_back("deactivated itself");
        co_await wait(0.05f);
        journal_.push_back("never");
    }
    std::vector<std::string>& journal_;
};

class SequenceTest : public HeadlessTest {
  protected:
    Timeline& timeline() {
        // Made on first use and then shared, so all sequences of a test belong to one component.
        if (!timeline_) timeline_ = &engine.scene().create("T").addComponent<Timeline>(journal);
        return *timeline_;
    }
    Timeline* timeline_ = nullptr;
};

TEST_F(SequenceTest, WaitEndsOnTheFirstFrameAfterItsTime) {
    timeline().startSequence(timeline().after(0.1f, "done"));
    frames(5);
    EXPECT_TRUE(journal.empty());
    frames(1);  // 6 frames = 0.1 s
    EXPECT_EQ(journal, (std::vector<std::string>{"done"}));
}

TEST_F(SequenceTest, WaitsStandStillAtTimeScaleZero) {
    timeline().startSequence(timeline().after(0.2f, "done"));
    // Half of the 12 frames that 0.2 s needs; the other 6 must come after the pause, whose 600
    // frames add 10 s of unscaled time only.
    frames(6);
    engine.time().setTimeScale(0);
    frames(600);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(engine.time().unscaledTime() > 10.0, true);
    engine.time().setTimeScale(1);
    frames(5);
    EXPECT_TRUE(journal.empty());
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"done"}));
}

TEST_F(SequenceTest, WaitsEndingInTheSameFrameResumeInStartOrder) {
    // "late" is started first with a long wait, "early" later with a short one: both end at 0.2 s.
    timeline().startSequence(timeline().after(0.2f, "late"));
    timeline().startSequence(timeline().after(0.1f, "second"));
    timeline().startSequence(timeline().after(0.1f, "third"));
    frames(6);
    EXPECT_EQ(journal, (std::vector<std::string>{"second", "third"}));
    // Starts at 0.1 s and is due at 0.2 s together with "late", which began earlier and so resumes
    // first.
    timeline().startSequence(timeline().after(0.1f, "early"));
    frames(6);
    EXPECT_EQ(journal, (std::vector<std::string>{"second", "third", "late", "early"}));
}

TEST_F(SequenceTest, NextFrameAndEndOfFrameKeepTheirPlaceAroundDrawing) {
    engine.setDrawHook([&] { journal.push_back("draw"); });
    timeline().startSequence(timeline().twoSteps("s"));
    EXPECT_EQ(journal, (std::vector<std::string>{"s:begin"}))
        << "a sequence runs at once up to its first wait";
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"s:begin", "s:next", "draw", "s:end"}));
}

TEST_F(SequenceTest, SequencesEndSilentlyWithTheirObject) {
    timeline().startSequence(timeline().after(0.1f, "after destroy"));
    engine.scene().destroy(&timeline().object());
    frames(10);
    EXPECT_TRUE(journal.empty());
    // The wait is dropped at once and does not linger until its time comes.
    EXPECT_EQ(engine.scheduler().pending(), 0u);
}

TEST_F(SequenceTest, DeactivatingFromInsideASequenceStopsIt) {
    timeline().startSequence(timeline().selfDeactivating());
    frames(20);
    EXPECT_EQ(journal, (std::vector<std::string>{"deactivated itself"}));
    EXPECT_EQ(engine.scheduler().pending(), 0u);
}

TEST_F(SequenceTest, InvokeCallsANamedOperationOnTheGameClock) {
    timeline().defineAction("PlayerAgain", [&] { journal.push_back("PlayerAgain"); });
    timeline().invoke("PlayerAgain", 0.05f);
    // An unknown name is reported right here, not after the delay.
    timeline().invoke("NoSuchOperation", 0.05f);
    EXPECT_TRUE(log().contains("no operation named 'NoSuchOperation'"));
    engine.time().setTimeScale(0);
    frames(10);
    EXPECT_TRUE(journal.empty());
    engine.time().setTimeScale(1);
    frames(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"PlayerAgain"}));
}

TEST_F(SequenceTest, DelayedDestroyCountsGameTime) {
    SceneObject& doomed = engine.scene().create("Doomed");
    // Turns false once the object is gone, where the plain reference would dangle.
    Ref<SceneObject> ref(&doomed);
    engine.scene().destroy(&doomed, 3.0f);
    // 3 s are 180 frames, so one is left to go.
    frames(179);
    EXPECT_TRUE(ref);
    frames(1);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace engine
