/*
 * Instantiates camera rigs from JSON templates and checks what the loader puts into each
 * component's fields. The first test gives every field a usable value and compares numbers,
 * vectors, colours, sprites and object references with the objects that instantiation made. The
 * second gives unusable values and expects the object to be built anyway, with log messages that
 * identify the template and the field.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "camera_rig.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "scenes/camera_components.hpp"

namespace ad::test {
namespace {

class CameraTemplates : public HeadlessTest {
  protected:
    // The base constructor has already built the engine, so the component types can be registered
    // here. This has to happen before a test instantiates a template that uses them.
    CameraTemplates() : HeadlessTest(cameraAssets()) { registerGameCameraComponents(engine.components()); }
};

TEST_F(CameraTemplates, FieldsReachTheCameraComponents) {
    // References are written as paths from the object that holds the component: "." is that object
    // itself and "Target" is its child. The field's type decides what is taken there, so "."
    // yields the Camera for mainCamera and the Animator for _animCam.
    Template rig{"Prefabs/GameCamera", nlohmann::json::parse(R"({
      "name": "Main Camera",
      "components": [
        {"type": "Camera", "size": 4.32, "main": true},
        {"type": "Animator", "controller": "Animations/Camera"},
        {"type": "FollowCamera", "offset": [0, 0.2, 0], "smoothing": 14, "target": "Target"},
        {"type": "RotationCamera", "mainCamera": ".", "_animCam": ".", "state": 2},
        {"type": "ChangeColorCamera", "panelColorOver": "Panel", "Zoom2": 5.5, "duration": 1.5,
         "color": [[1, 0, 0], [0, 1, 0, 0.5]], "daGiac": ["Polygon0", "Polygon6"], "BG": ["BG", "BGSnail"],
         "scaleObj": "Target", "scaleSnail": "Target"}],
      "children": [{"name": "Target"}, {"name": "Panel"}, {"name": "BG"}, {"name": "BGSnail"}]})")};
    SceneObject* root = engine.instantiate(&rig, {});
    // Stops the test here on null, because the lines below dereference root.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(log().count(LogLevel::Error), 0u) << (log().lines().empty() ? "" : log().lines().front().text);

    const auto& follow = *root->getComponent<FollowCamera>();
    EXPECT_EQ(follow.offset, (Vec3{0, 0.2f, 0}));
    EXPECT_FLOAT_EQ(follow.smoothing, 14);
    EXPECT_EQ(follow.target.get(), root->child("Target"));

    const auto& rotation = *root->getComponent<RotationCamera>();
    EXPECT_EQ(rotation.mainCamera.get(), root->getComponent<Camera>());
    EXPECT_EQ(rotation._animCam.get(), root->getComponent<Animator>());
    EXPECT_EQ(rotation.state, 2);

    const auto& colors = *root->getComponent<ChangeColorCamera>();
    EXPECT_EQ(colors.panelColorOver.get(), root->child("Panel"));
    EXPECT_FLOAT_EQ(colors.Zoom2, 5.5f);
    EXPECT_FLOAT_EQ(colors.duration, 1.5f);
    ASSERT_EQ(colors.color.size(), 2u);
    EXPECT_EQ(colors.color[1], (Color{0, 1, 0, 0.5f}));
    ASSERT_EQ(colors.daGiac.size(), 2u);
    EXPECT_EQ(colors.daGiac[1], sprites(engine).find("Polygon6"));
    ASSERT_EQ(colors.BG.size(), 2u);
    EXPECT_EQ(colors.BG[1].get(), root->child("BGSnail"));
}

TEST_F(CameraTemplates, BadFieldsAreLoggedWithWhereTheyCameFrom) {
    Template rig{"Prefabs/BrokenCamera", nlohmann::json::parse(R"({
      "name": "Cam",
      "components": [
        {"type": "RotationCamera", "mainCamera": "Nothing", "_animCam": "."},
        {"type": "ChangeColorCamera", "color": [[1, 0], [0, 0, 1]], "daGiac": ["NoSuchPolygon"], "BG": ["Missing"]}]
      })")};
    SceneObject* root = engine.instantiate(&rig, {});
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(log().contains("Prefabs/BrokenCamera"));
    EXPECT_TRUE(log().contains("no object at 'Nothing'"));
    EXPECT_TRUE(log().contains("has no Animator"));
    EXPECT_TRUE(log().contains("'color' entry 0"));
    EXPECT_TRUE(log().contains("sprite 'NoSuchPolygon' not found"));
    EXPECT_TRUE(log().contains("field 'BG': no object at 'Missing'"));
    const auto& colors = *root->getComponent<ChangeColorCamera>();
    EXPECT_EQ(colors.color.size(), 2u);  // a bad entry keeps its place, so later indices stay right
}

}  // namespace
}  // namespace ad::test
