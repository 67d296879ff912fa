/*
 * Builds small UI trees from JSON templates through engine.instantiate and checks what came of
 * them. One test reads back the fields of a whole menu, down to world rectangles and a tap that
 * travels from an image to its button's action. A parameterized test puts one bad component entry
 * at a time on a fixed canvas and expects one error line while the sibling object is still built.
 * The last covers a mistake that shows only when the scroll view wakes. The expected coordinates
 * rest on a 1080 x 1920 screen with y running down.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/resources.hpp"
#include "support/ui_test_support.hpp"

namespace engine {
namespace {

// Counts calls of the "Start" action that a button's onClick names.
class StartCounter : public Component {
  public:
    int starts = 0;
    void awake() override {
        defineAction("Start", [this] { ++starts; });
    }
};

using UiTemplates = testing::UiTest;

TEST_F(UiTemplates, FieldsReachTheWidgets) {
    Template menu{"Prefabs/Menu", nlohmann::json::parse(R"({
      "name": "Menu",
      "components": [{"type": "Canvas", "sortOrder": 3}],
      "children": [
        {"name": "Title", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 200]},
          {"type": "Text", "text": "<b>Arrow</b>", "fontSize": 80, "color": [1, 0, 0],
           "horizontalAlign": "center", "verticalAlign": "Bottom", "bold": true, "richText": false}]},
        {"name": "Play", "components": [
          {"type": "RectTransform", "anchoredPosition": [0, 100], "sizeDelta": [300, 120]},
          {"type": "Button", "normalColor": [1, 1, 0], "disabledColor": [0.5, 0.5, 0.5, 0.25],
           "targetGraphic": "Play/Face", "onClick": [{"target": ".", "action": "Start"}]}],
         "children": [{"name": "Face", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Image", "sprite": "PlayButton", "color": [0, 1, 0, 0.5]}]}]},
        {"name": "Map", "components": [
          {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 600]},
          {"type": "Image"},
          {"type": "ScrollRect", "content": "Map/Pages", "vertical": false, "inertia": false, "decelerationRate": 0.5}],
         "children": [{"name": "Pages", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0], "sizeDelta": [3240, 0]}]}]},
        {"name": "Shade", "components": [{"type": "Image", "raycastTarget": false, "enabled": false}]}
      ]})")};

    SceneObject* root = engine.instantiate(&menu, {});
    ASSERT_NE(root, nullptr);
    // The counter joins the root after instantiate, so onClick names an action that does not exist
    // yet while the tree is built. No error is expected for that, so the name has to be looked up
    // later, by the time of the press.
    auto& counter = root->addComponent<StartCounter>();
    EXPECT_EQ(log().count(LogLevel::Error), 0u) << (log().lines().empty() ? "" : log().lines().front().text);

    EXPECT_EQ(root->getComponent<Canvas>()->sortOrder, 3);

    const Text& title = *root->find("Title")->getComponent<Text>();
    EXPECT_EQ(title.text(), "<b>Arrow</b>");
    EXPECT_EQ(title.fontSize, 80);
    // The template gives three channels, so alpha comes out as 1.
    EXPECT_EQ(title.color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(title.horizontal, HorizontalAlign::Center);
    // The template writes "center" in lower case and "Bottom" with a capital; both must be read.
    EXPECT_EQ(title.vertical, VerticalAlign::Bottom);
    EXPECT_TRUE(title.bold);
    EXPECT_FALSE(title.richText);
    // Anchors 0 to 1 across with a sizeDelta of 0 give the full 1080. The y anchors and pivot at 0
    // hang the 200-high box from the top edge.
    EXPECT_EQ(root->find("Title")->getComponent<RectTransform>()->worldRect(), (Rect{0, 0, 1080, 200}));

    SceneObject& play = *root->find("Play");
    const Button& button = *play.getComponent<Button>();
    const Image& face = *root->find("Play/Face")->getComponent<Image>();
    EXPECT_EQ(button.targetGraphic(), &face);
    // Nothing has pressed or disabled the button yet, so the tint is its normalColor. The face
    // keeps its own colour below: the tint is not written into the image.
    EXPECT_EQ(button.currentTint(), (Color{1, 1, 0, 1}));
    EXPECT_EQ(button.disabledColor, (Color{0.5f, 0.5f, 0.5f, 0.25f}));
    EXPECT_EQ(face.spriteName(), "PlayButton");
    EXPECT_EQ(face.color, (Color{0, 1, 0, 0.5f}));

    const ScrollRect& map = *root->find("Map")->getComponent<ScrollRect>();
    EXPECT_EQ(map.content(), root->find("Map/Pages")->getComponent<RectTransform>());
    // The template leaves "horizontal" out, so this checks the default.
    EXPECT_TRUE(map.horizontal);
    EXPECT_FALSE(map.vertical);
    EXPECT_FALSE(map.inertia);
    EXPECT_EQ(map.decelerationRate, 0.5f);
    // Map stands on the bottom edge: 1920 - 600 = 1320. Pages stretches over that height, while
    // its x anchors are both 0, so its width is the bare 3240.
    EXPECT_EQ(map.content()->worldRect(), (Rect{0, 1320, 3240, 600}));

    const Image& shade = *root->find("Shade")->getComponent<Image>();
    EXPECT_FALSE(shade.enabled());
    EXPECT_FALSE(shade.raycastTarget);

    // The face covers the button; the press goes up to it and its onClick calls the root's action.
    tap({540, 1060});
    // Play's middle lies 100 below the screen's, 960 + 100 = 1060, where the tap went.
    EXPECT_EQ(counter.starts, 1);
    EXPECT_EQ(eventSystem(engine).selected(), &play);
}

struct BrokenField {
    const char* entry;  // one component entry on "Canvas/Widget"
    const char* type;   // as named in the error line
    // Searched for within the error line, so a part of the message is enough.
    const char* complaint;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in BrokenField's
// namespace. A failing case then shows its JSON entry instead of raw bytes.
void PrintTo(const BrokenField& c, std::ostream* out) {
    *out << c.entry;
}

class UiTemplateErrors : public testing::UiTest, public ::testing::WithParamInterface<BrokenField> {};

TEST_P(UiTemplateErrors, BadFieldIsLoggedWithItsSourceAndTheRestStillBuilds) {
    const BrokenField& c = GetParam();
    // The entry is pasted in as text, so it must be valid JSON with only its meaning wrong;
    // otherwise parse throws before instantiate is reached.
    Template broken{
        "Prefabs/UiBroken",
        nlohmann::json::parse(std::string(R"({"name": "Canvas", "components": [{"type": "Canvas"}],
                        "children": [{"name": "Widget", "components": [)") +
                              c.entry + R"(]}, {"name": "Other", "components": [{"type": "Image"}]}]})")};
    SceneObject* root = engine.instantiate(&broken, {});
    ASSERT_NE(root, nullptr);
    // Other comes after Widget, so its Image shows that building went on past the error.
    ASSERT_NE(root->find("Other")->getComponent<Image>(), nullptr);

    // Widget holds a single component, hence index 0. The path uses the template's names, without
    // the (Clone) that live objects carry.
    const std::string where = std::string("Prefabs/UiBroken: Canvas/Widget component 0 (") + c.type + ")";
    // An assertion that stops the test, as lines().back() below needs a line to exist.
    ASSERT_EQ(log().count(LogLevel::Error), 1u) << c.entry;
    EXPECT_NE(log().lines().back().text.find(where), std::string::npos) << log().lines().back().text;
    EXPECT_NE(log().lines().back().text.find(c.complaint), std::string::npos) << log().lines().back().text;
    // No check follows: the tree only has to survive a tap at the middle of the screen.
    tap({540, 960});
}

// The rows fail at different stages: "big" has the wrong type, -3 is a number but out of range,
// and 'Nowhere' is well formed but names no object.
INSTANTIATE_TEST_SUITE_P(
    Fields, UiTemplateErrors,
    ::testing::Values(
        BrokenField{R"({"type": "Canvas", "sortOrder": 1.5})", "Canvas", "'sortOrder' must be an integer"},
        BrokenField{R"({"type": "RectTransform", "anchorMin": [1]})", "RectTransform",
                    "'anchorMin' must be [x, y]"},
        BrokenField{R"({"type": "Text", "fontSize": "big"})", "Text", "'fontSize' must be a number"},
        BrokenField{R"({"type": "Text", "fontSize": -3})", "Text", "'fontSize' must be above 0"},
        BrokenField{R"({"type": "Text", "horizontalAlign": "sideways"})", "Text", "left, center or right"},
        BrokenField{R"({"type": "Text", "verticalAlign": 2})", "Text", "top, middle or bottom"},
        BrokenField{R"({"type": "Image", "color": "red"})", "Image", "'color' must be [r, g, b]"},
        // Channels are read as everywhere else in the content: 0 to 1.
        BrokenField{R"({"type": "Image", "color": [2, 0.5, 0.5]})", "Image", "with channels 0 to 1"},
        BrokenField{R"({"type": "Button", "normalColor": [0.5, -1, 0.5, 1]})", "Button",
                    "'normalColor' must be [r, g, b] or [r, g, b, a] with channels 0 to 1"},
        BrokenField{R"({"type": "Image", "raycastTarget": "yes"})", "Image", "must be true or false"},
        BrokenField{R"({"type": "Button", "targetGraphic": "Nowhere"})", "Button", "no object at 'Nowhere'"},
        BrokenField{R"({"type": "Button", "onClick": {"action": "Go"}})", "Button",
                    "'onClick' must be a list"},
        BrokenField{R"({"type": "Button", "onClick": [{"target": "."}]})", "Button",
                    "needs a \"target\" path"},
        BrokenField{R"({"type": "Button", "onClick": [{"target": "Gone", "action": "Go"}]})", "Button",
                    "no object at 'Gone'"},
        BrokenField{R"({"type": "ScrollRect", "decelerationRate": 3})", "ScrollRect", "between 0 and 1"},
        BrokenField{R"({"type": "ScrollRect", "content": "Nowhere"})", "ScrollRect",
                    "no object at 'Nowhere'"}));

// Pages exists, so its path resolves and no field error arises. What it lacks is a RectTransform,
// and the message names the live objects with their (Clone) suffix.
TEST_F(UiTemplates, ScrollContentWithoutRectIsLoggedWhenTheViewWakes) {
    Template view{"Prefabs/UiView", nlohmann::json::parse(R"({
      "name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [{"name": "View", "components": [{"type": "ScrollRect", "content": "View/Pages"}],
                    "children": [{"name": "Pages"}]}]})")};
    SceneObject* root = engine.instantiate(&view, {});
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log().contains(
        "scroll view Canvas(Clone)/View: content Canvas(Clone)/View/Pages has no RectTransform"))
        << (log().lines().empty() ? "" : log().lines().back().text);
    EXPECT_EQ(root->find("View")->getComponent<ScrollRect>()->content(), nullptr);
    tap({540, 960});
    // Press and move share one frame: a pull of 440 pixels to the left on a view whose content is
    // null. Getting through the frame is the check.
    engine.input().pressPointer({540, 960});
    engine.input().movePointer({100, 960});
    frame();
}

}  // namespace
}  // namespace engine
