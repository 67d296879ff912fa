/*
 * Checks how level texts become scene objects: each scene test has the loader place a level by
 * name, then counts the objects and searches the log for the reason when something was left out. A
 * bad text or too long a list places nothing, a missing template stops the placing midway, and an
 * entry at an unusable position is skipped alone. The last test needs no scene and parses level
 * data straight from JSON.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/flow/level_loader.hpp"
#include "game/rules/level_data.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

class LevelLoaderTest : public GameTest {
  protected:
    void SetUp() override { startGame(); }
    LevelLoader& loader() { return *LevelLoader::_instance.get(); }
    // Compares whole names of root objects, so a copy named "Level7(Clone)" or one parented under
    // another object is not counted.
    int countNamed(const std::string& name) {
        int n = 0;
        for (SceneObject* root : engine.scene().roots()) n += root->name() == name ? 1 : 0;
        return n;
    }
};

TEST_F(LevelLoaderTest, PlacesEachEntryAtItsPositionNamedLikeItsTemplate) {
    loader().InitiateLevel("Twins");
    ASSERT_EQ(countNamed("Level7"), 2);
    std::vector<float> xs;
    for (SceneObject* root : engine.scene().roots()) {
        if (root->name() == "Level7") xs.push_back(root->transform().position().x);
    }
    EXPECT_EQ(xs, (std::vector<float>{0, 5}));
    EXPECT_EQ(countNamed("Level7(Clone)"), 0);

    // Loading again adds a second set; nothing is replaced.
    loader().InitiateLevel("Twins");
    EXPECT_EQ(countNamed("Level7"), 4);
}

TEST_F(LevelLoaderTest, LastMemberLoadsItsOwnTemplate) {
    loader().InitiateLevel("Last");
    EXPECT_EQ(countNamed("Level145"), 1);
}

TEST_F(LevelLoaderTest, MissingTemplateStopsThePlacingThere) {
    loader().InitiateLevel("BrokenThird");
    // The two entries ahead of the broken one stay in the scene; a failed load is not rolled back.
    EXPECT_EQ(countNamed("Level7"), 1);
    EXPECT_EQ(countNamed("Level12"), 1);
    EXPECT_EQ(countTagged("Level"), 2);
    EXPECT_TRUE(logged("Prefabs/200"));
}

TEST_F(LevelLoaderTest, BrokenTextsPlaceNothingAndSayWhy) {
    struct Case {
        const char* level;
        const char* logged;
    };
    for (const Case c :
         {Case{"NotJson", "is broken"}, Case{"NoSuchLevel", "no level text"},
          Case{"BadName", "'Tree' is not a level template name"}, Case{"../Level7", "refused"}}) {
        // Each case must find its own message, so lines from the case before are dropped.
        log().clear();
        loader().InitiateLevel(c.level);
        EXPECT_EQ(countTagged("Level"), 0) << c.level;
        EXPECT_TRUE(logged(c.logged)) << c.level;
    }
    EXPECT_FALSE(loader().levelToLoad().has_value());

    // An empty list is a valid level: it places nothing and, unlike the cases above, logs no
    // error.
    log().clear();
    loader().InitiateLevel("Empty");
    EXPECT_EQ(countTagged("Level"), 0);
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

TEST_F(LevelLoaderTest, EntriesPhysicsCannotPlaceAreLeftOutAndTheRestLoads) {
    loader().InitiateLevel("FarAway");
    EXPECT_EQ(countNamed("Level7"), 1) << "only the entry at a sane position is placed";
    EXPECT_EQ(countNamed("Level12"), 1);
    // 1e+300 overflows a float, but 3.4e+38 still fits in one and -2000000 is an ordinary number,
    // so the check has to be a bound and not just a test for infinity.
    for (const char* line :
         {"'Levels/Level1/FarAway': entry 0 (\"Level7\"): field 'PosX': 1e+300 is outside",
          "'Levels/Level1/FarAway': entry 1 (\"Level12\"): field 'PosY': 3.4e+38 is outside",
          "'Levels/Level1/FarAway': entry 2 (\"Level7\"): field 'PosZ': -2000000 is outside"}) {
        EXPECT_TRUE(logged(line)) << line;
    }
    EXPECT_TRUE(logged("the entry is left out"));
    frames(5);
}

TEST_F(LevelLoaderTest, ALevelListingMoreEntriesThanTheCapIsRefusedWhole) {
    loader().InitiateLevel("OverTheCap");
    EXPECT_EQ(countTagged("Level"), 0) << "not one entry of it is placed";
    EXPECT_TRUE(
        logged("'Levels/Level1/OverTheCap': \"ObjectsToSpawn\" lists 65 entries, more than the 64 a "
               "level may hold; the level is not loaded"));
    log().clear();
    // Exactly 64 entries still load, so the limit is inclusive.
    loader().InitiateLevel("AtTheCap");
    EXPECT_EQ(countNamed("Level7"), static_cast<int>(kMaxSpawnsPerLevel));
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

// A level's parsed template stays in memory while a copy of it is in the scene, and not after.
TEST_F(LevelLoaderTest, HoldsTheTemplatesOfTheLevelsInTheSceneOnly) {
    Resources& resources = engine.resources();
    const size_t before = resources.cachedTemplates();
    loader().InitiateLevel("Twins");
    loader().InitiateLevel("Level12");
    EXPECT_EQ(resources.cachedTemplates(), before + 2) << "the two copies of Level7 share one";
    std::shared_ptr<const Template> held = resources.shareTemplate("Prefabs/Level7");
    loader().InitiateLevel("Twins");
    EXPECT_EQ(resources.shareTemplate("Prefabs/Level7"), held) << "placed again, it is not parsed again";

    // The two Twins loads left four copies of Level7. All of them go, since one left in the scene
    // would keep the template in use.
    for (SceneObject* root : engine.scene().findAllWithTag("Level"))
        if (root->name() == "Level7") engine.scene().destroy(root);
    engine.frame(kFrame);
    loader().InitiateLevel("Last");
    // A use count of 1 means the cache has let go of its own shared pointer by the end of the next
    // load.
    EXPECT_EQ(held.use_count(), 1) << "only this test still holds Level7";
    held.reset();
    EXPECT_EQ(resources.cachedTemplates(), before + 2) << "Level12 and Level145 are in the scene";
}

TEST(LevelData, ReadsNamesOrNumbersAndWritesNames) {
    const auto data = nlohmann::json::parse(R"({"ObjectsToSpawn": [{"PrefabType": "Level5", "PosY": 2.5},
                                                                    {"PrefabType": 144, "PosX": -1}]})")
                          .get<LevelData>();
    EXPECT_EQ(data.Name, "");
    ASSERT_EQ(data.ObjectsToSpawn.size(), 2u);
    EXPECT_EQ(data.ObjectsToSpawn[0].PrefabType, GameEnum::level(5));
    EXPECT_EQ(data.ObjectsToSpawn[0].GetVector3(), (Vec3{0, 2.5f, 0}));
    // Numbers run one below the level in the name: 144 is Level145, so 145 is past the last name
    // and is written as a bare number.
    EXPECT_EQ(GameEnum::prefabName(data.ObjectsToSpawn[1].PrefabType), "Level145");
    EXPECT_EQ(GameEnum::prefabName(static_cast<PrefabEnum>(145)), "145");
    EXPECT_EQ(nlohmann::json(data)["ObjectsToSpawn"][0]["PrefabType"], "Level5");
    // Just below and just above the range 1 to 145, a leading zero, wrong case and trailing text:
    // a name has to match exactly.
    for (const char* bad : {"Level0", "Level146", "Level07", "level5", "Level5x"}) {
        EXPECT_FALSE(GameEnum::prefabFromName(bad)) << bad;
    }
}

}  // namespace
}  // namespace engine::test
