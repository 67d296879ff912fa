/*
 * Drives an animator through whole engine frames and checks its state, the pose it writes to a
 * child object and the actions its events call. Most tests build a Rig, set a parameter or call
 * play, run an exact number of frames and read the result. A trigger is taken on the next frame,
 * which enters the new state at time 0, so many counts are written as 1 + n; play enters at once
 * and needs no such frame. Mistakes are checked through the process-wide log, which the fixture
 * empties before each test. Tests about templates, bad paths, destroyed objects or running systems
 * set up an Engine themselves.
 */
#include "engine/animation.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_dump.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/button.hpp"

namespace engine {
namespace {

// Exact in binary, so state times add up without rounding.
constexpr float kFrame = 1.0f / 64;

// The frame rate here and kFrame belong together: 64 frames a second and 1/64 s a frame. Changing
// only one would upset the frame counts in the tests below.
Engine::Options fixtureOptions() {
    Engine::Options options;
    options.assetsDir = ARROWDASH_TEST_FIXTURES;
    // Frames of 1/64 s: every time here is exact in binary.
    options.gameFramesPerSecond = 64;
    return options;
}

// Counts the animation events its object receives.
class EventCounter : public Component {
  public:
    // The action captures the name by value, because the loop variable is gone by the time an
    // event calls it. An entry in the map appears with its first event, so a missing key means
    // zero.
    void awake() override {
        for (std::string name : {"Step", "Launch"}) defineAction(name, [this, name] { ++counts[name]; });
    }
    std::map<std::string, int> counts;
};

// A runner as the game builds one: the root carries the animator, the "Body" child is what it moves.
struct Rig {
    // Body's position (0, 1, 0) and its Floor sprite are set before the controller, because later
    // tests expect exactly these back as the recorded values. With countEvents false, nothing
    // receives the events and counter stays null, so events() must not be called on such a rig.
    explicit Rig(std::string_view controller = "Animations/Runner", bool countEvents = true)
        : engine(fixtureOptions()) {
        root = &engine.scene().create("Runner");
        body = &engine.scene().create("Body", root);
        body->transform().setLocalPosition({0, 1, 0});
        renderer = &body->addComponent<SpriteRenderer>();
        renderer->setSprite("Tiles/Floor");
        if (countEvents) counter = &root->addComponent<EventCounter>();
        animator = &root->addComponent<Animator>();
        animator->setController(controller);
    }
    // Runs separate frames of kFrame instead of one long one, so transitions and events are tested
    // at each step.
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.frame(kFrame);
    }
    int events(const std::string& name) const {
        // An event that has not fired has no entry, and at() would throw for it.
        return counter->counts.contains(name) ? counter->counts.at(name) : 0;
    }

    // Declared before the pointers below, which refer to objects in this engine's scene and are
    // valid only while it lives and the object has not been destroyed.
    Engine engine;
    SceneObject* root = nullptr;
    SceneObject* body = nullptr;
    SpriteRenderer* renderer = nullptr;
    EventCounter* counter = nullptr;
    Animator* animator = nullptr;
};

void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class AnimatorTest : public ::testing::Test {
  protected:
    // The log is shared by the whole process and several tests count its errors or lines, so
    // leftovers from an earlier test would spoil them. Echo is off because many tests provoke
    // errors on purpose.
    void SetUp() override {
        log().setEcho(false);
        log().clear();
    }
    void TearDown() override { log().setEcho(true); }
};

// ---- State machine ----

TEST_F(AnimatorTest, ParametersAndExitTimesChooseTheState) {
    // Runner: Run -(Jump trigger)-> Jump -(exit 1, Grounded)-> Land -(exit 1)-> Run; Any -(Dead)-> Die.
    // Jump lasts 32 frames, Land 16.
    struct Case {
        const char* what;
        std::function<void(Animator&)> setUp;
        int frames;
        const char* state;
        const char* tag;
    };
    // Frame 1 takes the trigger and enters Jump at time 0. After 31 more frames Jump is one short
    // of its 32, after 32 it gives way to Land, and 16 later Run is back, at frame 49. The count 1
    // + 96 is three lengths of Jump, so the false condition holds it well past its exit time.
    const Case cases[] = {
        {"starts in the default state", [](Animator&) {}, 1, "Run", "Ground"},
        {"a trigger leaves Run", [](Animator& a) { a.setTrigger("Jump"); }, 1, "Jump", "Air"},
        {"a bool takes Any to Die", [](Animator& a) { a.setBool("Dead", true); }, 1, "Die", "Dead"},
        {"Any is tested before the state's own transitions",
         [](Animator& a) {
             // Both are set before the first frame, so the transition to Jump and the one to Die
             // are open at the same moment and only their order decides.
             a.setTrigger("Jump");
             a.setBool("Dead", true);
         },
         1, "Die", "Dead"},
        {"exit time holds Jump until it has played through", [](Animator& a) { a.setTrigger("Jump"); },
         1 + 31, "Jump", "Air"},
        {"Jump ends when played through", [](Animator& a) { a.setTrigger("Jump"); }, 1 + 32, "Land",
         "Ground"},
        {"a false condition holds the state past its exit time",
         [](Animator& a) {
             a.setTrigger("Jump");
             a.setBool("Grounded", false);
         },
         1 + 96, "Jump", "Air"},
        {"exit time alone leads back to Run", [](Animator& a) { a.setTrigger("Jump"); }, 1 + 32 + 16, "Run",
         "Ground"},
        {"a bool set back to its value does nothing", [](Animator& a) { a.setBool("Dead", false); }, 10,
         "Run", "Ground"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        c.setUp(*rig.animator);
        rig.frames(c.frames);
        EXPECT_EQ(rig.animator->currentStateName(), c.state);
        EXPECT_EQ(rig.animator->currentStateTag(), c.tag);
        EXPECT_TRUE(rig.animator->isName(c.state));
        EXPECT_TRUE(rig.animator->isTag(c.tag));
        EXPECT_FALSE(rig.animator->isName("Nothing"));
    }
    // Covers the whole table: none of these ordinary uses may log an error.
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFires) {
    {
        SCOPED_TRACE("A and B both flip on the same trigger: one set flips once");
        Rig rig("Animations/Toggle");
        rig.animator->setTrigger("Flip");
        rig.frames(4);  // even: a trigger left set would have flipped it back
        EXPECT_EQ(rig.animator->currentStateName(), "B");
        // The trigger set again flips B back to A, so it works from both states and was really
        // cleared the first time.
        rig.animator->setTrigger("Flip");
        rig.frames(4);
        EXPECT_EQ(rig.animator->currentStateName(), "A");
    }
    {
        SCOPED_TRACE("a trigger nothing can use yet waits until it can");
        Rig rig;
        rig.animator->setTrigger("Jump");
        rig.frames(2);
        rig.animator->setTrigger("Jump");  // in Jump: only Run leaves on it
        // Together with the 2 frames above this makes 49 = 1 + 32 + 16, the frame that enters Run.
        // The waiting trigger is not used in that same frame but in the next.
        rig.frames(32 + 16 - 1);
        EXPECT_EQ(rig.animator->currentStateName(), "Run");
        rig.frames(1);
        EXPECT_EQ(rig.animator->currentStateName(), "Jump");
    }
    {
        SCOPED_TRACE("resetTrigger withdraws it");
        Rig rig;
        rig.animator->setTrigger("Jump");
        rig.frames(2);
        rig.animator->setTrigger("Jump");
        rig.animator->resetTrigger("Jump");
        // 60 frames in total: Run returns at frame 49 and then has 11 frames in which a trigger
        // still set would have started a jump.
        rig.frames(32 + 16 + 10);
        EXPECT_EQ(rig.animator->currentStateName(), "Run");
    }
}

TEST_F(AnimatorTest, AnyTransitionRestartsItsTargetOnlyWhenAllowed) {
    {
        SCOPED_TRACE("Dead stays true: Die is entered once and keeps playing");
        Rig rig;
        rig.animator->setBool("Dead", true);
        // One frame enters Die and 20 play it. If the true bool restarted the state on each frame,
        // the time would stay at 0.
        rig.frames(21);
        EXPECT_EQ(rig.animator->currentStateName(), "Die");
        EXPECT_FLOAT_EQ(rig.animator->normalizedTime(), 20.0f / 64);
    }
    {
        SCOPED_TRACE("with toSelf, the trigger starts Slow over");
        Rig rig("Animations/Toggle");
        rig.animator->setTrigger("Again");
        rig.frames(11);
        EXPECT_EQ(rig.animator->currentStateName(), "Slow");
        // The frame that enters Slow adds no time; the other 10 advance it at the state's own half
        // speed, giving 10/64 * 0.5.
        EXPECT_FLOAT_EQ(rig.animator->normalizedTime(), 10.0f / 64 * 0.5f);
        rig.animator->setTrigger("Again");
        rig.frames(1);
        EXPECT_EQ(rig.animator->currentStateName(), "Slow");
        EXPECT_FLOAT_EQ(rig.animator->normalizedTime(), 0);
    }
}

TEST_F(AnimatorTest, PlaybackSpeedScalesProgress) {
    struct Case {
        const char* what;
        const char* controller;
        const char* state;  // played first; "" keeps the default
        float speed;
        float normalized;  // after 16 frames (a quarter second)
    };
    // Run lasts half a second, so a quarter second is 0.5 of it. At double speed the result is 1.0
    // and not 0: normalized time does not wrap at the end of a pass. Slow runs at half speed by
    // itself, so 0.25 becomes 0.125, and a speed of 2 cancels that out.
    const Case cases[] = {
        {"normal speed", "Animations/Runner", "", 1, 0.5f},
        {"double speed doubles progress", "Animations/Runner", "", 2, 1.0f},
        {"speed 0 holds the pose", "Animations/Runner", "", 0, 0},
        {"the state's own speed multiplies in", "Animations/Toggle", "Slow", 1, 0.125f},
        {"both multipliers together", "Animations/Toggle", "Slow", 2, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.controller);
        // An empty string starts with its terminator, so this skips play and keeps the default
        // state. play enters the state at once, so the 16 frames below count in full.
        if (*c.state) rig.animator->play(c.state);
        rig.animator->setSpeed(c.speed);
        EXPECT_EQ(rig.animator->speed(), c.speed);
        rig.frames(16);
        EXPECT_FLOAT_EQ(rig.animator->normalizedTime(), c.normalized);
    }
}

TEST_F(AnimatorTest, TransitionsStillFireAtSpeedZero) {
    Rig rig;
    // Speed 0 stops the state's time but not the testing of conditions. The transition from Run to
    // Jump waits for no exit time, so it can still fire; a time scale of 0, tested further down,
    // stops this too.
    rig.animator->setSpeed(0);
    rig.animator->setTrigger("Jump");
    rig.frames(1);
    EXPECT_EQ(rig.animator->currentStateName(), "Jump");
}

TEST_F(AnimatorTest, PlayJumpsAtOnceFromTheStart) {
    Rig rig;
    rig.frames(10);
    rig.animator->play("Land");
    EXPECT_EQ(rig.animator->currentStateName(), "Land");
    EXPECT_EQ(rig.animator->normalizedTime(), 0);
    // Half of Land's 16 frames. Playing Land again afterwards starts it over, although it is
    // already the current state.
    rig.frames(8);
    EXPECT_FLOAT_EQ(rig.animator->normalizedTime(), 0.5f);
    rig.animator->play("Land");
    EXPECT_EQ(rig.animator->normalizedTime(), 0);

    // An unknown state and an unknown layer are both reported and change nothing, so Land is still
    // playing below.
    rig.animator->play("Flying");
    rig.animator->play("Run", 3);
    EXPECT_EQ(rig.animator->currentStateName(), "Land");
    EXPECT_TRUE(log().contains("Animations/Runner (animator on Runner): no state 'Flying'"));
    EXPECT_TRUE(log().contains("no layer 3"));
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesEverything) {
    Rig rig;
    // A quarter of the way through Run, where the body is already scaled; a reset to the start
    // would therefore show up as well as a movement.
    rig.frames(8);
    const float before = rig.animator->normalizedTime();
    const Vec3 scale = rig.body->transform().localScale();
    rig.engine.time().setTimeScale(0);
    rig.animator->setTrigger("Jump");
    // Long enough to pass the Step event at frame 16 if time were running.
    rig.frames(30);
    EXPECT_EQ(rig.animator->currentStateName(), "Run");
    EXPECT_EQ(rig.animator->normalizedTime(), before);
    EXPECT_EQ(rig.body->transform().localScale(), scale);
    EXPECT_EQ(rig.events("Step"), 0);

    rig.engine.time().setTimeScale(1);
    // The trigger set during the freeze was kept and is taken on the first frame that runs.
    rig.frames(1);
    EXPECT_EQ(rig.animator->currentStateName(), "Jump");
}

// Sets the Jump trigger from its update on one frame.
class JumpOnFrame : public Component {
  public:
    Ref<Animator> target;
    // Compared with the engine's frame count during update, so the trigger is set in that one
    // frame only.
    uint64_t frame = 0;
    void update() override {
        if (engine().time().frameCount() == frame) target->setTrigger("Jump");
    }
};

// Records the state its update sees, frame by frame.
class StateWatcher : public Component {
  public:
    Ref<Animator> target;
    std::vector<std::string> seen;
    void update() override { seen.push_back(target->currentStateName()); }
};

TEST_F(AnimatorTest, TriggerSetInUpdateShowsInTheNextUpdate) {
    Rig rig;
    SceneObject& game = rig.engine.scene().create("Game");
    // The watcher updates before the setter, so it cannot see the change in the same frame.
    auto& watcher = game.addComponent<StateWatcher>();
    watcher.target = rig.animator;
    auto& setter = game.addComponent<JumpOnFrame>();
    setter.target = rig.animator;
    // The trigger is set during the third update, so the fourth is the first that can record Jump.
    setter.frame = 3;
    rig.frames(4);
    EXPECT_EQ(watcher.seen, (std::vector<std::string>{"Run", "Run", "Run", "Jump"}));
}

TEST_F(AnimatorTest, ReactivationRestartsTheDefaultState) {
    Rig rig;
    // Changed from its default so that the last check can tell a reset parameter from one that was
    // kept.
    rig.animator->setBool("Grounded", false);
    rig.animator->setTrigger("Jump");
    rig.frames(5);
    ASSERT_EQ(rig.animator->currentStateName(), "Jump");
    rig.root->setActive(false);
    rig.frames(3);
    rig.root->setActive(true);
    // No frame has run since setActive(true), so switching the object on is itself what restarts
    // the default state at time 0.
    EXPECT_EQ(rig.animator->currentStateName(), "Run");
    EXPECT_EQ(rig.animator->normalizedTime(), 0);
    EXPECT_TRUE(rig.animator->getBool("Grounded"));
}

TEST_F(AnimatorTest, LayersPlaySideBySide) {
    Rig rig("Animations/TwoLayers");
    ASSERT_EQ(rig.animator->layerCount(), 2);
    rig.frames(32);
    // Layer 0 scales the root while layer 1 is in a state of its own; the layers animate different
    // properties and neither holds up the other.
    expectNear(rig.root->transform().localScale(), {2, 2, 1});
    EXPECT_EQ(rig.animator->currentStateName(1), "Still");
    EXPECT_EQ(rig.animator->currentStateTag(1), "Calm");

    rig.animator->setBool("Spin", true);
    // This frame only enters the spinning state at time 0. The 16 frames after it turn Body by 90
    // degrees.
    rig.frames(1);
    EXPECT_EQ(rig.animator->currentStateName(0), "Pulse");
    EXPECT_TRUE(rig.animator->isTag("Busy", 1));
    rig.frames(16);
    EXPECT_FLOAT_EQ(rig.body->transform().localRotation().eulerZ(), 90);

    rig.animator->setBool("Spin", false);
    rig.frames(1);
    EXPECT_EQ(rig.animator->currentStateName(1), "Still");
    EXPECT_FLOAT_EQ(rig.body->transform().localRotation().eulerZ(), 0);  // back to where it started
    // Layer numbers out of range, above or below, give an empty name and time 0.
    EXPECT_EQ(rig.animator->currentStateName(7), "");
    EXPECT_EQ(rig.animator->normalizedTime(-1), 0);
}

// ---- Tracks ----

TEST_F(AnimatorTest, ScaleKeysInterpolateAndLoop) {
    // Run scales Body (1, 1) -> (2, 0.5) -> (1, 1) over half a second, looping.
    struct Case {
        int frames;
        Vec3 scale;
    };
    // Frame 8 is half way between the first two keys: x = (1 + 2) / 2 = 1.5 and y = (1 + 0.5) / 2
    // = 0.75. Frame 32 is the start of the next pass, so 40 repeats 8. The default state needs no
    // entry frame, so these counts have no extra 1.
    const Case cases[] = {
        {8, {1.5f, 0.75f, 1}}, {16, {2, 0.5f, 1}},     {24, {1.5f, 0.75f, 1}},
        {32, {1, 1, 1}},       {40, {1.5f, 0.75f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("after " + std::to_string(c.frames) + " frames");
        Rig rig;
        rig.frames(c.frames);
        expectNear(rig.body->transform().localScale(), c.scale);
    }
}

TEST_F(AnimatorTest, SpriteKeysStepAndRotationKeysTurn) {
    Rig rig;
    const Sprite* arrow = sprites(rig.engine).find("Arrow");
    const Sprite* diamond = sprites(rig.engine).find("Diamond");
    // If either sprite were missing, the comparisons below could pass by matching null with null.
    ASSERT_TRUE(arrow && diamond);
    rig.animator->setTrigger("Jump");
    rig.frames(1);  // enters Jump at time 0
    EXPECT_EQ(rig.renderer->sprite(), arrow);
    // 15/64 s into Jump, one frame before the second sprite key. The sprite holds until its next
    // key, while the rotation, at 180 degrees a second, has already moved on to about 42.
    rig.frames(15);
    EXPECT_EQ(rig.renderer->sprite(), arrow);
    EXPECT_NEAR(rig.body->transform().localRotation().eulerZ(), 15.0f / 64 * 180, 1e-3f);
    // Exactly a quarter second: the sprite changes on this frame and the rotation is 45.
    rig.frames(1);
    EXPECT_EQ(rig.renderer->sprite(), diamond);
    EXPECT_FLOAT_EQ(rig.body->transform().localRotation().eulerZ(), 45);
}

TEST_F(AnimatorTest, OffsetIsAddedToTheRecordedPosition) {
    Rig rig;
    rig.animator->play("Land");
    rig.frames(8);
    // The recorded y is 1. Half way through Land the track's offset is -0.5, giving 0.5; four
    // frames later it is -0.75, giving 0.25. Had the keys replaced the position, the result would
    // be negative.
    expectNear(rig.body->transform().localPosition(), {0, 0.5f, 0});
    rig.frames(4);
    expectNear(rig.body->transform().localPosition(), {0, 0.25f, 0});
}

TEST_F(AnimatorTest, EnteringAStateRestoresWhatItDoesNotAnimate) {
    Rig rig;
    const Sprite* floor = rig.renderer->sprite();
    rig.animator->setTrigger("Jump");
    rig.frames(1 + 32 + 8);  // through Jump, half way through Land
    ASSERT_EQ(rig.animator->currentStateName(), "Land");
    // Land does not turn or re-sprite Body: those went back to their recorded values on entry.
    EXPECT_EQ(rig.body->transform().localRotation().eulerZ(), 0);
    EXPECT_EQ(rig.renderer->sprite(), floor);
    // Frame 49 in total, which enters Run. Run does not move Body, so the offset left by Land has
    // to be undone to reach y = 1 again.
    rig.frames(8);
    ASSERT_EQ(rig.animator->currentStateName(), "Run");
    expectNear(rig.body->transform().localPosition(), {0, 1, 0});
}

// ---- Events ----

TEST_F(AnimatorTest, EventsFireOncePerPass) {
    // Run loops every 32 frames and sends "Step" at frame 16 of each pass.
    struct Case {
        float speed;
        int frames;
        int steps;
    };
    // The second Step falls on frame 32 + 16 = 48, so 47 frames still count one. At speed 64 a
    // single frame covers 64 * 1/64 = 1 second, two passes of half a second, and neither Step may
    // be lost.
    const Case cases[] = {
        {1, 15, 0}, {1, 16, 1},  {1, 47, 1},
        {1, 48, 2}, {1, 128, 4}, {64, 1, 2},  // one frame of a whole second spans two passes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + ", " + std::to_string(c.frames) + " frames");
        Rig rig;
        rig.animator->setSpeed(c.speed);
        rig.frames(c.frames);
        EXPECT_EQ(rig.events("Step"), c.steps);
    }
}

TEST_F(AnimatorTest, AnEventAtTimeZeroFiresOnEntryOnly) {
    Rig rig;
    rig.animator->setBool("Grounded", false);  // Jump holds
    rig.animator->setTrigger("Jump");
    // One frame enters Jump and 99 play it, past three times its 32 frames. Launch sits at time 0
    // and must not fire again as those lengths go by.
    rig.frames(100);
    EXPECT_EQ(rig.events("Launch"), 1);
    // Playing the state it is already in counts as a new entry, so Launch fires again.
    rig.animator->play("Jump");
    rig.frames(2);
    EXPECT_EQ(rig.events("Launch"), 2);
}

TEST_F(AnimatorTest, AnEventWithoutAReceiverIsReportedOnce) {
    Rig rig("Animations/Runner", false);
    // Four passes of Run, so four events find no receiver.
    rig.frames(128);
    size_t lines = 0;
    // Counts the lines one by one because contains() cannot tell a single report from four.
    for (const LogLine& line : log().lines())
        if (line.text.find("'Step'") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(log().contains("Animations/Runner (animator on Runner)"));
}

// Reacts to "Step" with something drastic.
class StepHandler : public Component {
  public:
    // Must be set before the first Step arrives, since calling an empty std::function throws.
    std::function<void(Animator&)> react;
    void awake() override {
        // Looks the animator up when the event fires. The test adds this component before the
        // animator, so there would be none to find in awake.
        defineAction("Step", [this] { react(*object().getComponent<Animator>()); });
    }
};

TEST_F(AnimatorTest, EventHandlersMayRearrangeTheAnimator) {
    struct Case {
        const char* what;
        std::function<void(Animator&)> react;
        // Null means that the object, and the animator with it, must be gone.
        const char* state;  // after the frame of the event
    };
    const Case cases[] = {
        {"jump to another state", [](Animator& a) { a.play("Land"); }, "Land"},
        {"drop the controller", [](Animator& a) { a.setController(""); }, ""},
        {"swap the controller", [](Animator& a) { a.setController("Animations/Toggle"); }, "A"},
        {"switch the object off", [](Animator& a) { a.object().setActive(false); }, "Run"},
        {"destroy the object", [](Animator& a) { a.object().scene().destroy(&a.object()); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine engine(fixtureOptions());
        SceneObject& root = engine.scene().create("Runner");
        engine.scene().create("Body", &root);
        root.addComponent<StepHandler>().react = c.react;
        // A Ref instead of a plain pointer, because one case destroys the object: the Ref then
        // tests false, where a pointer would dangle.
        Ref<Animator> animator(&root.addComponent<Animator>());
        animator->setController("Animations/Runner");
        // Step fires on the 16th frame, so the handler runs inside the last of these and the state
        // is checked straight after it.
        for (int i = 0; i < 16; ++i) engine.frame(kFrame);
        if (c.state) {
            ASSERT_TRUE(animator);
            EXPECT_EQ(animator->currentStateName(), c.state);
        } else {
            EXPECT_FALSE(animator);
        }
        // More than one further pass of Run, so the engine keeps running after the change the
        // handler made in the middle of a frame.
        for (int i = 0; i < 40; ++i) engine.frame(kFrame);
    }
}

// ---- Bad data and set-up ----

TEST_F(AnimatorTest, BrokenControllerPartsAreReportedAndTheRestWorks) {
    Rig rig("Animations/Broken");
    rig.frames(1);
    const char* reports[] = {
        "parameter 'Go': defined twice",
        "parameter 'Odd': \"type\" must be \"bool\" or \"trigger\"",
        "layer 'Base': default state \"Nowhere\" is not a state of the layer; using 'Idle'",
        "state 'Idle': track 0: \"property\" must be",
        "state 'Idle': track 1: a key must be [time, x, y] or [time, x, y, z], got [0,1]",
        "sprite 'NoSuchSprite' not found",
        "state 3: a state needs a \"name\" string",
        "state 'Idle': defined twice",
        "(Idle -> Jumpp): unknown state 'Jumpp'",
        "(Idle -> Moving): unknown parameter 'Missing'",
        "no object 'Ghost' under Runner to animate",
    };
    for (const char* report : reports) {
        SCOPED_TRACE(report);
        bool found = false;
        // The report and the controller's path must stand in the same line, so that a reader of
        // the log knows which asset to mend. Two separate contains() calls would not show that.
        for (const LogLine& line : log().lines())
            found = found || (line.text.starts_with("Animations/Broken") &&
                              line.text.find(report) != std::string::npos);
        EXPECT_TRUE(found);
    }
    // The default state named in the data does not exist, so the layer starts in Idle instead.
    EXPECT_EQ(rig.animator->currentStateName(), "Idle");
    // The second definition of 'Go' is reported, but the parameter still works, and the bad
    // transitions do not block the good one to Moving.
    rig.animator->setTrigger("Go");
    rig.frames(1);
    EXPECT_EQ(rig.animator->currentStateName(), "Moving");
}

TEST_F(AnimatorTest, AnUnloadableControllerLeavesAUsableAnimator) {
    struct Case {
        const char* path;
        const char* report;
    };
    const Case cases[] = {
        {"Animations/Missing", "resource 'Animations/Missing' not found"},
        {"Animations/NotJson", "Animations/NotJson: the animation controller is not valid JSON"},
        {"../Animations/Runner", "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The cases share one log, so without this a message from an earlier case could satisfy
        // the checks of a later one.
        log().clear();
        Engine engine(fixtureOptions());
        SceneObject& root = engine.scene().create("Hero");
        auto& animator = root.addComponent<Animator>();
        EXPECT_FALSE(animator.setController(c.path));
        EXPECT_TRUE(log().contains(c.report));
        EXPECT_TRUE(log().contains(std::string("Hero: animation controller '") + c.path + "' not loaded"));
        EXPECT_EQ(animator.controller(), nullptr);
        // Without a controller these calls must do no harm: the state stays empty, and Grounded
        // reads false although Runner's own default for it is true.
        animator.setTrigger("Jump");
        animator.play("Run");
        EXPECT_FALSE(animator.getBool("Grounded"));
        for (int i = 0; i < 3; ++i) engine.frame(kFrame);
        EXPECT_EQ(animator.currentStateName(), "");
        EXPECT_EQ(animator.normalizedTime(), 0);
    }
}

TEST_F(AnimatorTest, ParameterMistakesAreReportedOncePerName) {
    Rig rig;
    for (int i = 0; i < 5; ++i) {
        rig.animator->setBool("Jumping", true);
        rig.animator->setBool("Jump", true);   // a trigger
        rig.animator->setTrigger("Grounded");  // a bool
        rig.frames(1);
    }
    // Fifteen wrong calls, three in each of five rounds, leave one line for each parameter name.
    EXPECT_EQ(log().count(LogLevel::Error), 3u);
    EXPECT_TRUE(log().contains("Animations/Runner (animator on Runner): no parameter 'Jumping'"));
    EXPECT_TRUE(log().contains("parameter 'Jump' is a trigger, not a bool"));
    EXPECT_TRUE(log().contains("parameter 'Grounded' is a bool, not a trigger"));
    // Setting the trigger Jump as if it were a bool must not fire it.
    EXPECT_EQ(rig.animator->currentStateName(), "Run");

    // A negative speed is reported and becomes 0, which holds the pose. In a template the same
    // mistake leaves the default of 1, as the next test shows.
    rig.animator->setSpeed(-1);
    EXPECT_EQ(rig.animator->speed(), 0);
    EXPECT_TRUE(log().contains("playback speed must be a number of at least 0"));
}

TEST_F(AnimatorTest, TemplatesSetTheAnimatorUp) {
    Engine engine(fixtureOptions());
    const Template hero{"Prefabs/Hero", nlohmann::json::parse(R"({
        "name": "Hero",
        "components": [{"type": "Animator", "controller": "Animations/Runner", "speed": 2}],
        "children": [{"name": "Body", "components": [{"type": "SpriteRenderer", "sprite": "Arrow"}]}]
    })")};
    SceneObject* made = engine.instantiate(&hero, {});
    ASSERT_NE(made, nullptr);
    auto* animator = made->getComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->speed(), 2);
    // The dump below reads the state after one frame has been played.
    engine.frame(kFrame);
    const nlohmann::json dump = dumpObject(*made);
    EXPECT_EQ(dump["state"], "Run");
    EXPECT_EQ(dump["children"][0]["sprite"], "Arrow");

    const Template broken{"Prefabs/Broken", nlohmann::json::parse(R"({
        "name": "Broken",
        "components": [{"type": "Animator", "controller": "Animations/Nope", "speed": -3}]
    })")};
    made = engine.instantiate(&broken, {});
    // Bad fields do not stop the object from being made. Each of the two is reported with the
    // template, the object and the component it belongs to.
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(
        log().contains("Prefabs/Broken: Broken component 0 (Animator): animation controller "
                       "'Animations/Nope' not loaded"));
    EXPECT_TRUE(
        log().contains("Prefabs/Broken: Broken component 0 (Animator): field 'speed' must be at least 0"));
    EXPECT_EQ(made->getComponent<Animator>()->speed(), 1);
    engine.frame(kFrame);
}

// Makes a runner from inside the systems' pass, the way a contact call or a widget press can.
class SpawnsAnimator : public EngineSystem {
  public:
    explicit SpawnsAnimator(Engine& engine) : engine_(engine) {}
    // The flag allows one spawn only and is set before the object is made. Otherwise each frame
    // would add another "Late".
    void afterUpdate() override {
        if (done_) return;
        done_ = true;
        SceneObject& object = engine_.scene().create("Late");
        object.addComponent<Animator>().setController("Animations/Runner");
    }

  private:
    Engine& engine_;
    bool done_ = false;
};

TEST_F(AnimatorTest, TheFirstAnimatorMayBeMadeWhileSystemsRun) {
    Engine engine(fixtureOptions());
    // Added while the engine has no animator yet, so the first one is made in the middle of the
    // systems' pass.
    engine.addSystem(std::make_unique<SpawnsAnimator>(engine));
    eventSystem(engine);  // a system after it, which the pass must still reach safely
    for (int i = 0; i < 17; ++i) engine.frame(kFrame);
    SceneObject* late = engine.scene().find("Late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->getComponent<Animator>()->currentStateName(), "Run");
    // Only asks that the new animator is moving. How much of the frame that created it counts
    // towards its time is left open.
    EXPECT_GT(late->getComponent<Animator>()->normalizedTime(), 0);
}

}  // namespace
}  // namespace engine
