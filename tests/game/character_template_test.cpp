// The shipped character templates and their animation controller, and a template with broken fields.

#include <string>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation.hpp"
#include "engine/layers.hpp"
#include "engine/physics.hpp"
#include "game/flow/player_controller.hpp"
#include "scenes/scenes.hpp"
#include "support/headless.hpp"

namespace engine::test {
namespace {

// Runs on the shipped asset directory, not on the headless default, and registers the game before
// a template is loaded. The tests below that use HeadlessTest directly have to call registerGame
// themselves.
class ShippedCharacterTest : public HeadlessTest {
  protected:
    ShippedCharacterTest() : HeadlessTest(ARROWDASH_ASSETS_DIR) { registerGame(engine); }
};

TEST_F(ShippedCharacterTest, EveryCharacterTemplateBuildsARunningCharacter) {
    // The level generator cuts every tile's collider to the look-ahead of character 0: all must share it,
    // the snail too, or a tile would turn green where a tap is not safe.
    float sharedStart = 0;
    float sharedEnd = 0;
    // Twenty-one templates: "0" to "19", then "OcSen" at k = 20. Character 0 has to come first,
    // because its look-ahead is the reference for the rest.
    for (int k = 0; k <= 20; ++k) {
        const std::string name = k < 20 ? std::to_string(k) : "OcSen";
        SCOPED_TRACE(name);
        const Template* source = engine.resources().loadTemplate("Prefabs/Character/" + name);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->name(), name);
        SceneObject* root = engine.instantiate(source, {});
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->tag(), "Player");
        auto* player = root->getComponent<PlayerController>();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->LayerMask, Layers::mask({"Number", "Jump", "Ground"}));
        // Fatal on purpose: the lines below dereference all three.
        ASSERT_TRUE(player->startTransform && player->startTransform1 && player->endCast);
        // The look-ahead starts outside the character's box and is shorter than the narrowest tap window
        // (about half a unit); the diamond line reaches further.
        const float start = player->startTransform->transform().localPosition().y;
        // Local positions, so both distances are measured from the character's own origin,
        // wherever it was spawned.
        const float end = player->endCast->transform().localPosition().y;
        EXPECT_GT(start, 0.25f);
        EXPECT_GT(end, start);
        EXPECT_LE(end - start, 0.3f);
        if (k == 0) {
            sharedStart = start;
            sharedEnd = end;
        }
        // Exact comparison is intended: a template that differs from character 0 even slightly
        // fails here.
        EXPECT_EQ(start, sharedStart);
        EXPECT_EQ(end, sharedEnd);
        EXPECT_GT(player->startTransform1->transform().localPosition().y, end);
        auto* box = root->getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger());
        EXPECT_NE(root->getComponent<Rigidbody>(), nullptr);
        auto* anim = root->getComponent<Animator>();
        ASSERT_NE(anim, nullptr);
        ASSERT_NE(anim->controller(), nullptr);
        const AnimLayer& layer = anim->controller()->layers().at(0);
        // A state index of 0 is valid, so only a negative result means that the controller lacks
        // the state.
        EXPECT_GE(layer.findState(player->animStateStr), 0);
        EXPECT_GE(layer.findState(player->_animState2), 0);
        // Destruction is carried out by the running frame, so one frame has to pass before the
        // next character is spawned.
        engine.scene().destroy(root);
        frames(1);
    }
}

// Fires each trigger from the run, checks the state it leads to, then waits for the state's length
// and expects the run again. The next round depends on that return.
TEST_F(ShippedCharacterTest, FourJumpStatesWithALengthReturnToTheRun) {
    SceneObject* root = engine.instantiate(engine.resources().loadTemplate("Prefabs/Character/0"), {});
    ASSERT_NE(root, nullptr);
    auto* anim = root->getComponent<Animator>();
    ASSERT_NE(anim->controller(), nullptr);
    const AnimatorController& c = *anim->controller();
    EXPECT_GE(c.findParameter("Change"), 0);
    const char* triggers[] = {"Fly", "Fly2", "Fly3", "Fly4"};
    float firstLength = 0;
    for (int v = 1; v <= 4; ++v) {
        SCOPED_TRACE(v);
        ASSERT_GE(c.findParameter(triggers[v - 1]), 0);
        frames(1);
        anim->setTrigger(triggers[v - 1]);
        frames(1);
        // The tags count from 1 while the first trigger carries no number: "Fly" leads to the tag
        // "Fly1", "Fly2" to "Fly2".
        EXPECT_EQ(anim->currentStateTag(), "Fly" + std::to_string(v));
        const AnimState& state = c.layers()[0].states[c.layers()[0].findState(anim->currentStateName())];
        // Every variant flies as far: the levels' gaps are laid out for one jump distance.
        if (v == 1) firstLength = state.length;
        EXPECT_GT(state.length, 0.5f);
        EXPECT_EQ(state.length, firstLength);
        // Seconds to frames at 60 per second. The cast drops the fraction, so two more frames
        // cover it and the change of state: a length of 0.66 gives 39 + 2 = 41 frames.
        frames(static_cast<int>(state.length * 60) + 2);
        EXPECT_EQ(anim->currentStateName(), "Run");
    }
}

// Broken fields are logged one by one and the object is still built, in contrast to the
// out-of-range speed in the next test.
TEST_F(HeadlessTest, ABrokenCharacterTemplateIsReportedAndStillRuns) {
    registerGame(engine);
    SceneObject* root = engine.instantiate(engine.resources().loadTemplate("Prefabs/BrokenCharacter"), {});
    ASSERT_NE(root, nullptr);
    auto* player = root->getComponent<PlayerController>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(log().contains("Prefabs/BrokenCharacter"));
    EXPECT_TRUE(log().contains("NoSuchSprite"));
    EXPECT_TRUE(log().contains("NoSuchSound"));
    EXPECT_TRUE(log().contains("should name four sounds"));
    EXPECT_FLOAT_EQ(player->SpeedUp, 2.9f);
    // The missing look-ahead is looked for only after some frames have run, unlike the field
    // errors above, which are in the log right after instantiation.
    frames(5);
    EXPECT_TRUE(log().contains("'startTransform' or 'endCast' is not set"));
    EXPECT_NEAR(player->_rb->velocity().y, 2.9f, 1e-5) << "runs without its look-ahead";
}

TEST_F(HeadlessTest, ACharacterFasterThanPhysicsIsLeftOutAndTheGameRuns) {
    registerGame(engine);
    // Built in code, so no asset file is needed. 2e86 is a valid JSON number but far beyond what a
    // float can hold (about 3.4e38), so it has to be rejected before it reaches the speed field.
    const Template fast{"Prefabs/Character/Fast", nlohmann::json::parse(R"({"name": "Fast", "tag": "Player",
        "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "trigger": true},
                       {"type": "PlayerController", "speedUp": 2e86}]})")};
    EXPECT_EQ(engine.instantiate(&fast, {}), nullptr);
    // The message counts components from 0: Rigidbody is 0, BoxCollider 1 and PlayerController 2.
    EXPECT_TRUE(
        log().contains("Prefabs/Character/Fast: Fast component 2 (PlayerController): field 'speedUp': 2e+86 "
                       "is outside ±100; "
                       "the object is left out"));
    // One bad component rejects the whole object, so nothing half-built may stay behind under the
    // player's tag.
    EXPECT_EQ(engine.scene().findWithTag("Player"), nullptr);
    frames(5);
}

}  // namespace
}  // namespace engine::test
