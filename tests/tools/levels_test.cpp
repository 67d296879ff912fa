// The committed campaign: every level text parses and names templates that exist, and every level meets the
// layout the game's contact and spawn rules rely on, end to end in world space.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "game/rules/level_data.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The asset folder is fixed when the test is compiled, so the tests read the same files whatever
// directory they are started from.
const fs::path kResources = fs::path(ARROWDASH_ASSETS_DIR) / "resources";

// A missing or malformed file does not throw here: with exceptions turned off, the parser returns
// a discarded value, and callers have to test is_discarded() before using it.
json readJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

// An absent key and a value that is not an array both read as an empty list, so loops over
// optional parts need no check. The reference may point into `node`, which must outlive it.
const json& listOf(const json& node, const char* key) {
    static const json empty = json::array();
    const auto it = node.find(key);
    return it != node.end() && it->is_array() ? *it : empty;
}

// Looks at direct children and returns the first match, or null when there is none. The pointer
// refers into `node`.
const json* childNamed(const json& node, const std::string& name) {
    for (const json& child : listOf(node, "children")) {
        if (child.value("name", "") == name) return &child;
    }
    return nullptr;
}

// The first component of the given type on this node itself, or null; children are not searched.
const json* component(const json& node, const std::string& type) {
    for (const json& c : listOf(node, "components")) {
        if (c.value("type", "") == type) return &c;
    }
    return nullptr;
}

/// Objects two levels below the root (the root's children's children), with the tag or name asked for.
std::vector<const json*> grandchildren(const json& root, const std::string& key, const std::string& value) {
    // Pointers into `root`, in file order. They stay good here because the tests pass roots held
    // by the static campaign.
    std::vector<const json*> found;
    for (const json& group : listOf(root, "children")) {
        for (const json& piece : listOf(group, "children")) {
            if (piece.value(key, "") == value) found.push_back(&piece);
        }
    }
    return found;
}

// Both maps are keyed by the level number, counted from 1. A file that cannot be parsed leaves a
// gap in the map, which the size checks of the first test turn into a failure.
struct Campaign {
    std::map<int, LevelData> texts;
    std::map<int, json> roots;
};

// Loaded on the first call and then shared by the tests as constant data, so the files are read
// once per process.
const Campaign& campaign() {
    static const Campaign loaded = [] {
        Campaign c;
        for (int n = 1; n <= 144; ++n) {
            const json text =
                readJson(kResources / "Levels" / "Level1" / ("Level" + std::to_string(n) + ".json"));
            if (text.is_discarded()) continue;
            c.texts[n] = text.get<LevelData>();
        }
        // One template more than there are level texts: 145 is the ending that level 144 brings
        // in, and it has no text of its own.
        for (int n = 1; n <= 145; ++n) {
            const json root = readJson(kResources / "Prefabs" / ("Level" + std::to_string(n) + ".json"));
            if (!root.is_discarded()) c.roots[n] = root;
        }
        return c;
    }();
    return loaded;
}

// A node without a position sits at the origin, and a position of two numbers gets z = 0.
Vec3 positionOf(const json& node) {
    const json p = node.value("position", json::array({0, 0, 0}));
    return {p[0].get<float>(), p[1].get<float>(), p.size() > 2 ? p[2].get<float>() : 0.0f};
}

TEST(Campaign, EveryTextParsesAndNamesTemplatesThatExist) {
    const Campaign& c = campaign();
    // These two counts stop the test early, before the at() calls below could throw on a level
    // that was not loaded.
    ASSERT_EQ(c.texts.size(), 144u);
    ASSERT_EQ(c.roots.size(), 145u);
    for (const auto& [n, text] : c.texts) {
        ASSERT_FALSE(text.ObjectsToSpawn.empty()) << n;
        EXPECT_EQ(GameEnum::prefabName(text.ObjectsToSpawn.front().PrefabType), "Level" + std::to_string(n));
        for (const SpawnType& spawn : text.ObjectsToSpawn) {
            // The enum counts from 0 and the templates from 1, so value 0 stands for Level1 and
            // value 143 for Level144.
            const int k = static_cast<int>(spawn.PrefabType) + 1;
            EXPECT_TRUE(c.roots.count(k)) << "level " << n << " names Level" << k;
        }
    }
    // The last level brings the end of the game in after its finish.
    ASSERT_EQ(c.texts.at(144).ObjectsToSpawn.size(), 2u);
    EXPECT_EQ(GameEnum::prefabName(c.texts.at(144).ObjectsToSpawn[1].PrefabType), "Level145");
    EXPECT_EQ(grandchildren(c.roots.at(145), "tag", "Stop").size(), 1u);
}

TEST(Campaign, EveryLevelHasTheLayoutTheGameReliesOn) {
    for (const auto& [n, root] : campaign().roots) {
        // The ending has a layout of its own, so the rules for playable levels are not applied to
        // it.
        if (n == 145) continue;
        SCOPED_TRACE("Level" + std::to_string(n));
        EXPECT_EQ(root.value("name", ""), "Level" + std::to_string(n));
        EXPECT_EQ(root.value("tag", ""), "Level");
        const auto starts = grandchildren(root, "tag", "LevelUp");
        // An assertion rather than an expectation, because the next line reads the first element.
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_TRUE(component(*starts[0], "BoxCollider") != nullptr);
        EXPECT_EQ(grandchildren(root, "name", "VeDich").size(), 1u);
        const json* diamonds = childNamed(root, "Diamond");
        ASSERT_NE(diamonds, nullptr);
        EXPECT_FALSE(listOf(*diamonds, "children").empty());
        for (const json& d : listOf(*diamonds, "children")) EXPECT_EQ(d.value("name", ""), "Diamond");

        // The trigger of the next level, in this level's first steps.
        int next = 0;
        for (const json& group : listOf(root, "children")) {
            for (const json& piece : listOf(group, "children")) {
                if (const json* trigger = component(piece, "LevelString")) next = trigger->value("number", 0);
            }
        }
        // Level 7 must carry a trigger with number 8. Level 144 must give 0, the value left when
        // no trigger is found.
        EXPECT_EQ(next, n < 144 ? n + 1 : 0);

        for (const json& group : listOf(root, "children")) {
            for (const json& piece : listOf(group, "children")) {
                const std::string layer = piece.value("layer", "Default");
                if (layer == "Number") {
                    const int angle = piece.value("rotation", 0);
                    EXPECT_TRUE(angle == 0 || angle == 90 || angle == 270) << angle;
                    const std::string tag = piece.value("tag", "");
                    // Rotation counts counter-clockwise, so 90 degrees points left and 270 right.
                    // A half turn, pointing back down, is already refused by the check above.
                    EXPECT_EQ(tag, angle == 0 ? "Up" : angle == 90 ? "Left" : "Right");
                }
                if (layer == "Jump") {
                    EXPECT_EQ(piece.value("tag", ""), "Jump");
                }
                if (piece.value("name", "") == "Dead") {
                    const json* box = component(piece, "BoxCollider");
                    ASSERT_NE(box, nullptr);
                    // A collider that does not mention "trigger" counts as solid.
                    EXPECT_FALSE(box->value("trigger", false)) << "hazards are solid, so a jump clears them";
                }
            }
        }
    }
}

TEST(Campaign, LevelsFollowEachOtherFromFinishToStart) {
    const Campaign& c = campaign();
    // Stops at 143 because each step compares a level with the one after it.
    for (int n = 1; n < 144; ++n) {
        SCOPED_TRACE(n);
        const Vec3 origin = c.texts.at(n).ObjectsToSpawn.front().GetVector3();
        const Vec3 next = c.texts.at(n + 1).ObjectsToSpawn.front().GetVector3();
        const Vec3 finish = positionOf(*grandchildren(c.roots.at(n), "name", "VeDich").front());
        EXPECT_EQ(next.x, origin.x + finish.x);
        // Positions inside a template are relative to its origin, so they are added to it. With an
        // origin at y = 100 and a finish at y = 40, the next level has to start at exactly 143;
        // there is no tolerance.
        EXPECT_EQ(next.y, origin.y + finish.y + 3);
        // Below 65536 a float still resolves steps of 1/256 of a unit, so positions this far up
        // the campaign keep their precision.
        EXPECT_LT(std::abs(next.y), 60000.0f);
    }
}

TEST(Campaign, EveryColourTileAndCameraModeIsPlayed) {
    std::map<std::string, std::vector<int>> levelsByTile;
    const std::set<std::string> colours = {"Green",    "Orange", "Pink", "Violet",
                                           "BlueBlur", "CamSam", "Blue", "PinkBlur"};
    for (const auto& [n, root] : campaign().roots) {
        for (const json& piece : listOf(*childNamed(root, "Pieces"), "children")) {
            const std::string tag = piece.value("tag", "");
            // A level is added once per matching tile and may appear several times in a list; the
            // checks below ask just whether the list is empty.
            if (colours.count(tag)) levelsByTile[tag].push_back(n);
        }
    }
    // Indexing the map creates an empty list for a colour that was not met, so a missing colour
    // fails the check under its own name.
    for (const std::string& tag : colours) EXPECT_FALSE(levelsByTile[tag].empty()) << tag;
    // Camera modes: 3 zoom (Green), 2 counter-clockwise (Orange, BlueBlur, Blue), 1 clockwise (the others).
    EXPECT_FALSE(levelsByTile["Green"].empty());
    EXPECT_FALSE(levelsByTile["Orange"].empty());
    EXPECT_FALSE(levelsByTile["CamSam"].empty());
}

}  // namespace
}  // namespace engine
