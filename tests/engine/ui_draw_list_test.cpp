// What the UI hands a back end to draw: widgets in order, their final colours with button tints applied.

#include <gtest/gtest.h>

#include "engine/ui/ui_draw_list.hpp"
#include "support/ui_test_support.hpp"

namespace engine::testing {
namespace {

class UiDrawListTest : public UiTest {};

TEST_F(UiDrawListTest, ButtonTintsReachTheirTargetImageWhereverItSits) {
    SceneObject& canvas = makeCanvas("Canvas");
    Button& own = makeButton(canvas, "Own", {0, 0, 100, 100});
    own.object().getComponent<Image>()->color = {1, 0.5f, 1, 1};
    own.interactable = false;
    Button& remote = makeButton(canvas, "Remote", {100, 0, 100, 100});
    SceneObject& face = makePanel(canvas, "Face", {200, 0, 100, 100});
    face.addComponent<Image>();
    remote.setTargetGraphic(&face);
    remote.normalColor = {0.5f, 0.5f, 0.5f, 1};
    SceneObject& label = makePanel(canvas, "Label", {300, 0, 100, 100});
    label.addComponent<Text>();
    frame();

    const std::vector<UiDraw> draws = uiDrawList(engine);
    ASSERT_EQ(draws.size(), 4u);
    const Color d = own.disabledColor;
    EXPECT_TRUE(draws[0].image);
    EXPECT_FLOAT_EQ(draws[0].color.g, 0.5f * d.g);
    EXPECT_FLOAT_EQ(draws[0].color.a, d.a);
    // The remote button's own image is not its target: untinted; the face takes its tint.
    EXPECT_FLOAT_EQ(draws[1].color.r, 1);
    EXPECT_FLOAT_EQ(draws[2].color.r, 0.5f);
    EXPECT_FALSE(draws[3].image);
    EXPECT_NE(draws[3].text, nullptr);
    EXPECT_FLOAT_EQ(draws[3].rect.x, 300);
}

}  // namespace
}  // namespace engine::testing
