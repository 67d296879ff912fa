/*
 * Runs a real engine without mocks and checks which colliders meet, when both sides are told, how
 * transforms and bodies drive each other, and what a line cast finds. Tests build scenes from
 * static boxes and moving boxes, step the engine by sixtieths of a second, and read one shared
 * list of contact calls that is folded into pair events such as "+Mover|Tile". That list is
 * emptied between the phases of a test, so a phase compares only its own events. Parameterised
 * suites hold the variants as tables of cases, and the expected numbers follow from unit boxes and
 * a physics step of 0.02 s.
 */
#include "engine/physics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"

namespace engine {
namespace {

// One contact call as a component saw it: '+' enter or '-' exit, who got it, from whom, and where the
// receiver stood.
struct Call {
    char kind;
    // Names are copied as text, not kept as pointers, because several tests destroy the object
    // before the list is read.
    std::string self;
    std::string other;
    float x;
};

// Writes every contact call of its object into a list shared by the whole scene, so the order across
// objects shows.
class ContactRecorder : public Component {
  public:
    // Points at the fixture's list and is not owned. It must be set before the first contact,
    // since both handlers use it without a null check.
    std::vector<Call>* sink = nullptr;
    // Optional hook that lets a test change the scene from inside a contact call, while other
    // calls of the same step may still be waiting.
    std::function<void(Collider&)> onEnter;

    void onTriggerEnter(Collider& other) override {
        sink->push_back({'+', object().name(), other.object().name(), transform().position().x});
        // Runs after the entry is written, so the call stays on record even when the hook
        // deactivates or destroys one of the two objects.
        if (onEnter) onEnter(other);
    }
    void onTriggerExit(Collider& other) override {
        sink->push_back({'-', object().name(), other.object().name(), transform().position().x});
    }
};

// Lets a test compute the exact distance a body should have covered. The number of steps in a run
// of frames depends on where the physics clock stands, so it is counted rather than assumed.
class StepCounter : public Component {
  public:
    int steps = 0;
    void fixedUpdate() override { ++steps; }
};

class PhysicsTest : public ::testing::Test {
  protected:
    // Clears the log so that tests which count errors see only their own, and mutes the echo
    // because some tests provoke errors on purpose.
    PhysicsTest() {
        log().setEcho(false);
        log().clear();
        // Registers the recorder by name so that JSON templates can ask for it. A template cannot
        // carry a pointer, so the fill function points the new recorder at this fixture's list.
        engine.components().add<ContactRecorder>(
            "ContactRecorder", [this](ContactRecorder& r, const FieldReader&) { r.sink = &calls; });
    }
    // The echo switch is reached through a global function and not through the engine, so it is
    // turned back on for whatever runs next.
    ~PhysicsTest() override { log().setEcho(true); }

    // A static box with a recorder.
    SceneObject& tile(const std::string& name, Vec2 at, bool trigger, Vec2 size = {1, 1}) {
        // No Rigidbody is added, and that is what makes the box static.
        SceneObject& o = engine.scene().create(name);
        o.transform().setPosition({at.x, at.y, 0});
        auto& box = o.addComponent<BoxCollider>();
        box.setSize(size);
        box.setTrigger(trigger);
        o.addComponent<ContactRecorder>().sink = &calls;
        return o;
    }
    // A dynamic unit box with a recorder.
    SceneObject& mover(const std::string& name, Vec2 at, Vec2 velocity, bool trigger) {
        SceneObject& o = engine.scene().create(name);
        o.transform().setPosition({at.x, at.y, 0});
        // A new Rigidbody is dynamic unless told otherwise, so only the velocity needs setting
        // here.
        o.addComponent<Rigidbody>().setVelocity(velocity);
        o.addComponent<BoxCollider>().setTrigger(trigger);
        o.addComponent<ContactRecorder>().sink = &calls;
        return o;
    }
    // At 60 frames a second, five physics steps of 0.02 s fall in six frames. So 60 frames give 50
    // steps, and even two frames contain at least one, which is enough for a change in the scene
    // to be noticed.
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.frame(1 / 60.f);
    }
    // The calls as pair events ("+A|B", names sorted); each must have reached both objects one after the
    // other, or it shows up as "unpaired …".
    std::vector<std::string> pairCalls() const {
        std::vector<std::string> out;
        // Walks the list two entries at a time, because one meeting produces two neighbouring
        // calls, one for each object.
        for (size_t i = 0; i < calls.size(); i += 2) {
            const Call& c = calls[i];
            // The bounds check comes first, so a lone entry at the end counts as unpaired instead
            // of reading past the list.
            const bool mirrored = i + 1 < calls.size() && calls[i + 1].kind == c.kind &&
                                  calls[i + 1].self == c.other && calls[i + 1].other == c.self;
            if (!mirrored) {
                out.push_back("unpaired " + std::string(1, c.kind) + c.self + ">" + c.other);
                // After one missing half, the following entries would be matched in the wrong
                // twos, so the walk ends with the first mismatch as its last output.
                break;
            }
            // Sorting the names makes the text independent of which side was called first:
            // Tile>Mover and Mover>Tile both become "Mover|Tile".
            const bool ordered = c.self < c.other;
            out.push_back(std::string(1, c.kind) + (ordered ? c.self : c.other) + "|" +
                          (ordered ? c.other : c.self));
        }
        return out;
    }
    // Hands out the events so far and empties the list, so the next check in the same test sees
    // only what happened since. An expected empty result then means that nothing new was reported.
    std::vector<std::string> takePairCalls() {
        auto out = pairCalls();
        calls.clear();
        return out;
    }
    PhysicsWorld& world() { return physics(engine); }

    Engine engine{Engine::Options{}};
    std::vector<Call> calls;
};

using Pairs = std::vector<std::string>;

// ---- Which pairs meet ----

struct PairCase {
    const char* name;
    bool moverTrigger;
    bool tileTrigger;
    bool meets;
};

class PairKinds : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// The mover covers 5 units in 50 steps of 0.1, so it enters and leaves the tile within the run.
// Two solid boxes give no calls at all, and they do not stop each other either.
TEST_P(PairKinds, MovingThroughAStaticBoxCallsBothSidesOnlyWithATrigger) {
    const PairCase& c = GetParam();
    SceneObject& m = mover("Mover", {-2, 0}, {5, 0}, c.moverTrigger);
    tile("Tile", {0, 0}, c.tileTrigger);

    frames(60);  // one second: from x = -2 to x = 3, clear through the tile

    const Pairs expected = c.meets ? Pairs{"+Mover|Tile", "-Mover|Tile"} : Pairs{};
    EXPECT_EQ(pairCalls(), expected);
    // No physical response in any case: the mover keeps its speed.
    EXPECT_NEAR(m.transform().position().x, 3.0f, 1e-3f);
    for (const Call& call : calls) {
        // The tile's entries hold the tile's own x, which stays 0, so only the mover's entries say
        // where the contact began and ended.
        if (call.self != "Mover") continue;
        // Unit boxes touch at x = -1 and part at x = 1; a start is seen one 0.1-unit step after the overlap.
        EXPECT_NEAR(call.x, call.kind == '+' ? -0.9f : 1.1f, 0.15f) << call.kind;
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, PairKinds,
                         ::testing::Values(PairCase{"TriggerTrigger", true, true, true},
                                           PairCase{"TriggerSolid", true, false, true},
                                           PairCase{"SolidTrigger", false, true, true},
                                           PairCase{"SolidSolid", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Trigger switches ----

struct SwitchCase {
    const char* name;
    bool moverTrigger;
    bool tileTrigger;
    std::vector<std::pair<const char*, bool>> switches;  // object name, new trigger flag
    Pairs before;
    Pairs after;
};

class TriggerSwitch : public PhysicsTest, public ::testing::WithParamInterface<SwitchCase> {};

// The boxes overlap by half a unit and never move, so any event after the first check comes from
// the switch alone. A switch ends the running pair with exit calls, and a new pair starts only if
// one of the two is still a trigger.
TEST_P(TriggerSwitch, ReportsTheEndAndAFreshStartUnderTheNewMode) {
    const SwitchCase& c = GetParam();
    mover("Mover", {0, 0}, {0, 0}, c.moverTrigger);
    tile("Tile", {0.5f, 0}, c.tileTrigger);
    frames(4);
    EXPECT_EQ(takePairCalls(), c.before);

    for (const auto& [name, trigger] : c.switches)
        engine.scene().find(name)->getComponent<BoxCollider>()->setTrigger(trigger);
    frames(4);
    EXPECT_EQ(takePairCalls(), c.after);
}

// In the last case the flag is set to solid and back before a frame runs. The final state equals
// the first one, yet an exit and a fresh enter are still expected, so a switch must not be judged
// by comparing flags at the next step.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerSwitch,
    ::testing::Values(
        SwitchCase{"SolidMoverBecomesTrigger",
                   false,
                   true,
                   {{"Mover", true}},
                   {"+Mover|Tile"},
                   {"-Mover|Tile", "+Mover|Tile"}},
        SwitchCase{
            "TileBecomesSolidBesideASolid", false, true, {{"Tile", false}}, {"+Mover|Tile"}, {"-Mover|Tile"}},
        SwitchCase{"TileBecomesSolidBesideATrigger",
                   true,
                   true,
                   {{"Tile", false}},
                   {"+Mover|Tile"},
                   {"-Mover|Tile", "+Mover|Tile"}},
        SwitchCase{"SolidTileBecomesTrigger", false, false, {{"Tile", true}}, {}, {"+Mover|Tile"}},
        SwitchCase{"SwitchedAndBackBetweenFrames",
                   false,
                   true,
                   {{"Tile", false}, {"Tile", true}},
                   {"+Mover|Tile"},
                   {"-Mover|Tile", "+Mover|Tile"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Leaving the world ----

struct LeaveCase {
    const char* name;
    const char* who;  // "Mover" or "Tile"
    std::function<void(SceneObject&)> leave;
    std::function<void(SceneObject&)> back;  // empty when there is no way back
};

class LeavingTheWorld : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

// Unlike moving apart or switching a trigger, leaving the world is silent: neither side gets an
// exit call. An object that returns while still overlapping is treated as new and gets its enter
// call again.
TEST_P(LeavingTheWorld, EndsPairsWithoutCallsAndComingBackStartsThemAgain) {
    const LeaveCase& c = GetParam();
    SceneObject& m = mover("Mover", {0, 0}, {0, 0}, false);
    SceneObject& t = tile("Tile", {0.5f, 0}, true);
    // The parent is there for the case that deactivates the tile through its parent. The other
    // cases run with it too and must not be affected.
    t.setParent(&engine.scene().create("Row"));
    // Compared as a string_view so that the text is compared and not the addresses of two C
    // strings.
    SceneObject& target = std::string_view(c.who) == "Tile" ? t : m;
    frames(4);
    ASSERT_EQ(takePairCalls(), (Pairs{"+Mover|Tile"}));

    c.leave(target);
    frames(4);
    EXPECT_EQ(takePairCalls(), Pairs{});

    // In the cases without a way back the object has been destroyed, so the reference must not be
    // used past this point.
    if (!c.back) return;
    c.back(target);
    frames(4);
    EXPECT_EQ(takePairCalls(), (Pairs{"+Mover|Tile"}));
}

void deactivate(SceneObject& o) {
    o.setActive(false);
}
void activate(SceneObject& o) {
    o.setActive(true);
}
// Only the component is switched off here. The object itself stays active, which makes this a
// different route out of the world than deactivation.
void disableCollider(SceneObject& o) {
    o.getComponent<BoxCollider>()->setEnabled(false);
}
void enableCollider(SceneObject& o) {
    o.getComponent<BoxCollider>()->setEnabled(true);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, LeavingTheWorld,
    ::testing::Values(
        LeaveCase{"TileDeactivated", "Tile", deactivate, activate},
        LeaveCase{"TileColliderDisabled", "Tile", disableCollider, enableCollider},
        LeaveCase{"TileParentDeactivated", "Tile", [](SceneObject& o) { o.parent()->setActive(false); },
                  [](SceneObject& o) { o.parent()->setActive(true); }},
        LeaveCase{"TileDestroyed", "Tile", [](SceneObject& o) { o.scene().destroy(&o); }, nullptr},
        LeaveCase{"TileDestroyedNow", "Tile", [](SceneObject& o) { o.scene().destroyImmediate(&o); },
                  nullptr},
        LeaveCase{"MoverDeactivated", "Mover", deactivate, activate},
        LeaveCase{"MoverBodyDisabled", "Mover",
                  [](SceneObject& o) { o.getComponent<Rigidbody>()->setEnabled(false); },
                  [](SceneObject& o) { o.getComponent<Rigidbody>()->setEnabled(true); }},
        LeaveCase{"MoverDestroyed", "Mover", [](SceneObject& o) { o.scene().destroy(&o); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

class DeactivateInCall : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

// Both enters arise in one step, and the mover's first call takes the other tile out of the world.
// The calls already waiting for that tile must be dropped for both sides; half a pair would show
// up as "unpaired" in the result.
TEST_P(DeactivateInCall, CancelsTheOtherObjectsQueuedCalls) {
    const bool reactivate = GetParam();
    SceneObject& m = mover("Mover", {-2, 0}, {5, 0}, false);
    // Two tiles in one place: both pairs start in the same step.
    SceneObject& a = tile("TileA", {0, 0}, true);
    SceneObject& b = tile("TileB", {0, 0}, true);
    std::string second;
    m.getComponent<ContactRecorder>()->onEnter = [&](Collider& other) {
        // Acts on the first enter only. Without this guard, the later enter of the reactivated
        // tile would switch off the first tile as well.
        if (!second.empty()) return;
        // The order of two contacts in one step is not assumed: whichever tile is reported first
        // stays, and the other one is taken out.
        SceneObject& o = &other.object() == &a ? b : a;
        second = o.name();
        o.setActive(false);
        if (reactivate) o.setActive(true);
    };
    frames(60);
    ASSERT_FALSE(second.empty());
    const std::string first = second == "TileA" ? "TileB" : "TileA";
    const Pairs seen = pairCalls();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0], "+Mover|" + first);
    auto count = [&](const std::string& p) { return std::count(seen.begin(), seen.end(), p); };
    EXPECT_EQ(count("+Mover|" + first), 1);
    EXPECT_EQ(count("-Mover|" + first), 1);
    // The pair queued before the deactivation never shows; back in the world, the tile starts afresh once.
    EXPECT_EQ(count("+Mover|" + second), reactivate ? 1 : 0);
    EXPECT_EQ(count("-Mover|" + second), reactivate ? 1 : 0);
    // With reactivation there are four events, an enter and an exit for each tile, because the
    // mover passes right through both. Without it only the two events of the first tile remain.
    EXPECT_EQ(seen.size(), reactivate ? 4u : 2u) << ::testing::PrintToString(seen);
}

INSTANTIATE_TEST_SUITE_P(Physics, DeactivateInCall, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AndBack" : "ForGood"; });

struct DestroyCase {
    const char* name;
    bool immediate;
};

class DestroyInCall : public PhysicsTest, public ::testing::WithParamInterface<DestroyCase> {};

// A tile's enter call removes the mover and puts a clone in its place while the contacts of that
// step are still being reported. The second tile must not be told about the removed mover, and the
// clone must be picked up as a new object.
TEST_P(DestroyInCall, DestroyingTheOtherAndMakingANewOneIsSafe) {
    // The template gives no velocity, so the clone stays where it is put and produces no exits.
    // Its object gets the name "Mover(Clone)", which keeps its calls apart from those of the first
    // mover.
    Template replacement{"Prefabs/Replacement", nlohmann::json::parse(R"({
        "name": "Mover",
        "components": [
            {"type": "Rigidbody", "bodyType": "dynamic"},
            {"type": "BoxCollider", "size": [1, 1]},
            {"type": "ContactRecorder"}
        ]})")};
    mover("Mover", {-2, 0}, {5, 0}, false);
    SceneObject& a = tile("TileA", {0, 0}, true);
    SceneObject& b = tile("TileB", {0, 0}, true);
    bool replaced = false;
    for (SceneObject* t : {&a, &b}) {
        t->getComponent<ContactRecorder>()->onEnter = [&, immediate = GetParam().immediate](Collider& other) {
            // Both tiles share this flag, so only one replacement is made even though the clone
            // sets off enter calls of its own.
            if (replaced) return;
            replaced = true;
            SceneObject* old = &other.object();
            // Read before the destroy, because afterwards the old object may no longer be there to
            // ask.
            const Vec3 at = old->transform().position();
            if (immediate) {
                engine.scene().destroyImmediate(old);
            } else {
                engine.scene().destroy(old);
            }
            engine.instantiate(&replacement, at);
        };
    }
    frames(60);

    // The first tile to see the mover replaced it: the other tile never saw the old one.
    int tilesSawOld = 0;
    // Counts only what tiles recorded about the old mover. The clone has a different name, and the
    // destroyed mover leaves without exit calls, so one enter is the whole total.
    for (const Call& c : calls) tilesSawOld += c.other == "Mover";
    EXPECT_EQ(tilesSawOld, 1);
    // The replacement stands still inside both tiles and meets each once.
    Pairs cloneCalls;
    // pairCalls stops at an unpaired entry, so the clone's pairs appear here only if the old
    // mover's single meeting also reached both sides.
    for (const std::string& p : pairCalls())
        if (p.find("(Clone)") != std::string::npos) cloneCalls.push_back(p);
    std::sort(cloneCalls.begin(), cloneCalls.end());
    EXPECT_EQ(cloneCalls, (Pairs{"+Mover(Clone)|TileA", "+Mover(Clone)|TileB"}));
    // The clone carries another name, so finding nothing under the old one shows that the first
    // mover is really gone.
    EXPECT_EQ(engine.scene().findPath("Mover"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Physics, DestroyInCall,
                         ::testing::Values(DestroyCase{"AtEndOfFrame", false}, DestroyCase{"Now", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Transforms ----

TEST_F(PhysicsTest, ADynamicBodyCarriesItsTransformAndKeepsItsDepthAndRotation) {
    // Thirty frames hold about 25 steps, or 0.5 s, which takes the body from (1, 2) to about (2.5,
    // 1.5). The y value follows from the velocity alone, so gravity plays no part.
    SceneObject& m = mover("Mover", {1, 2}, {3, -1}, true);
    m.transform().setPosition({1, 2, 5});
    m.transform().setRotation(Quat::fromEulerZ(90));
    auto& counter = m.addComponent<StepCounter>();
    frames(30);
    ASSERT_GT(counter.steps, 20);
    const Vec3 p = m.transform().position();
    const float t = counter.steps * Time::kFixedStep;
    EXPECT_NEAR(p.x, 1 + 3 * t, 1e-4f);
    EXPECT_NEAR(p.y, 2 - 1 * t, 1e-4f);
    // The simulation is flat, so writing the body back must change x and y only. Depth and angle
    // are compared exactly, because they should not have been recomputed.
    EXPECT_EQ(p.z, 5);
    EXPECT_EQ(m.transform().eulerZ(), 90);
    EXPECT_NEAR(m.getComponent<Rigidbody>()->velocity().x, 3, 1e-6f);
}

TEST_F(PhysicsTest, CodeMovesAndTurnsArePushedToTheBody) {
    // The bar is 3 by 0.2, so lying flat it reaches only y = 0.1, while the tile above begins at
    // 0.95. Turned by 90 degrees it reaches 1.5 and overlaps.
    SceneObject& m = mover("Mover", {0, 0}, {0, 0}, false);
    m.getComponent<BoxCollider>()->setSize({3, 0.2f});
    tile("Tile", {0, 1.2f}, true, {0.5f, 0.5f});
    tile("Far", {20, 20}, true);
    frames(4);
    EXPECT_EQ(takePairCalls(), Pairs{});

    // Standing up, the bar reaches the tile above it.
    m.transform().setRotation(Quat::fromEulerZ(90));
    frames(2);
    EXPECT_EQ(takePairCalls(), (Pairs{"+Mover|Tile"}));
    EXPECT_EQ(m.transform().eulerZ(), 90);

    m.transform().setPosition({20, 20, 0});
    frames(2);
    Pairs moved = takePairCalls();
    // The end of one pair and the start of another fall together and their order is not promised.
    // Sorting puts '+' before '-'.
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (Pairs{"+Far|Mover", "-Mover|Tile"}));

    // A moving body moved by code goes on from where it was put.
    m.getComponent<Rigidbody>()->setVelocity({0, 5});
    m.transform().translate({-40, 0, 0});  // rotated 90: local -x is world -y
    auto& counter = m.addComponent<StepCounter>();
    frames(6);
    EXPECT_NEAR(m.transform().position().x, 20, 1e-4f);
    // The jump along the turned axis takes y from 20 to -20, and the velocity then adds 0.1 for
    // each counted step. Five steps, for example, end at -19.5.
    EXPECT_NEAR(m.transform().position().y, 20 - 40 + 5 * counter.steps * Time::kFixedStep, 1e-3f);
    EXPECT_EQ(takePairCalls(), (Pairs{"-Far|Mover"}));
}

TEST_F(PhysicsTest, StaticCollidersFollowTheirParentAndTheirScale) {
    SceneObject& row = engine.scene().create("Row");
    SceneObject& t = tile("Tile", {3, 0}, false);
    t.setParent(&row);

    // No frame runs anywhere in this test. The line casts themselves must therefore see transform
    // changes at once, also when only a parent has moved.
    row.transform().setPosition({0, 5, 0});
    EXPECT_FALSE(world().lineCast({0, 0}, {10, 0}).has_value());
    auto hit = world().lineCast({0, 5}, {10, 5});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->object(), &t);
    // The tile now stands at (3, 5) with its left edge at x = 2.5, a quarter of the way along the
    // 10-unit line.
    EXPECT_NEAR(hit->fraction, 0.25f, 1e-4f);

    row.transform().setLocalScale({2, 2, 1});  // the child now stands at x = 6 and is 2 wide
    hit = world().lineCast({0, 5}, {10, 5});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.x, 5, 1e-4f);

    // Moved under another parent with its local placement kept: only the parent link changed.
    SceneObject& column = engine.scene().create("Column");
    column.transform().setPosition({0, -5, 0});
    t.setParent(&column, false);
    EXPECT_FALSE(world().lineCast({0, 5}, {10, 5}).has_value());
    hit = world().lineCast({0, -5}, {10, -5});
    ASSERT_TRUE(hit.has_value());
    // The local position (3, 0) is kept under an unscaled parent, so the tile is 1 wide again at
    // (3, -5) and its edge is at 2.5.
    EXPECT_NEAR(hit->point.x, 2.5f, 1e-4f);
}

// A level's tiles stand on one static body per parent; each still moves on its own, and one that moves to
// another parent is followed, also after its first parent is gone.
TEST_F(PhysicsTest, SiblingTilesShareABodyAndStillMoveAlone) {
    SceneObject& row = engine.scene().create("Row");
    std::vector<SceneObject*> tiles;
    for (int i = 0; i < 20; ++i) {
        SceneObject& t = engine.scene().create("Tile" + std::to_string(i), &row);
        t.transform().setPosition({float(i), 0, 0});
        t.addComponent<BoxCollider>().setTrigger(true);
        t.addComponent<ContactRecorder>().sink = &calls;
        tiles.push_back(&t);
    }
    SceneObject& m = mover("Mover", {-3, 0}, {0, 0}, false);
    // One body serves all twenty tiles under the row and the other belongs to the mover. A body
    // per tile would give 21.
    EXPECT_EQ(world().bodyCount(), 2u);

    auto hitAt = [&](Vec2 from, Vec2 to) -> std::string {
        auto hit = world().lineCast(from, to);
        return hit ? hit->collider->object().name() : "";
    };
    // Moves one collider out of a shared body. The casts that follow check that the neighbour
    // Tile6 did not come along and that Tile0 is still in its place.
    tiles[5]->transform().setPosition({5, 3, 0});
    EXPECT_EQ(hitAt({5, 2}, {5, 4}), "Tile5");
    EXPECT_EQ(hitAt({6, 2}, {6, 4}), "");
    EXPECT_EQ(hitAt({-0.2f, -3}, {-0.2f, 3}), "Tile0");

    // The mover walks into the moved tile: a pair with it alone.
    m.transform().setPosition({5, 3, 0});
    frames(3);
    EXPECT_EQ(takePairCalls(), (Pairs{"+Mover|Tile5"}));

    SceneObject& column = engine.scene().create("Column");
    // The tile keeps its place in the world but must leave the row's shared body, or it would
    // vanish with the row in the next statement.
    tiles[7]->setParent(&column);
    engine.scene().destroy(&row);
    frames(1);
    // Tile7 and the mover are left; the other nineteen tiles went with their parent once the frame
    // had run.
    EXPECT_EQ(world().colliderCount(), 2u);
    column.transform().setPosition({0, -10, 0});
    EXPECT_EQ(hitAt({7, -11}, {7, -9}), "Tile7");
    EXPECT_EQ(hitAt({7, -1}, {7, 1}), "");
    // Under a parent at y = -10, the local position (1, 0) is (1, -10) in the world.
    tiles[7]->transform().setLocalPosition({1, 0, 0});
    EXPECT_EQ(hitAt({1, -11}, {1, -9}), "Tile7");
}

TEST_F(PhysicsTest, ScalingKeepsTouchingPairsAndEndsThemWhenTheyPart) {
    // At x = 0.9 the unit boxes overlap by 0.1. Doubling the tile keeps the overlap, so no calls
    // may come even though its outline changed. At half size its edge is at 0.25 while the mover
    // begins at 0.4, so the pair ends.
    mover("Mover", {0.9f, 0}, {0, 0}, false);
    SceneObject& t = tile("Tile", {0, 0}, true);
    frames(3);
    ASSERT_EQ(takePairCalls(), (Pairs{"+Mover|Tile"}));
    t.transform().setLocalScale({2, 2, 1});
    frames(3);
    EXPECT_EQ(takePairCalls(), Pairs{});
    t.transform().setLocalScale({0.5f, 0.5f, 1});
    frames(3);
    EXPECT_EQ(takePairCalls(), (Pairs{"-Mover|Tile"}));
}

struct BoundsCase {
    const char* name;
    Vec2 size, offset, scale;
    float degrees;
    Vec2 center, extent;
};

class ColliderBounds : public PhysicsTest, public ::testing::WithParamInterface<BoundsCase> {};

// The offset is scaled and turned together with the box. With offset (1, 0) and 90 degrees, the
// centre moves from (2, 3) to (2, 4). With a scale of -1 the centre goes to x = 1 while the width
// stays a positive 2.
TEST_P(ColliderBounds, FollowSizeOffsetScaleAndRotation) {
    const BoundsCase& c = GetParam();
    SceneObject& o = engine.scene().create("Box");
    o.transform().setPosition({2, 3, 0});
    o.transform().setLocalScale({c.scale.x, c.scale.y, 1});
    o.transform().setRotation(Quat::fromEulerZ(c.degrees));
    auto& box = o.addComponent<BoxCollider>();
    box.setSize(c.size);
    box.setOffset(c.offset);
    const Bounds b = box.bounds();
    constexpr float kSkin = 0.02f;  // Box2D's polygon skin, 0.01 on each side
    EXPECT_NEAR(b.center.x, c.center.x, 1e-4f);
    EXPECT_NEAR(b.center.y, c.center.y, 1e-4f);
    EXPECT_NEAR(b.size.x, c.extent.x + kSkin, 1e-4f);
    EXPECT_NEAR(b.size.y, c.extent.y + kSkin, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ColliderBounds,
    ::testing::Values(BoundsCase{"Unit", {1, 1}, {0, 0}, {1, 1}, 0, {2, 3}, {1, 1}},
                      BoundsCase{"ScaledWithOffset", {2, 1}, {0.5f, 0}, {2, 1}, 0, {3, 3}, {4, 1}},
                      BoundsCase{"Turned", {2, 1}, {0, 0}, {1, 1}, 90, {2, 3}, {1, 2}},
                      BoundsCase{"TurnedWithOffset", {2, 1}, {1, 0}, {1, 1}, 90, {2, 4}, {1, 2}},
                      BoundsCase{"Mirrored", {2, 1}, {1, 0}, {-1, 1}, 0, {1, 3}, {2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Body kinds ----

TEST_F(PhysicsTest, AKinematicBodyMovesButMeetsNoStaticCollider) {
    // Turning kinematic ends the running pair with exit calls although the boxes still overlap.
    // Velocity goes on moving the body, about 0.1 up in six frames, and turning dynamic again
    // while overlapping starts the pair afresh.
    SceneObject& m = mover("Mover", {0, 0}, {0, 0}, false);
    tile("Tile", {0.5f, 0}, true);
    frames(3);
    ASSERT_EQ(takePairCalls(), (Pairs{"+Mover|Tile"}));

    auto* body = m.getComponent<Rigidbody>();
    body->setKinematic(true);
    EXPECT_TRUE(body->isKinematic());
    body->setVelocity({0, 1});
    frames(6);
    EXPECT_EQ(takePairCalls(), (Pairs{"-Mover|Tile"}));
    EXPECT_GT(m.transform().position().y, 0.05f);

    body->setVelocity({0, 0});
    body->setKinematic(false);
    frames(3);
    EXPECT_EQ(takePairCalls(), (Pairs{"+Mover|Tile"}));
}

TEST_F(PhysicsTest, AColliderRidesOnTheBodyOfItsObjectWhileThatBodyIsThere) {
    SceneObject& o = engine.scene().create("Runner");
    auto& box = o.addComponent<BoxCollider>();
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
    // Added after the collider on purpose: the collider has to move over from a static body to
    // this one, whatever the order of the components.
    auto& body = o.addComponent<Rigidbody>();  // after the collider
    EXPECT_EQ(box.attachedRigidbody(), &body);
    body.setVelocity({5, 0});
    frames(12);
    const float x = o.transform().position().x;
    EXPECT_GT(x, 0.5f);
    auto hit = world().lineCast({x, 5}, {x, -5});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &box);

    body.setEnabled(false);  // the collider stays where it is, on a static body of its own
    EXPECT_EQ(box.attachedRigidbody(), nullptr);
    frames(12);
    EXPECT_EQ(o.transform().position().x, x);
    EXPECT_TRUE(world().lineCast({x, 5}, {x, -5}).has_value());

    body.setEnabled(true);
    EXPECT_EQ(box.attachedRigidbody(), &body);
    EXPECT_EQ(body.velocity().x, 5);  // the velocity survives the pause
    frames(12);
    EXPECT_GT(o.transform().position().x, x + 0.5f);
    // Switching between bodies must replace the collider's entry in the world, not leave a second
    // one behind.
    EXPECT_EQ(world().colliderCount(), 1u);
}

// ---- Layers ----

TEST_F(PhysicsTest, TheLayerMatrixDecidesWhichPairsMeetEvenWhileTouching) {
    const int runner = Layers::id("Runner");
    const int number = Layers::id("Number");
    const int ground = Layers::id("Ground");
    SceneObject& m = mover("Mover", {0, 0}, {0, 0}, false);
    m.setLayer(runner);
    SceneObject& t = tile("Tile", {0.5f, 0}, true);
    t.setLayer(number);
    // The matrix is symmetric: it is set with one order of layers and read back with the other.
    world().setLayerCollision(runner, ground, false);
    EXPECT_FALSE(world().layersCollide(ground, runner));
    EXPECT_TRUE(world().layersCollide(number, runner));
    frames(3);
    EXPECT_EQ(takePairCalls(), (Pairs{"+Mover|Tile"}));

    // Changing the matrix acts on pairs that already touch. They end with exit calls, and they
    // start again when the layers are allowed to meet once more.
    world().setLayerCollision(number, runner, false);
    frames(3);
    EXPECT_EQ(takePairCalls(), (Pairs{"-Mover|Tile"}));
    world().setLayerCollision(runner, number, true);
    frames(3);
    EXPECT_EQ(takePairCalls(), (Pairs{"+Mover|Tile"}));

    t.setLayer(ground);  // moving to a layer the runner does not meet
    frames(3);
    EXPECT_EQ(takePairCalls(), (Pairs{"-Mover|Tile"}));

    // Layer numbers must fit the 32 bits of a mask, so 32 is the first one out of range. It is
    // answered with a log line.
    world().setLayerCollision(runner, 32, false);
    EXPECT_TRUE(log().contains("layers are 0 to 31"));
}

// ---- Line casts ----

struct CastCase {
    const char* name;
    Vec2 from, to;
    std::vector<std::string_view> layers;  // empty: the default mask
    const char* expected;                  // nullptr: no hit
    float fraction;
};

class LineCasts : public PhysicsTest, public ::testing::WithParamInterface<CastCase> {
  protected:
    // Sets unit boxes along the x axis, so each begins half a unit before its centre. Hidden and
    // Inactive stand nearest to the origin and would be hit first if ignored layers or inactive
    // objects counted.
    void SetUp() override {
        place("Ground", {3, 0}, false, "Ground");
        place("Number", {6, 0}, false, "Number");
        place("Trigger", {9, 0}, true, "Default");
        place("Hidden", {1.5f, 0}, false, "Ignore Raycast");
        place("Inactive", {2, 0}, false, "Default").setActive(false);
    }
    SceneObject& place(const char* name, Vec2 at, bool trigger, const char* layer) {
        SceneObject& o = tile(name, at, trigger);
        o.setLayer(layer);
        return o;
    }
};

TEST_P(LineCasts, FindTheClosestColliderOnTheMaskedLayers) {
    const CastCase& c = GetParam();
    // A case without layers uses the default mask, which leaves out "Ignore Raycast". A case that
    // names layers starts from zero, so only those can be hit.
    uint32_t mask = Layers::defaultCastMask();
    if (!c.layers.empty()) {
        mask = 0;
        for (std::string_view layer : c.layers) mask |= 1u << Layers::id(layer);
    }
    const auto hit = world().lineCast(c.from, c.to, mask);
    if (!c.expected) {
        // The streamed text is evaluated only when the expectation fails, which means there is a
        // hit to take the name from.
        EXPECT_FALSE(hit.has_value()) << hit->collider->object().name();
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name(), c.expected);
    EXPECT_NEAR(hit->fraction, c.fraction, 1e-4f);
    EXPECT_NEAR(hit->point.x, c.from.x + (c.to.x - c.from.x) * c.fraction, 1e-3f);
}

// Fractions are measured from the start to the near edge: from 3 to Number's edge at 5.5 is 2.5 of
// 7 units. A start inside a box on the mask gives 0 and wins over boxes the line crosses further
// on.
INSTANTIATE_TEST_SUITE_P(
    Physics, LineCasts,
    ::testing::Values(
        CastCase{"ClosestOfAll", {0, 0}, {10, 0}, {}, "Ground", 0.25f},
        CastCase{"OtherWayRound", {10, 0}, {0, 0}, {}, "Trigger", 0.05f},
        CastCase{"MaskSkipsTheCloser", {0, 0}, {10, 0}, {"Number"}, "Number", 0.55f},
        CastCase{"TriggersCount", {0, 0}, {10, 0}, {"Default"}, "Trigger", 0.85f},
        CastCase{"IgnoreRaycastOnRequest", {0, 0}, {10, 0}, {"Ignore Raycast"}, "Hidden", 0.1f},
        CastCase{"StartInside", {3, 0}, {10, 0}, {}, "Ground", 0},
        CastCase{"StartInsideMaskedOut", {3, 0}, {10, 0}, {"Number"}, "Number", 2.5f / 7},
        CastCase{"StartInsideWinsOverACrossing", {6, 0}, {0, 0}, {}, "Number", 0},
        CastCase{"StartInsideWinsOverACrossingBothWays", {3, 0}, {10, 0}, {"Ground", "Number"}, "Ground", 0},
        CastCase{"ZeroLengthInside", {6.2f, 0.2f}, {6.2f, 0.2f}, {}, "Number", 0},
        CastCase{"ZeroLengthOutside", {4.5f, 0}, {4.5f, 0}, {}, nullptr, 0},
        CastCase{"TooShort", {0, 0}, {1.2f, 0}, {}, nullptr, 0},
        CastCase{"Beside", {0, 1}, {10, 1}, {}, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The same line cast again after a change between the two: the second answer is the world's as it is now,
// never the first one's.
struct RecastCase {
    const char* name;
    std::function<void(SceneObject& near, SceneObject& far, Engine& engine)> change;
    const char* expected;  // nullptr: no hit
};

class RecastAfterAChange : public PhysicsTest, public ::testing::WithParamInterface<RecastCase> {};

// Both casts use the same ends and mask, so an answer kept from the first would show up in the
// second. Most changes are made without a frame in between, so they must count immediately.
TEST_P(RecastAfterAChange, SeesTheChange) {
    SceneObject& level = engine.scene().create("Level");
    // Two levels of parents, so that a change to the direct parent and one to the root can be
    // tried separately.
    SceneObject& group = engine.scene().create("Group", &level);
    SceneObject& near = tile("Near", {3, 0}, false);
    SceneObject& far = tile("Far", {6, 0}, true);
    near.setParent(&group);
    far.setParent(&group);
    const uint32_t mask = Layers::defaultCastMask();
    const auto first = world().lineCast({0, 0}, {10, 0}, mask);
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->collider->object().name(), "Near");
    GetParam().change(near, far, engine);
    const auto again = world().lineCast({0, 0}, {10, 0}, mask);
    if (!GetParam().expected) {
        EXPECT_FALSE(again.has_value()) << again->collider->object().name();
        return;
    }
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->collider->object().name(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, RecastAfterAChange,
    ::testing::Values(
        RecastCase{"NothingChanged", [](SceneObject&, SceneObject&, Engine&) {}, "Near"},
        RecastCase{"MovedAway",
                   [](SceneObject& near, SceneObject&, Engine&) {
                       near.transform().setPosition({3, 5, 0});
                   },
                   "Far"},
        RecastCase{"ParentMoved",
                   [](SceneObject& near, SceneObject&, Engine&) {
                       near.parent()->transform().setPosition({0, 5, 0});
                   },
                   nullptr},
        RecastCase{"RootMoved",
                   [](SceneObject& near, SceneObject&, Engine&) {
                       near.parent()->parent()->transform().setPosition({0, 5, 0});
                   },
                   nullptr},
        RecastCase{"MovedAfterAStep",
                   [](SceneObject& near, SceneObject&, Engine& e) {
                       e.frame(1 / 60.f);
                       e.frame(1 / 60.f);
                       near.transform().setPosition({3, 5, 0});
                   },
                   "Far"},
        RecastCase{"LayerLeavesTheMask",
                   [](SceneObject& near, SceneObject&, Engine&) { near.setLayer("Ignore Raycast"); }, "Far"},
        RecastCase{"Deactivated", [](SceneObject& near, SceneObject&, Engine&) { near.setActive(false); },
                   "Far"},
        RecastCase{"ColliderDisabled",
                   [](SceneObject& near, SceneObject&, Engine&) {
                       near.getComponent<BoxCollider>()->setEnabled(false);
                   },
                   "Far"},
        RecastCase{"OutlineMovedOffTheLine",
                   [](SceneObject& near, SceneObject&, Engine&) {
                       near.getComponent<BoxCollider>()->setOffset({0, 3});
                   },
                   "Far"},
        RecastCase{"DestroyAsked",
                   [](SceneObject& near, SceneObject&, Engine& e) { e.scene().destroy(&near); }, "Far"},
        RecastCase{"ParentDestroyAsked",
                   [](SceneObject& near, SceneObject&, Engine& e) { e.scene().destroy(near.parent()); },
                   nullptr},
        RecastCase{"MovedUnderADyingParent",
                   [](SceneObject& near, SceneObject&, Engine& e) {
                       SceneObject& dying = e.scene().create("Dying");
                       e.scene().destroy(&dying);
                       // The parent was marked for destruction before the tile joined it, so the
                       // mark has to count for children that arrive later too.
                       near.setParent(&dying);
                   },
                   "Far"},
        RecastCase{"ACloserOneCame",
                   [](SceneObject&, SceneObject&, Engine& e) {
                       SceneObject& o = e.scene().create("Closer");
                       o.transform().setPosition({1.5f, 0, 0});
                       o.addComponent<BoxCollider>();
                   },
                   "Closer"},
        RecastCase{"AStepMovedABodyIn",
                   [](SceneObject&, SceneObject&, Engine& e) {
                       SceneObject& o = e.scene().create("Body");
                       o.transform().setPosition({1.5f, 2, 0});
                       // At 50 units a second the body falls one unit per step. The three frames
                       // last 0.05 s and hold two steps from a fresh clock, which brings it from y
                       // = 2 onto the line; a third step would carry it past.
                       o.addComponent<Rigidbody>().setVelocity({0, -50});
                       o.addComponent<BoxCollider>();
                       for (int i = 0; i < 3; ++i) e.frame(1 / 60.f);
                   },
                   "Body"}),
    [](const auto& info) { return std::string(info.param.name); });

// A coordinate that is not a number must end in a logged message and an empty result, even with a
// collider standing at the origin.
TEST_F(PhysicsTest, ALineCastWithBrokenNumbersLogsAndFindsNothing) {
    tile("Tile", {0, 0}, false);
    EXPECT_FALSE(world().lineCast({std::nanf(""), 0}, {1, 0}).has_value());
    EXPECT_TRUE(log().contains("line cast"));
}

// ---- Templates ----

TEST_F(PhysicsTest, TemplatesFillBodiesAndColliders) {
    // The collider is listed before the body, so the link between them must also form in this
    // order when a template builds the object.
    Template source{"Prefabs/Runner", nlohmann::json::parse(R"({
        "name": "Runner",
        "components": [
            {"type": "BoxCollider", "size": [2, 0.5], "offset": [0.25, 0], "trigger": true},
            {"type": "Rigidbody", "bodyType": "kinematic", "velocity": [1, 2]}
        ]})")};
    SceneObject* o = engine.instantiate(&source, {1, 1, 0});
    ASSERT_NE(o, nullptr);
    auto* box = o->getComponent<BoxCollider>();
    auto* body = o->getComponent<Rigidbody>();
    ASSERT_TRUE(box && body);
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->size(), (Vec2{2, 0.5f}));
    EXPECT_EQ(box->offset(), (Vec2{0.25f, 0}));
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->velocity(), (Vec2{1, 2}));
    EXPECT_EQ(box->attachedRigidbody(), body);
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

struct BadFieldCase {
    const char* name;
    const char* component;  // one component entry
    const char* field;
};

class BadTemplateFields : public PhysicsTest, public ::testing::WithParamInterface<BadFieldCase> {};

// A bad field costs only itself: the object is still created, the field keeps its default, and
// exactly one error names the template, the object and the field.
TEST_P(BadTemplateFields, AreLoggedWithTheTemplateAndObjectAndLeaveDefaults) {
    const BadFieldCase& c = GetParam();
    Template source{
        "Prefabs/Broken",
        nlohmann::json::parse(std::string(R"({"name": "Piece", "components": [)") + c.component + "]}")};
    SceneObject* o = engine.instantiate(&source, {0, 0, 0});
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(log().count(LogLevel::Error), 1u);
    const std::string& line = log().lines().back().text;
    EXPECT_NE(line.find("Prefabs/Broken"), std::string::npos) << line;
    EXPECT_NE(line.find("Piece"), std::string::npos) << line;
    EXPECT_NE(line.find(c.field), std::string::npos) << line;
    frames(3);
    // Each case builds a single component, so only one of these two blocks runs for it.
    if (auto* box = o->getComponent<BoxCollider>()) {
        EXPECT_EQ(box->size(), (Vec2{1, 1}));
        EXPECT_FALSE(box->isTrigger());
    }
    if (auto* body = o->getComponent<Rigidbody>()) {
        EXPECT_EQ(body->bodyType(), BodyType::Dynamic);
        EXPECT_EQ(body->velocity(), (Vec2{0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, BadTemplateFields,
    ::testing::Values(
        BadFieldCase{"UnknownBodyType", R"({"type": "Rigidbody", "bodyType": "floaty"})", "bodyType"},
        BadFieldCase{"BodyTypeNotText", R"({"type": "Rigidbody", "bodyType": 3})", "bodyType"},
        BadFieldCase{"VelocityNotAList", R"({"type": "Rigidbody", "velocity": "fast"})", "velocity"},
        BadFieldCase{"SizeNotNumbers", R"({"type": "BoxCollider", "size": ["a", 1]})", "size"},
        BadFieldCase{"OffsetTooLong", R"({"type": "BoxCollider", "offset": [1, 2, 3, 4]})", "offset"},
        BadFieldCase{"TriggerNotABool", R"({"type": "BoxCollider", "trigger": "yes"})", "trigger"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
