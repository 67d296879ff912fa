/*
 * Checks how rotations read back as degrees, how object transforms convert between local and world
 * values, and what bounds the random ranges keep. The transform tests build objects in a headless
 * engine's scene; the others need no engine. Angles are compared exactly, while positions are
 * allowed a small rounding error.
 */
#include "engine/random.hpp"
#include "engine/scene_object.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

using test::HeadlessTest;

TEST(EulerZ, ReadsBackExactQuarterTurnsInRange) {
    struct Case {
        float set;
        float read;
    };
    // Whole turns are taken off, so the reading lies from 0 up to but not including 360: -90 reads
    // 270, 450 reads 90 and 360 reads 0.
    for (const Case c : {Case{0, 0},
                         {90, 90},
                         {180, 180},
                         {270, 270},
                         {-90, 270},
                         {450, 90},
                         {360, 0},
                         {-360, 0},
                         {45.5f, 45.5f}}) {
        EXPECT_EQ(Quat::fromEulerZ(c.set).eulerZ(), c.read) << "set " << c.set;
    }
    // Composed rotations stay exact too: +90 then +180 is 270.
    EXPECT_EQ((Quat::fromEulerZ(90) * Quat::fromEulerZ(180)).eulerZ(), 270.0f);
}

class TransformTest : public HeadlessTest {};

TEST_F(TransformTest, WorldValuesGoThroughTheParentChain) {
    SceneObject& parent = engine.scene().create("Parent");
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalRotation(Quat::fromEulerZ(90));
    parent.transform().setLocalScale({2, 2, 1});
    SceneObject& child = engine.scene().create("Child", &parent);
    child.transform().setLocalPosition({1, 0, 0});

    // Scale applies first, then rotation, then the parent's position: (1,0,0) becomes (2,0,0),
    // then (0,2,0), then (10,2,0).
    const Vec3 world = child.transform().position();
    EXPECT_NEAR(world.x, 10, 1e-5);
    EXPECT_NEAR(world.y, 2, 1e-5);
    EXPECT_EQ(child.transform().eulerZ(), 90.0f);

    // The setter runs the chain backwards: less the parent's position is (0,5,0), turned back
    // (5,0,0), halved (2.5,0,0).
    child.transform().setPosition({10, 5, 0});
    EXPECT_NEAR(child.transform().localPosition().x, 2.5f, 1e-5);

    child.setParent(nullptr);
    EXPECT_NEAR(child.transform().position().y, 5, 1e-5) << "re-parenting keeps the world position";
    EXPECT_EQ(child.transform().eulerZ(), 90.0f);
}

TEST_F(TransformTest, TranslateMovesInTheObjectsOwnFrame) {
    SceneObject& runner = engine.scene().create("Runner");
    runner.transform().setRotation(Quat::fromEulerZ(90));  // facing left: its x axis points up
    runner.transform().translate({1, 0, 0});
    EXPECT_NEAR(runner.transform().position().x, 0, 1e-5);
    EXPECT_NEAR(runner.transform().position().y, 1, 1e-5);
    // Ignores the object's rotation, so x grows by 1 where translate moved y.
    runner.transform().translateWorld({1, 0, 0});
    EXPECT_NEAR(runner.transform().position().x, 1, 1e-5);
}

TEST(RandomRanges, IntegerRangeExcludesTheTopAndFloatRangeStaysInside) {
    Random random(7);
    bool seen[5] = {};
    for (int i = 0; i < 2000; ++i) {
        const int v = random.range(1, 5);
        // These assertions end the test before a bad value could index outside seen, whose slot 0
        // stays unused.
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 5);
        seen[v] = true;
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3] && seen[4]);
    // An empty range gives its lower bound.
    EXPECT_EQ(random.range(3, 3), 3);
    for (int i = 0; i < 2000; ++i) {
        const float f = random.range(0.5f, 1.5f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 1.5f);
    }
    Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000)) << "a seed replays exactly";
}

}  // namespace
}  // namespace engine
