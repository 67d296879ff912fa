// Saved progress at the ends of the int range (a hand-edited or damaged file) neither overflows nor makes
// nonsense keys: the game starts, plays level 1 to its finish and books it within the meaningful range.

#include <climits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "autoplay/autoplay.hpp"
#include "engine/ui/button.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"
#include "support/player_test_support.hpp"

namespace engine::test {
namespace {

// Damaged numbers go into the settings before the game starts, a level is finished, and the
// settings are read back. The parameterised test takes the whole path through map, level 1 and
// autoplay, with one damaged key per row. The second fixture builds a bare level with a finish
// tile and a spawned player, so that several keys can be damaged at once without going through the
// map.
constexpr int kLevelOneDiamonds = 15;

struct Extreme {
    const char* key;
    int stored;
    int diamondsAfter;  // "DiamondTotal" once level 1 is finished with all its diamonds
};

void PrintTo(const Extreme& c, std::ostream* out) {
    *out << c.key << "=" << c.stored;
}

class ProgressRangeTest : public GameTest, public ::testing::WithParamInterface<Extreme> {};

TEST_P(ProgressRangeTest, AFinishFromTheExtremesBooksWithinRange) {
    const Extreme& c = GetParam();
    SettingsStore& settings = engine.settings();
    // Marks the help card as seen: on a first entry it would hold the game, and autoplay needs a
    // running level.
    settings.setInt(progress::kHelpPanel, 1);
    settings.setInt(c.key, c.stored);
    startGame();
    pressLevel(1);
    run(0.3f);
    autoplay(engine).setEnabled(true);
    // The saved key of level 1 is the sign of a finish, so the loop ends once it appears. After
    // 3600 frames it gives up, and the assertion below fails instead of the test hanging.
    for (int i = 0; i < 60 * 60 && !settings.hasKey(progress::itemsLevel(1)); ++i) frames(1);
    ASSERT_EQ(settings.getString(progress::itemsLevel(1)), "True") << "level 1 was not finished";

    EXPECT_EQ(settings.getInt(progress::kDiamondTotal), c.diamondsAfter);
    EXPECT_GE(settings.getInt(progress::itemsCountLevel(1)), kLevelOneDiamonds);
    EXPECT_EQ(settings.getInt(progress::kValuePlayLevel), 1);
    const int maxLevel = settings.getInt(progress::kValueMaxLevel);
    EXPECT_TRUE(maxLevel >= 1 && maxLevel <= progress::kLevelCount) << maxLevel;
    // Every numbered key names a level of the campaign.
    const nlohmann::json prefs = settings.toJson();
    for (const auto& [key, value] : prefs.items()) {
        // For "ItemsLevel1" the ten-letter prefix is cut off and "1" is checked. A key that merely
        // shares the prefix is skipped, as stoi throws on text without a number.
        for (const std::string prefix : {"ItemsLevel", "ItemsCountLevel"}) {
            if (!key.starts_with(prefix) || !progress::isNumbered(key, prefix)) continue;
            const int level = std::stoi(key.substr(prefix.size()));
            EXPECT_TRUE(level >= 1 && level <= progress::kLevelCount) << key;
        }
        // Runs for each key, so a negative level pasted into a name is caught even where the
        // number check skipped it.
        EXPECT_EQ(key.find('-'), std::string::npos) << key;
    }
    const std::optional<IntRange> range = progress::storedRange(c.key);
    if (range && (c.stored < range->min || c.stored > range->max)) {
        EXPECT_TRUE(logged("'" + std::string(c.key) + "' holds " + std::to_string(c.stored)))
            << "the out-of-range value is reported";
    }
}

// INT_MAX - 1 plus 15 would pass the top by 14, so the total is expected to stop at INT_MAX. A
// negative total counts as 0 and ends at 15. With INT_MAX already booked for level 1, the finish
// brings no new diamonds and the total stays 0.
INSTANTIATE_TEST_SUITE_P(Extremes, ProgressRangeTest,
                         ::testing::Values(Extreme{"ValuePlayLevel", INT_MAX, kLevelOneDiamonds},
                                           Extreme{"ValuePlayLevel", INT_MIN, kLevelOneDiamonds},
                                           Extreme{"ValueMaxLevel", INT_MIN, kLevelOneDiamonds},
                                           Extreme{"DiamondTotal", INT_MAX, INT_MAX},
                                           Extreme{"DiamondTotal", INT_MAX - 1, INT_MAX},
                                           Extreme{"DiamondTotal", INT_MIN, kLevelOneDiamonds},
                                           Extreme{"ItemsCountLevel1", INT_MAX, 0},
                                           Extreme{"ItemsCountLevel1", INT_MIN, kLevelOneDiamonds},
                                           Extreme{"Check", INT_MAX, kLevelOneDiamonds},
                                           Extreme{"RandomNumber", INT_MIN, kLevelOneDiamonds}),
                         [](const auto& info) {
                             std::string name =
                                 std::string(info.param.key) + (info.param.stored < 0 ? "Min" : "Max");
                             // Two rows would otherwise both be called "DiamondTotalMax", and
                             // googletest needs unique names within a suite.
                             if (info.param.stored == INT_MAX - 1) name += "Less1";
                             return name;
                         });

// The finish itself with the highest level at the ends of the range (from the map, level 1 of a high save
// sits on another page of the map than the one shown).
class FinishRangeTest : public PlayerTest {};

TEST_F(FinishRangeTest, TheHighestLevelAtTheEndsOfTheRangeBooksTheFinish) {
    struct Case {
        int maxLevel;
        int readAs;
    };
    // Finishing level 5 opens level 6, whatever the save held below it.
    for (const Case c : {Case{INT_MAX, progress::kLevelCount}, Case{INT_MIN, 6}}) {
        SCOPED_TRACE(c.maxLevel);
        SettingsStore& settings = engine.settings();
        // The second round must not find the level 5 keys of the first, which could satisfy the
        // checks below without a new finish.
        settings.deleteAll();
        settings.setInt(progress::kValuePlayLevel, 4);
        settings.setInt(progress::kValueMaxLevel, c.maxLevel);
        settings.setInt(progress::kDiamondTotal, INT_MAX - 2);
        // 6 - INT_MIN does not fit an int, so a gain computed from the raw count would overflow.
        settings.setInt(progress::itemsCountLevel(5), INT_MIN);
        SceneObject& root = engine.scene().create("Level5");
        SceneObject& finish =
            tile("VeDich", {0, 1}, "Default", "Untagged", 0, true, &engine.scene().create("Pieces", &root));
        PlayerController& player = spawn({-0.2f, 0});
        frames(1);
        // Set after the first frame, so that nothing the player counts while starting can replace
        // them.
        player.CountItemsEated = 6;
        player.CountItems = 6;
        ASSERT_GT(framesUntil([&] { return player.isMoveCenter; }, 30), 0) << "the finish was never touched";
        EXPECT_EQ(player._boxMoveMid.get(), finish.getComponent<Collider>());
        EXPECT_EQ(settings.getInt(progress::kValueMaxLevel), c.readAs);
        EXPECT_EQ(settings.getInt(progress::kValuePlayLevel), 5);
        EXPECT_EQ(settings.getString(progress::itemsLevel(5)), "True");
        EXPECT_EQ(settings.getInt(progress::itemsCountLevel(5)), 6);
        EXPECT_EQ(settings.getInt(progress::kDiamondTotal), INT_MAX) << "the total saturates";
        // Each round builds its own player and level, so this round's are removed, with a frame
        // run before the next begins.
        engine.scene().destroy(&player.object());
        engine.scene().destroy(&root);
        frames(1);
    }
}

}  // namespace
}  // namespace engine::test
