// The keyboard and gamepad focus: which buttons it rests on, how it moves, and what Enter and the gamepad's
// South button do with it; and the key and button bindings behind them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/focus.hpp"
#include "engine/ui/ui_system.hpp"
#include "support/ui_test_support.hpp"

namespace engine {
namespace {

// Counts the taps its every-frame call sees.
class TapProbe : public Component {
  public:
    int taps = 0;
    void update() override { taps += engine().input().pointerDown() ? 1 : 0; }
};

// A screen of six buttons, as a card would lay them out:
//        Top
//   Left Mid Right
//      Bottom  Far
class FocusTest : public testing::UiTest {
  protected:
    // The canvas is 1080 x 1920, so its middle is (540, 960), and Mid at {440, 900, 200, 120} is
    // centred exactly there. Moving a button changes which neighbour the arrow steps below expect.
    // The closing frame() runs the engine once before a test sends any input.
    FocusTest() {
        SceneObject& canvas = makeCanvas("Canvas");
        top = &makeButton(canvas, "Top", {440, 300, 200, 120});
        left = &makeButton(canvas, "Left", {100, 900, 200, 120});
        mid = &makeButton(canvas, "Mid", {440, 900, 200, 120});
        right = &makeButton(canvas, "Right", {780, 900, 200, 120});
        bottom = &makeButton(canvas, "Bottom", {440, 1500, 200, 120});
        far = &makeButton(canvas, "Far", {800, 1540, 200, 120});
        probe = &engine.scene().create("Probe").addComponent<TapProbe>();
        frame();
    }
    std::string focused() const {
        // ui() is called with a non-const Engine&, while this const method sees the fixture's
        // engine as const; the cast bridges the two, and the call only reads the focus.
        Button* button = ui(const_cast<Engine&>(engine)).focus().focused();
        return button ? button->object().name() : "";
    }
    // The press is queued first and the frame then consumes it, so the focus and the pressed list
    // can be checked as soon as this returns.
    void key(const std::string& name) {
        engine.input().pressKey(name);
        frame();
    }
    void pad(GamepadButton button) {
        engine.input().pressButton(button);
        frame();
    }
    Button *top, *left, *mid, *right, *bottom, *far;
    TapProbe* probe;
};

TEST_F(FocusTest, TheFirstMoveShowsTheFocusNearestTheMiddleThenArrowsMoveToNeighbours) {
    EXPECT_EQ(focused(), "");
    key("down");
    // The first move only makes the focus appear. It lands on Mid, not on a button below it,
    // because there was no focus to move from.
    EXPECT_EQ(focused(), "Mid");
    EXPECT_TRUE(pressed.empty());
    struct Step {
        const char* key;
        const char* to;
    };
    // The steps form one walk, each starting where the last ended. The second "left" finds nothing
    // further left and stays. From Right at centre (880, 960), "down" reaches Far at (900, 1600)
    // rather than Bottom at (540, 1560). Tab follows the order in which the buttons are made and
    // wraps from Far to Top; shift+tab wraps back.
    const std::vector<Step> steps = {
        {"left", "Left"}, {"left", "Left"},   {"up", "Top"},       {"down", "Mid"},  {"right", "Right"},
        {"down", "Far"},  {"left", "Bottom"}, {"up", "Mid"},       {"tab", "Right"}, {"tab", "Bottom"},
        {"tab", "Far"},   {"tab", "Top"},     {"shift+tab", "Far"}};
    for (const Step& step : steps) {
        key(step.key);
        EXPECT_EQ(focused(), step.to) << "after " << step.key;
    }
    EXPECT_TRUE(pressed.empty());
}

TEST_F(FocusTest, EnterAndSouthPressTheFocusedButtonAndTapNothing) {
    key("return");  // shows the focus only
    EXPECT_EQ(focused(), "Mid");
    EXPECT_TRUE(pressed.empty());
    key("enter");
    pad(GamepadButton::DpadRight);
    pad(GamepadButton::South);
    // Mid comes from "enter" alone, since the earlier "return" was spent on showing the focus.
    // DpadRight then moves to Right, which South presses.
    EXPECT_EQ(pressed, (std::vector<std::string>{"Mid", "Right"}));
    // The same South counts as a tap when no focus is shown, so this proves that a press through
    // the focus hides it from components.
    EXPECT_EQ(probe->taps, 0);
}

TEST_F(FocusTest, WithNoFocusShownSouthIsATapThatPressesNothing) {
    pad(GamepadButton::South);
    EXPECT_EQ(probe->taps, 1);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(focused(), "");
}

TEST_F(FocusTest, TheFocusKeepsToButtonsATapWouldReach) {
    // A card over the middle row covers Mid; Right is locked; Top is hidden.
    SceneObject& cover = makeCanvas("Cover", 5);
    // The card spans x 400 to 660 and y 850 to 1070. That contains all of Mid, while Left ends at
    // x 300 and Bottom starts at y 1500, so both stay reachable.
    makePanel(cover, "Card", {400, 850, 260, 220}).addComponent<Image>();
    right->interactable = false;
    top->object().setActive(false);
    frame();
    std::vector<std::string> names;
    for (const FocusTarget& t : FocusNavigator::targets(ui(engine)))
        names.push_back(t.button->object().name());
    EXPECT_EQ(names, (std::vector<std::string>{"Left", "Bottom", "Far"}));
}

TEST_F(FocusTest, TheFocusGoesWhenItsButtonCanNoLongerBePressed) {
    key("down");
    ASSERT_EQ(focused(), "Mid");
    mid->object().setActive(false);
    frame();
    EXPECT_EQ(focused(), "");
    // Nothing shown: South taps again.
    pad(GamepadButton::South);
    // The count is exactly one: the "down" that showed the focus was no tap, and the South after
    // the focus went is.
    EXPECT_EQ(probe->taps, 1);
    EXPECT_TRUE(pressed.empty());
}

// One place binds keys and gamepad buttons to the game's actions, for the window and the scripts alike.
struct Binding {
    const char* what;
    const char* key;  // "" for a gamepad button
    GamepadButton button;
    // The table fills these flags by position, so their order here must match its rows.
    bool tap, back, pause, confirm, confirmOrTap;
    std::optional<FocusMove> move;
};

class InputBinding : public ::testing::TestWithParam<Binding> {};

TEST_P(InputBinding, KeysAndButtonsBecomeTheirActions) {
    const Binding b = GetParam();
    Input input;
    // An empty key string selects the gamepad path. In key rows the button value is therefore not
    // read.
    if (*b.key)
        input.pressKey(b.key);
    else
        input.pressButton(b.button);
    EXPECT_EQ(input.pointerDown(), b.tap);
    // A tap from a key has no position, so the pointer must not be reported as on screen.
    if (b.tap) {
        EXPECT_FALSE(input.pointerOnScreen());
    }
    EXPECT_EQ(input.keyDown("escape"), b.back);
    EXPECT_EQ(input.pauseDown(), b.pause);
    EXPECT_EQ(input.confirmDown(), b.confirm);
    // South sets only this flag at the level of Input, neither a tap nor a confirm. Whether it
    // presses or taps depends on the focus, as the tests above show.
    EXPECT_EQ(input.confirmOrTapDown(), b.confirmOrTap);
    EXPECT_EQ(input.focusMove(), b.move);
    input.endFrame();
    // Actions last a single frame. focusMove() is an optional, so it counts as true whenever it
    // holds a move, whatever that move's numeric value.
    EXPECT_FALSE(input.pointerDown() || input.keyDown("escape") || input.pauseDown() || input.confirmDown() ||
                 input.confirmOrTapDown() || input.focusMove());
}

// Fills the button column of key rows, where it is not used.
constexpr auto kNone = GamepadButton::Guide;
INSTANTIATE_TEST_SUITE_P(
    Table, InputBinding,
    ::testing::Values(
        Binding{"space taps", "space", kNone, true, false, false, false, false, {}},
        Binding{"window Space name", "Space", kNone, true, false, false, false, false, {}},
        Binding{"escape", "Escape", kNone, false, true, false, false, false, {}},
        Binding{"phone back", "AC Back", kNone, false, true, false, false, false, {}},
        Binding{"enter", "Return", kNone, false, false, false, true, false, {}},
        Binding{"p pauses", "P", kNone, false, false, true, false, false, {}},
        Binding{"arrow", "Left", kNone, false, false, false, false, false, FocusMove::Left},
        Binding{"shift tab", "shift+Tab", kNone, false, false, false, false, false, FocusMove::Previous},
        Binding{"a is just a key", "a", kNone, false, false, false, false, false, {}},
        Binding{"south", "", GamepadButton::South, false, false, false, false, true, {}},
        Binding{"east is back", "", GamepadButton::East, false, true, false, false, false, {}},
        Binding{"back is back", "", GamepadButton::Back, false, true, false, false, false, {}},
        Binding{"start pauses", "", GamepadButton::Start, false, false, true, false, false, {}},
        Binding{"dpad", "", GamepadButton::DpadUp, false, false, false, false, false, FocusMove::Up},
        Binding{"north does nothing", "", GamepadButton::North, false, false, false, false, false, {}}),
    testing::CaseName());

}  // namespace
}  // namespace engine
