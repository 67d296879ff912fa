/*
 * Checks how a RectTransform turns its anchors, pivot, position and size into a rectangle on the
 * canvas. The table-driven test sets the fields of a single widget directly under a canvas, and
 * the nested tests build parents and children to see how rectangles, later moves and scale carry
 * down. Rectangles are read straight after the fields are written, with no frame in between, so
 * the tests also require a rect to reflect the current field values at once. Expected values are
 * exact and rest on a 1080 x 1920 canvas.
 */
#include <gtest/gtest.h>

#include "support/ui_test_support.hpp"

namespace engine {
namespace {

struct Layout {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
};

struct LayoutCase {
    const char* what;
    Layout layout;
    Rect expected;  // inside a 1080 x 1920 canvas
};

// WithParamInterface adds only the parameter. Deriving from TestWithParam as well would bring in a
// second ::testing::Test base beside the one UiTest already has.
class RectLayout : public testing::UiTest, public ::testing::WithParamInterface<LayoutCase> {
  protected:
    static void apply(RectTransform& rect, const Layout& l) {
        rect.anchorMin = l.anchorMin;
        rect.anchorMax = l.anchorMax;
        rect.pivot = l.pivot;
        rect.anchoredPosition = l.anchoredPosition;
        rect.sizeDelta = l.sizeDelta;
    }
};

TEST_P(RectLayout, PlacesTheRectInsideTheCanvas) {
    const LayoutCase& c = GetParam();
    SceneObject& canvas = makeCanvas("Canvas");
    auto& rect = engine.scene().create("Widget", &canvas).addComponent<RectTransform>();
    apply(rect, c.layout);
    EXPECT_EQ(rect.worldRect(), c.expected) << c.what;
}

// In these rows the size is the anchor span times the canvas size, plus sizeDelta. The pivot point
// sits at its own fraction of the anchor span, shifted by anchoredPosition. For the last row the
// span is 540 wide from x 540, so the pivot is at 540 + 270 - 100 = 710 and the left edge at 710 -
// 270 = 440.
INSTANTIATE_TEST_SUITE_P(Anchors, RectLayout,
                         ::testing::Values(LayoutCase{"point anchor at the top left, y grows down",
                                                      {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
                                                      {10, 20, 100, 50}},
                                           LayoutCase{
                                               "centred on the canvas",
                                               {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}},
                                               {440, 910, 200, 100}},
                                           LayoutCase{"bottom-right corner with a margin",
                                                      {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}},
                                                      {970, 1810, 100, 100}},
                                           LayoutCase{"pivot decides which point the position places",
                                                      {{.5f, 0}, {.5f, 0}, {.5f, 1}, {0, 300}, {400, 100}},
                                                      {340, 200, 400, 100}},
                                           LayoutCase{"stretched over the whole canvas",
                                                      {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}},
                                                      {0, 0, 1080, 1920}},
                                           LayoutCase{"stretched with a 20 px inset",
                                                      {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}},
                                                      {20, 20, 1040, 1880}},
                                           LayoutCase{"stretched across the top as a bar",
                                                      {{0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 200}},
                                                      {0, 0, 1080, 200}},
                                           LayoutCase{"stretched down the right half, moved left",
                                                      {{.5f, 0}, {1, 1}, {.5f, .5f}, {-100, 0}, {0, 0}},
                                                      {440, 0, 540, 1920}}),
                         testing::CaseName());

using NestedLayout = testing::UiTest;

TEST_F(NestedLayout, ChildrenLayOutInsideTheirParentsRect) {
    SceneObject& canvas = makeCanvas("Canvas");
    SceneObject& panel = makePanel(canvas, "Panel", {100, 200, 400, 600});

    auto& filler = engine.scene().create("Filler", &panel).addComponent<RectTransform>();
    filler.stretch();
    // With stretched anchors sizeDelta is added to the parent's size: 400 - 20 = 380 and 600 - 20
    // = 580. The centred pivot splits the difference, 10 px on each side.
    filler.sizeDelta = {-20, -20};
    EXPECT_EQ(filler.worldRect(), (Rect{110, 210, 380, 580}));

    // A plain object takes its parent's rect, and its own children lay out in it.
    SceneObject& group = engine.scene().create("Group", &panel);
    EXPECT_EQ(RectTransform::rectOf(group), (Rect{100, 200, 400, 600}));
    auto& badge = engine.scene().create("Badge", &group).addComponent<RectTransform>();
    // Anchor and pivot both sit at the top right, so the badge's corner meets the parent's at
    // (500, 200) and its left edge is 500 - 50 = 450.
    badge.setAnchor({1, 0});
    badge.pivot = {1, 0};
    badge.sizeDelta = {50, 50};
    EXPECT_EQ(badge.worldRect(), (Rect{450, 200, 50, 50}));

    // Moving the parent moves everything inside.
    panel.getComponent<RectTransform>()->anchoredPosition = {0, 0};
    // Nothing is set on filler or badge after the move, so a rect cached from the earlier reads
    // would fail here.
    EXPECT_EQ(filler.worldRect(), (Rect{10, 10, 380, 580}));
    EXPECT_EQ(badge.worldRect(), (Rect{350, 0, 50, 50}));

    // The canvas is the whole reference resolution whatever its own RectTransform says.
    place(canvas, {300, 300, 10, 10});
    EXPECT_EQ(RectTransform::rectOf(canvas), (Rect{0, 0, 1080, 1920}));
    // The badge hangs two levels below the canvas and must not shift with the canvas's own
    // RectTransform either.
    EXPECT_EQ(badge.worldRect(), (Rect{350, 0, 50, 50}));
}

TEST_F(NestedLayout, ScaleActsAboutThePivotAndCarriesToChildren) {
    SceneObject& canvas = makeCanvas("Canvas");
    SceneObject& panel = engine.scene().create("Panel", &canvas);
    auto& rect = panel.addComponent<RectTransform>();
    rect.sizeDelta = {200, 100};  // centred on the canvas: (440, 910)
    panel.transform().setLocalScale({2, 2, 1});
    // The centre (540, 960) stays fixed while the size doubles from 200 x 100 to 400 x 200, so the
    // corner moves to (340, 860).
    EXPECT_EQ(rect.worldRect(), (Rect{340, 860, 400, 200}));

    SceneObject& icon = makePanel(panel, "Icon", {10, 10, 20, 20});
    // The parent's scale applies to the child's offset as well as its size: 340 + 2 * 10 = 360,
    // 860 + 2 * 10 = 880, and 20 px becomes 40.
    EXPECT_EQ(icon.getComponent<RectTransform>()->worldRect(), (Rect{360, 880, 40, 40}));
}

}  // namespace
}  // namespace engine
