/*
 * Drives components through a headless engine and compares the exact order of their hooks with a
 * written list. Recorders on different objects write to one shared journal, so the order between
 * objects is tested as well as the order within one. Journals are cleared between phases, and each
 * comparison covers only what happened since the last clear. Frame counts matter: a physics step
 * is due only when enough time has added up, so one frame more or less can add or drop a "fixed"
 * entry. The later tests look at what references, instance slots, searches and scene loads see
 * around a destroy.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/scene_object.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

using test::HeadlessTest;

// Records every hook it receives, prefixed with its label.
class Recorder : public Component {
  public:
    // Keeps a reference to the journal, which therefore has to outlive the component, its last
    // hook included.
    Recorder(std::vector<std::string>& journal, std::string label)
        : journal_(journal), label_(std::move(label)) {}
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void fixedUpdate() override { note("fixed"); }
    void onDestroy() override { note("destroy"); }

  private:
    // An entry reads "a:awake": the label, a colon, the hook.
    void note(const char* hook) { journal_.push_back(label_ + ":" + hook); }
    std::vector<std::string>& journal_;
    std::string label_;
};

class LifecycleTest : public HeadlessTest {};

// Outside a build scope, awake and enable run inside addComponent itself; start waits for the next
// frame.
TEST_F(LifecycleTest, HooksRunInFrameOrder) {
    SceneObject& object = engine.scene().create("A");
    object.addComponent<Recorder>(journal, "a");
    EXPECT_EQ(journal, (std::vector<std::string>{"a:awake", "a:enable"}));
    journal.clear();

    // 1/60 s per frame: the first physics step comes in the second frame (0.0333 s >= 0.02 s).
    frames(2);
    // In a frame, start comes first, then a physics step if one is due, then update.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:start", "a:update", "a:fixed", "a:update"}));
}

TEST_F(LifecycleTest, BuildScopeWakesOnlyWhenEverythingIsInPlace) {
    // Until endBuild no hook runs, so a component's awake can count on objects and components
    // added after it.
    engine.scene().beginBuild();
    SceneObject& object = engine.scene().create("A");
    object.addComponent<Recorder>(journal, "a");
    engine.scene().create("B", &object).addComponent<Recorder>(journal, "b");
    EXPECT_TRUE(journal.empty());
    engine.scene().endBuild();
    // The parent gets both its hooks before the child gets its first; it is not all awakes and
    // then all enables.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:awake", "a:enable", "b:awake", "b:enable"}));
}

TEST_F(LifecycleTest, StartWaitsUntilTheObjectIsActive) {
    SceneObject& parent = engine.scene().create("Parent");
    parent.setActive(false);
    engine.scene().create("Child", &parent).addComponent<Recorder>(journal, "c");
    frames(3);
    // An inactive parent does not hold back awake, only enable and what follows.
    EXPECT_EQ(journal, (std::vector<std::string>{"c:awake"}));

    journal.clear();
    parent.setActive(true);
    frames(1);
    // Enable comes from setActive at once, the rest from the frame. The three frames before made
    // 0.05 s, two steps of 0.02 s with 0.01 s left over; this frame brings that to 0.0267 s, so
    // one step is due.
    EXPECT_EQ(journal, (std::vector<std::string>{"c:enable", "c:start", "c:fixed", "c:update"}));

    journal.clear();
    // Switching off and on again repeats disable and enable, but start runs once in a component's
    // life.
    parent.setActive(false);
    parent.setActive(true);
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"c:disable", "c:enable", "c:fixed", "c:update"}));
}

// Every way a waiting component can become live lets it start in the next frame, however many frames it
// waited (the start pass is skipped while nothing waiting can start).
TEST_F(LifecycleTest, AWaitingComponentStartsWhicheverWayItGoesLive) {
    enum class Way { Activate, Enable, Reparent };
    for (const Way way : {Way::Activate, Way::Enable, Way::Reparent}) {
        SceneObject& hidden = engine.scene().create("Hidden");
        hidden.setActive(false);
        SceneObject& shown = engine.scene().create("Shown");
        // For Enable the parent is active and the component's own switch is what holds it back;
        // for the other two ways the inactive parent does.
        SceneObject& object = engine.scene().create("Object", way == Way::Enable ? &shown : &hidden);
        auto& recorder = object.addComponent<Recorder>(journal, "c");
        // By now addComponent has already enabled it, so this adds a disable entry. The clear
        // below drops those, which lets all three ways share one expected list.
        if (way == Way::Enable) recorder.setEnabled(false);
        frames(3);
        journal.clear();
        if (way == Way::Activate) hidden.setActive(true);
        if (way == Way::Enable) recorder.setEnabled(true);
        if (way == Way::Reparent) object.setParent(&shown);
        frames(1);
        EXPECT_EQ(journal, (std::vector<std::string>{"c:enable", "c:start", "c:fixed", "c:update"}))
            << static_cast<int>(way);
        // Depending on the way, the object now hangs under one or the other, so both go; the hooks
        // this triggers are cleared afterwards.
        engine.scene().destroyImmediate(&hidden);
        engine.scene().destroyImmediate(&shown);
        journal.clear();
    }
}

// On being enabled, does one thing to another object of the hierarchy.
class Meddler : public Component {
  public:
    explicit Meddler(std::function<void()> act) : act_(std::move(act)) {}
    void onEnable() override {
        // Calling an empty std::function throws, and the "nothing" case may leave it empty.
        if (act_) act_();
    }

  private:
    std::function<void()> act_;
};

// Activation walks down the hierarchy and runs hooks as it goes, so a hook can change objects the
// walk has yet to reach. Those must be judged by their state when reached, not by their state when
// the walk began.
TEST_F(LifecycleTest, AnEnableThatChangesTheHierarchyIsSeenByTheRestOfTheSameActivation) {
    // Root > Middle > {First (meddles), Second > Leaf}: Root is activated, and First's onEnable turns
    // something off before Second and Leaf are reached.
    struct Case {
        const char* what;
        std::function<void(SceneObject& root, SceneObject& middle, SceneObject& second)> act;
        std::vector<std::string> expected;
    };
    // An object enabled before the change gets a matching disable; one not yet reached gets
    // neither. So with the parent off, First shows both entries while Second and Leaf show none.
    const std::vector<Case> cases = {
        {"nothing", {}, {"first:enable", "second:enable", "leaf:enable"}},
        {"its parent off",
         [](SceneObject&, SceneObject& middle, SceneObject&) { middle.setActive(false); },
         {"first:enable", "first:disable"}},
        {"the root off",
         [](SceneObject& root, SceneObject&, SceneObject&) { root.setActive(false); },
         {"first:enable", "first:disable"}},
        {"a later sibling off",
         [](SceneObject&, SceneObject&, SceneObject& second) { second.setActive(false); },
         {"first:enable"}},
        {"a later sibling out to a hidden root",
         [this](SceneObject&, SceneObject&, SceneObject& second) {
             SceneObject& hidden = engine.scene().create("Hidden");
             hidden.setActive(false);
             // Second leaves the tree being walked and takes Leaf along. Its new root is inactive,
             // so neither may be enabled.
             second.setParent(&hidden);
         },
         {"first:enable"}},
    };
    for (const Case& c : cases) {
        SceneObject& root = engine.scene().create("Root");
        // Switched off before anything is added, so the components below only wake; their awake
        // entries are cleared before the activation under test.
        root.setActive(false);
        SceneObject& middle = engine.scene().create("Middle", &root);
        SceneObject& first = engine.scene().create("First", &middle);
        SceneObject& second = engine.scene().create("Second", &middle);
        SceneObject& leaf = engine.scene().create("Leaf", &second);
        // Added before the Meddler so that "first:enable" is written before the meddling starts.
        first.addComponent<Recorder>(journal, "first");
        // Captures by reference are fine here: the hook runs within this turn of the loop, and the
        // object holding it is destroyed before the turn ends.
        first.addComponent<Meddler>([&] {
            if (c.act) c.act(root, middle, second);
        });
        second.addComponent<Recorder>(journal, "second");
        leaf.addComponent<Recorder>(journal, "leaf");
        journal.clear();
        root.setActive(true);
        EXPECT_EQ(journal, c.expected) << c.what;
        // Read before the root is destroyed, since Second goes with it unless it was moved. Only
        // the last case gives a value here, the Hidden root, which then needs its own removal.
        SceneObject* moved = second.parent() == &middle ? nullptr : second.parent();
        engine.scene().destroyImmediate(&root);
        if (moved) engine.scene().destroyImmediate(moved);
        journal.clear();
    }
}

// Creates a new object from its every-frame call, once.
class Spawner : public Component {
  public:
    explicit Spawner(std::vector<std::string>& journal) : journal_(journal) {}
    void update() override {
        if (done_) return;
        // Set before the object is made, so later updates create nothing more.
        done_ = true;
        engine().scene().create("Spawned").addComponent<Recorder>(journal_, "s");
    }

  private:
    std::vector<std::string>& journal_;
    bool done_ = false;
};

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrame) {
    engine.scene().create("Spawner").addComponent<Spawner>(journal);
    frames(1);
    // The new object wakes inside the spawner's update, but gets no start or update in the frame
    // that made it.
    EXPECT_EQ(journal, (std::vector<std::string>{"s:awake", "s:enable"}));
    journal.clear();
    engine.frame(test::kFrame);
    // This is the second frame, 0.0333 s in all, so a physics step of 0.02 s is due between start
    // and update.
    EXPECT_EQ(journal, (std::vector<std::string>{"s:start", "s:fixed", "s:update"}));
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndTakesChildren) {
    SceneObject& parent = engine.scene().create("Parent");
    parent.addComponent<Recorder>(journal, "p");
    SceneObject& child = engine.scene().create("Child", &parent);
    child.addComponent<Recorder>(journal, "c");
    frames(1);
    journal.clear();

    Ref<SceneObject> parentRef(&parent);
    Ref<SceneObject> childRef(&child);
    engine.scene().destroy(&parent);
    EXPECT_TRUE(parentRef) << "a plain destroy is deferred";
    frames(1);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    // An object marked for destruction still gets this frame's step and update. Then the child is
    // taken down before its parent, each with disable ahead of destroy.
    EXPECT_EQ(journal, (std::vector<std::string>{"p:fixed", "c:fixed", "p:update", "c:update", "c:disable",
                                                 "c:destroy", "p:disable", "p:destroy"}));
    EXPECT_EQ(engine.scene().objectCount(), 0u);
}

TEST_F(LifecycleTest, RefsAndInstanceSlotsReadEmptyAfterDestroy) {
    // Static, so it outlives this test's engine; it is empty again at the end because its last
    // holder is destroyed.
    static InstanceSlot<Recorder> slot;
    SceneObject& first = engine.scene().create("First");
    Recorder& a = first.addComponent<Recorder>(journal, "a");
    SceneObject& second = engine.scene().create("Second");
    Recorder& b = second.addComponent<Recorder>(journal, "b");

    EXPECT_TRUE(slot.claim(&a));
    EXPECT_FALSE(slot.claim(&b)) << "a live holder keeps the slot";
    Ref<Recorder> ref(&a);
    engine.scene().destroyImmediate(&first);
    EXPECT_FALSE(ref);
    EXPECT_EQ(slot.get(), nullptr) << "a destroyed holder counts as empty";
    EXPECT_TRUE(slot.claim(&b));

    // A new object may reuse the freed storage slot; old references must still read empty.
    SceneObject& third = engine.scene().create("Third");
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(Ref<SceneObject>(&third).get(), &third);
    engine.scene().destroyImmediate(&second);
    EXPECT_FALSE(slot);
}

// Unlike the test before, the old holder is only marked for destruction and still exists when the
// new one claims.
TEST_F(LifecycleTest, ASuccessorMadeInTheFrameItsPredecessorIsDestroyedTakesTheSlot) {
    static InstanceSlot<Recorder> slot;
    SceneObject& first = engine.scene().create("First");
    Recorder& a = first.addComponent<Recorder>(journal, "a");
    ASSERT_TRUE(slot.claim(&a));
    engine.scene().destroy(&first);  // goes at the end of the frame
    EXPECT_TRUE(slot.claim(&a)) << "the holder itself keeps answering yes";
    SceneObject& second = engine.scene().create("Second");
    Recorder& b = second.addComponent<Recorder>(journal, "b");
    // No frame has run since destroy, so being marked is enough to give up the slot to another
    // claimant.
    EXPECT_TRUE(slot.claim(&b));
    EXPECT_EQ(slot.get(), &b);
}

TEST_F(LifecycleTest, FindsByTagNameAndPath) {
    SceneObject& map = engine.scene().create("Map");
    SceneObject& button = engine.scene().create("7", &map);
    SceneObject& inner = engine.scene().create("ButtonLevel", &button);
    SceneObject& text = engine.scene().create("Text", &inner);
    text.setTag("Label");
    SceneObject& hidden = engine.scene().create("Hidden");
    hidden.setTag("Label");
    hidden.setActive(false);

    // An object's find takes a path below itself, without its own name; the scene's findPath
    // begins with the root's name.
    EXPECT_EQ(button.find("ButtonLevel/Text"), &text);
    EXPECT_EQ(button.find("ButtonLevel/Missing"), nullptr);
    EXPECT_EQ(engine.scene().findPath("Map/7/ButtonLevel/Text"), &text);
    EXPECT_EQ(text.path(), "Map/7/ButtonLevel/Text");
    EXPECT_EQ(engine.scene().findWithTag("Label"), &text);
    EXPECT_EQ(engine.scene().findAllWithTag("Label").size(), 1u) << "inactive objects are not found by tag";
    EXPECT_EQ(engine.scene().find("Hidden"), nullptr);
    // Searches by name and by tag skip inactive objects, a full path reaches them.
    EXPECT_EQ(engine.scene().findPath("Hidden"), &hidden);
}

TEST_F(LifecycleTest, SceneLoadKeepsOnlyKeptAliveRoots) {
    // A scene is a function that fills the engine's scene when it is loaded.
    engine.registerScene("Next", [](Engine& e) { e.scene().create("FromNext"); });
    SceneObject& kept = engine.scene().create("Kept");
    engine.scene().create("Child", &kept);
    engine.scene().create("Dropped");
    // Marking the root is enough; its child is kept with it, as the path lookup below shows.
    engine.scene().keepAlive(&kept);

    engine.loadScene("Next");
    EXPECT_NE(engine.scene().find("Dropped"), nullptr) << "a load waits for the end of the frame";
    frames(1);
    EXPECT_EQ(engine.scene().find("Dropped"), nullptr);
    EXPECT_NE(engine.scene().findPath("Kept/Child"), nullptr);
    EXPECT_NE(engine.scene().find("FromNext"), nullptr);
    EXPECT_EQ(engine.activeSceneName(), "Next");

    engine.loadScene("Nowhere");
    // No frame runs in between, so an unknown name is reported by the call itself and not at the
    // end of the frame.
    EXPECT_TRUE(log().contains("unknown scene 'Nowhere'"));
}

}  // namespace
}  // namespace engine
