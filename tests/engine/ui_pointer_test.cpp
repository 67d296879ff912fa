/*
 * Checks which widget a tap reaches and what follows from it: the button pressed, the object
 * selected and what components see in that frame. Scenes are built from canvases, panels and
 * buttons through the shared fixture, and taps go in at canvas coordinates. The fixture's pressed
 * list records button names in the order they fire, and most checks compare against it. Two tables
 * cover overlapping widgets and ways to remove a cover; single tests cover nested canvases,
 * selection, timing within a frame and a listener that changes the scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/ui_test_support.hpp"

namespace engine {
namespace {

// The kinds differ in two ways that matter for a hit: whether the widget stops the pointer, and
// whether it then presses something. Locked and Cover stop it without a press of their own;
// SeeThrough does not stop it.
enum class Kind {
    Button,      // an image with a button
    Locked,      // the same, not interactable
    Cover,       // a plain image
    SeeThrough,  // an image that is no raycast target
};

struct Widget {
    const char* name;
    const char* parent;  // "" for the canvas
    Rect at;             // inside the parent's rect
    Kind kind;
    // Read only when parent is empty. A widget with a named parent lands on that parent's canvas
    // whatever this says.
    int canvas = 0;  // index into the case's canvases
};

struct HitCase {
    const char* what;
    std::vector<int> canvasOrders;
    std::vector<Widget> widgets;
    Vec2 tap;
    // Kept apart from pressed because the two can differ: an icon can be topmost while the button
    // around it is pressed, and a cover can be topmost while nothing is.
    const char* topmost;  // "" for none
    const char* pressed;  // "" for none
};

class PointerHit : public testing::UiTest, public ::testing::WithParamInterface<HitCase> {
  protected:
    // Objects are made in table order, and that order decides what covers what among siblings and
    // among canvases of equal sortOrder. Reordering the rows of a case changes its meaning.
    void build(const HitCase& c) {
        std::vector<SceneObject*> canvases;
        for (size_t i = 0; i < c.canvasOrders.size(); ++i)
            canvases.push_back(&makeCanvas("Canvas" + std::to_string(i), c.canvasOrders[i]));
        std::map<std::string, SceneObject*> byName;
        for (const Widget& w : c.widgets) {
            // A parent must be listed before its children. The at() calls throw on an unknown name
            // or canvas index, so a mistake in a table row fails the test instead of building a
            // different scene.
            SceneObject& parent =
                *(std::string(w.parent).empty() ? canvases.at(w.canvas) : byName.at(w.parent));
            SceneObject* object = nullptr;
            if (w.kind == Kind::Button || w.kind == Kind::Locked) {
                Button& button = makeButton(parent, w.name, w.at);
                button.interactable = w.kind == Kind::Button;
                object = &button.object();
            } else {
                object = &makePanel(parent, w.name, w.at);
                // Cover and SeeThrough are built the same way and differ only in this flag.
                object->addComponent<Image>().raycastTarget = w.kind == Kind::Cover;
            }
            // Names must be unique within a case, since a repeated one would replace the earlier
            // entry and later children would go to the new object.
            byName[w.name] = object;
        }
    }
};

TEST_P(PointerHit, PressReachesTheTopmostWidget) {
    const HitCase& c = GetParam();
    build(c);
    // Asked before the tap, because a press could change the scene.
    SceneObject* top = ui(engine).topmostAt(c.tap);
    EXPECT_EQ(top ? top->name() : "", c.topmost) << c.what;
    tap(c.tap);
    // An empty name means that nothing may fire at all. Comparing whole lists also catches a press
    // that reaches a second button underneath.
    const std::vector<std::string> expected =
        std::string(c.pressed).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.pressed};
    EXPECT_EQ(pressed, expected) << c.what;
}

// Child rects are relative to their parent, while taps are in canvas coordinates. In the child
// case, Child starts at 100 + 50 = 150 and ends at 250, so the tap at 170 is inside it. In the
// edge case the rect covers x from 0 up to but not including 100, so a tap at x = 100 misses.
INSTANTIATE_TEST_SUITE_P(Overlaps, PointerHit,
                         ::testing::Values(HitCase{"a later sibling covers an earlier one",
                                                   {0},
                                                   {{"A", "", {100, 100, 400, 400}, Kind::Button},
                                                    {"B", "", {300, 300, 400, 400}, Kind::Button}},
                                                   {350, 350},
                                                   "B",
                                                   "B"},
                                           HitCase{"outside the overlap the earlier sibling is reached",
                                                   {0},
                                                   {{"A", "", {100, 100, 400, 400}, Kind::Button},
                                                    {"B", "", {300, 300, 400, 400}, Kind::Button}},
                                                   {150, 150},
                                                   "A",
                                                   "A"},
                                           HitCase{"a child covers its parent",
                                                   {0},
                                                   {{"Parent", "", {100, 100, 600, 600}, Kind::Button},
                                                    {"Child", "Parent", {50, 50, 100, 100}, Kind::Button}},
                                                   {170, 170},
                                                   "Child",
                                                   "Child"},
                                           HitCase{"an icon inside a button presses the button",
                                                   {0},
                                                   {{"Play", "", {100, 100, 400, 200}, Kind::Button},
                                                    {"Icon", "Play", {10, 10, 50, 50}, Kind::Cover}},
                                                   {120, 120},
                                                   "Icon",
                                                   "Play"},
                                           HitCase{"a cover over a button takes the press",
                                                   {0},
                                                   {{"Level", "", {100, 100, 200, 200}, Kind::Button},
                                                    {"Lock", "", {100, 100, 200, 200}, Kind::Cover}},
                                                   {150, 150},
                                                   "Lock",
                                                   ""},
                                           HitCase{"a non-interactable button on top takes the press",
                                                   {0},
                                                   {{"Under", "", {0, 0, 500, 500}, Kind::Button},
                                                    {"Over", "", {0, 0, 500, 500}, Kind::Locked}},
                                                   {250, 250},
                                                   "Over",
                                                   ""},
                                           HitCase{
                                               "an image that is no raycast target lets the press through",
                                               {0},
                                               {{"Level", "", {0, 0, 500, 500}, Kind::Button},
                                                {"Glow", "", {0, 0, 500, 500}, Kind::SeeThrough}},
                                               {250, 250},
                                               "Level",
                                               "Level"},
                                           HitCase{"a higher sortOrder covers a canvas made later",
                                                   {5, 0},
                                                   {{"Top", "", {0, 0, 500, 500}, Kind::Button, 0},
                                                    {"Bottom", "", {0, 0, 500, 500}, Kind::Button, 1}},
                                                   {250, 250},
                                                   "Top",
                                                   "Top"},
                                           HitCase{"with equal sortOrder the later canvas is on top",
                                                   {0, 0},
                                                   {{"First", "", {0, 0, 500, 500}, Kind::Button, 0},
                                                    {"Second", "", {0, 0, 500, 500}, Kind::Button, 1}},
                                                   {250, 250},
                                                   "Second",
                                                   "Second"},
                                           HitCase{"the right and bottom edges are outside",
                                                   {0},
                                                   {{"A", "", {0, 0, 100, 100}, Kind::Button}},
                                                   {100, 50},
                                                   "",
                                                   ""},
                                           HitCase{"nothing under the pointer",
                                                   {0},
                                                   {{"A", "", {0, 0, 100, 100}, Kind::Button}},
                                                   {500, 500},
                                                   "",
                                                   ""}),
                         testing::CaseName());

// A full-screen cover on an overlay canvas blocks the game's button until something takes it away.
struct Uncover {
    const char* what;
    // Gets both objects so that a row can act on the canvas or on the cover; the holder between
    // them is reached through cover.parent().
    std::function<void(SceneObject& overlay, SceneObject& cover)> apply;
};

class CoverRemoval : public testing::UiTest, public ::testing::WithParamInterface<Uncover> {};

TEST_P(CoverRemoval, ThePressReachesTheButtonUnderneath) {
    SceneObject& game = makeCanvas("Game", 0);
    makeButton(game, "Play", {100, 100, 300, 300});
    SceneObject& overlay = makeCanvas("Overlay", 1);
    // The holder gives the cover a parent that is not the canvas, so that one row can deactivate
    // it while the canvas stays active.
    SceneObject& holder = makePanel(overlay, "Holder", {0, 0, 1080, 1920});
    SceneObject& cover = makePanel(holder, "Cover", {0, 0, 1080, 1920});
    cover.addComponent<Image>();

    tap({200, 200});
    // Proves that the cover really blocks the button first. Without this, a cover that never
    // worked would let every row pass.
    ASSERT_TRUE(pressed.empty());

    GetParam().apply(overlay, cover);
    // Runs a frame between the change and the second tap, so a change that takes effect only with
    // the next frame still counts.
    frame();
    tap({200, 200});
    EXPECT_EQ(pressed, std::vector<std::string>{"Play"}) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CoverRemoval,
    ::testing::Values(
        Uncover{
            "the overlay canvas is disabled",
            [](SceneObject& overlay, SceneObject&) { overlay.getComponent<Canvas>()->setEnabled(false); }},
        Uncover{"the overlay canvas object is inactive",
                [](SceneObject& overlay, SceneObject&) { overlay.setActive(false); }},
        Uncover{"the cover is inactive", [](SceneObject&, SceneObject& cover) { cover.setActive(false); }},
        Uncover{"the cover's parent is inactive",
                [](SceneObject&, SceneObject& cover) { cover.parent()->setActive(false); }},
        Uncover{"the cover's image is disabled",
                [](SceneObject&, SceneObject& cover) { cover.getComponent<Image>()->setEnabled(false); }},
        Uncover{"the cover stops being a raycast target",
                [](SceneObject&, SceneObject& cover) { cover.getComponent<Image>()->raycastTarget = false; }},
        Uncover{"the cover is destroyed",
                [](SceneObject&, SceneObject& cover) { cover.scene().destroy(&cover); }},
        Uncover{"the cover moves away",
                [](SceneObject&, SceneObject& cover) {
                    // The cover then starts at y = 1000, so the tap at y = 200 is no longer under
                    // it.
                    cover.getComponent<RectTransform>()->anchoredPosition = {0, 1000};
                }}),
    testing::CaseName());

using NestedCanvas = testing::UiTest;

// Two rules are at work. The inner canvas sorts by its own order, 1 against the game's 0, although
// its outer canvas is at -1. Yet it is hidden when the outer canvas is disabled, even though its
// own Canvas component stays enabled.
TEST_F(NestedCanvas, IsItsOwnLayerAndHidesWithTheOuterCanvas) {
    SceneObject& game = makeCanvas("Game", 0);
    makeButton(game, "Play", {100, 100, 300, 300});
    SceneObject& popup = makeCanvas("Popup", -1);  // below the game canvas ...
    SceneObject& inner = engine.scene().create("Inner", &popup);
    inner.addComponent<Canvas>().sortOrder = 1;  // ... but this layer of it is above
    makePanel(inner, "Cover", {0, 0, 1080, 1920}).addComponent<Image>();

    // An ASSERT, because the next line dereferences the result.
    ASSERT_NE(ui(engine).topmostAt({200, 200}), nullptr);
    EXPECT_EQ(ui(engine).topmostAt({200, 200})->name(), "Cover");
    popup.getComponent<Canvas>()->setEnabled(false);
    tap({200, 200});
    EXPECT_EQ(pressed, std::vector<std::string>{"Play"});
}

using PointerPress = testing::UiTest;

TEST_F(PointerPress, SelectsThePressedObjectAndClearsOnEmptySpace) {
    SceneObject& canvas = makeCanvas("Canvas");
    Button& a = makeButton(canvas, "A", {0, 0, 200, 200});
    Button& b = makeButton(canvas, "B", {300, 0, 200, 200});
    Button& locked = makeButton(canvas, "Locked", {600, 0, 200, 200});
    locked.interactable = false;
    EventSystem& events = eventSystem(engine);

    tap({100, 100});
    EXPECT_EQ(events.selected(), &a.object());
    tap({400, 100});
    EXPECT_EQ(events.selected(), &b.object());
    // B is selected at this point, so the null below shows that the tap on the locked button
    // cleared it and did not just leave it alone.
    tap({700, 100});  // a locked button is no selection
    EXPECT_EQ(events.selected(), nullptr);
    EXPECT_EQ(pressed, (std::vector<std::string>{"A", "B"}));

    // A direct press (the script runner's) selects too, but only an interactable button.
    EXPECT_TRUE(a.press());
    EXPECT_EQ(events.selected(), &a.object());
    // Unlike a tap on the locked button, a refused press() leaves the selection as it was, so A
    // stays selected.
    EXPECT_FALSE(locked.press());
    EXPECT_EQ(events.selected(), &a.object());
    tap({540, 1500});
    EXPECT_EQ(events.selected(), nullptr);
}

// Records, in its every-frame call, whether this frame's press was taken by a widget and what was pressed.
class PressProbe : public Component {
  public:
    // Both pointers are null until the test sets them, and update() uses them on any frame with a
    // press, so they must be set before the first tap.
    std::vector<std::string>* log = nullptr;
    const std::vector<std::string>* pressed = nullptr;
    void update() override {
        if (!engine().input().pointerDown()) return;
        // The size of the pressed list tells whether button listeners had already run when this
        // update was called.
        log->push_back(std::string(ui(engine()).pressOnWidget() ? "widget" : "world") + " after " +
                       std::to_string(pressed->size()) + " presses");
    }
};

TEST_F(PointerPress, ComponentsSeeThePressOutcomeInTheSameFrame) {
    SceneObject& canvas = makeCanvas("Canvas");
    makeButton(canvas, "Pause", {0, 0, 200, 200});
    std::vector<std::string> seen;
    auto& probe = engine.scene().create("Runner").addComponent<PressProbe>();
    probe.log = &seen;
    probe.pressed = &pressed;

    tap({100, 100});  // on the button
    tap({540, 960});  // on the level
    // "After 1 presses" in the first entry means that the button fired before the components were
    // updated. The second tap hits no widget, so the count stays at 1 and the press belongs to the
    // world.
    EXPECT_EQ(seen, (std::vector<std::string>{"widget after 1 presses", "world after 1 presses"}));
}

// The press must survive losing its own button while listeners are running, and the new button
// that appears under the pointer must not fire from that same tap.
TEST_F(PointerPress, ListenerMayDestroyItsButtonAndBuildAnotherCanvas) {
    SceneObject& canvas = makeCanvas("Canvas");
    Button& close = makeButton(canvas, "Close", {0, 0, 200, 200});
    // The lambda holds a reference to the button it destroys, so it must not use close after the
    // destroy call.
    close.addListener([this, &close] {
        engine.scene().destroy(&close.object());
        makeButton(makeCanvas("Dialog", 1), "Ok", {0, 0, 200, 200});
    });
    tap({100, 100});
    tap({100, 100});
    // One entry for each tap. Ok sits at the same place as Close did, so if the first tap also
    // reached it, the list would be longer.
    EXPECT_EQ(pressed, (std::vector<std::string>{"Close", "Ok"}));
    EXPECT_EQ(engine.scene().findPath("Canvas/Close"), nullptr);
}

}  // namespace
}  // namespace engine
