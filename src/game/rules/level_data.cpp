/*
 * Converts level texts between JSON and LevelData through the to_json and from_json overloads that
 * nlohmann::json looks up by type. Two further functions work on the parsed JSON before that
 * conversion: one refuses an overlong spawn list, the other takes out entries with unusable
 * positions. The removal has to come before the conversion, since from_json throws on such a
 * position and the whole level would be lost. Both use refusedCoordinate, so they agree on which
 * numbers are out of range.
 */
#include "game/rules/level_data.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/content_limits.hpp"
#include "engine/json_text.hpp"
#include "engine/scene_object.hpp"

namespace engine {

std::string GameEnum::prefabName(PrefabEnum value) {
    const int v = static_cast<int>(value);
    if (v >= 0 && v < kPrefabCount) return "Level" + std::to_string(v + 1);
    return std::to_string(v);
}

std::optional<PrefabEnum> GameEnum::prefabFromName(std::string_view name) {
    constexpr std::string_view prefix = "Level";
    if (!name.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    // Refusing a leading zero leaves each template a single spelling: "Level5" gives the value 4,
    // while "Level05" gives nothing.
    if (digits.empty() || digits.front() == '0') return std::nullopt;
    int k = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
    // The end check refuses trailing characters such as "Level5a", `ec` catches numbers too big
    // for an int, and the bounds refuse "Level-1" and "Level146".
    if (ec != std::errc() || end != digits.data() + digits.size() || k < 1 || k > kPrefabCount) {
        return std::nullopt;
    }
    return level(k);
}

SpawnType::SpawnType(PrefabEnum prefab, Vec3 position)
    : PrefabType(prefab), PosX(position.x), PosY(position.y), PosZ(position.z) {}

void LevelData::AddNewPrefab(const SceneObject& newObj, PrefabEnum prefab) {
    ObjectsToSpawn.emplace_back(prefab, newObj.transform().position());
}

void to_json(nlohmann::json& json, const PrefabEnum& value) {
    const int v = static_cast<int>(value);
    if (v >= 0 && v < GameEnum::kPrefabCount) {
        json = GameEnum::prefabName(value);
    } else {
        // Written as a number, not as prefabName's string, so that it can be read back: from_json
        // accepts the integer 200 but would refuse "200" as a name.
        json = v;
    }
}

void from_json(const nlohmann::json& json, PrefabEnum& value) {
    if (json.is_number_integer()) {
        // The integer is the enum value, not the level number, so 4 means Level5. It is not
        // checked against kPrefabCount, so the result may stand for no template.
        value = static_cast<PrefabEnum>(json.get<int>());
        return;
    }
    const auto name = json.get<std::string>();  // a type error for anything but a string
    const auto member = GameEnum::prefabFromName(name);
    if (!member) {
        throw nlohmann::json::other_error::create(501, "'" + name + "' is not a level template name", &json);
    }
    value = *member;
}

void to_json(nlohmann::json& json, const SpawnType& spawn) {
    json = {
        {"PrefabType", spawn.PrefabType}, {"PosX", spawn.PosX}, {"PosY", spawn.PosY}, {"PosZ", spawn.PosZ}};
}

namespace {

constexpr const char* kPositionFields[] = {"PosX", "PosY", "PosZ"};

// Why the position field `key` of a spawn entry cannot be placed, or nothing (also when it is absent).
std::optional<std::string> refusedCoordinate(const nlohmann::json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) return std::nullopt;
    return refuseQuantity(it->get<double>(), Quantity::Position);
}

float coordinate(const nlohmann::json& entry, const char* key) {
    // The check runs on the double, before the narrowing to float below. A missing field passes
    // and reads as 0; a field that is present but not a number makes value() throw a type error.
    if (auto why = refusedCoordinate(entry, key))
        throw nlohmann::json::out_of_range::create(406, "field '" + std::string(key) + "': " + *why, &entry);
    return static_cast<float>(entry.value(key, 0.0));
}

}  // namespace

void from_json(const nlohmann::json& json, SpawnType& spawn) {
    const SpawnType initial;
    // A missing PrefabType falls back to value 0, which is Level1, but an unknown name throws. An
    // entry that is not an object throws here as well.
    spawn.PrefabType = json.value("PrefabType", initial.PrefabType);
    spawn.PosX = coordinate(json, "PosX");
    spawn.PosY = coordinate(json, "PosY");
    spawn.PosZ = coordinate(json, "PosZ");
}

std::optional<std::string> refusedLevelText(const nlohmann::json& levelText) {
    // Only the length is judged: 64 entries pass and 65 are refused. Text of another shape is left
    // for from_json to accept or reject.
    if (!levelText.is_object()) return std::nullopt;
    const auto list = levelText.find("ObjectsToSpawn");
    if (list == levelText.end() || !list->is_array() || list->size() <= kMaxSpawnsPerLevel)
        return std::nullopt;
    return "\"ObjectsToSpawn\" lists " + std::to_string(list->size()) + " entries, more than the " +
           std::to_string(kMaxSpawnsPerLevel) + " a level may hold";
}

std::vector<std::string> removeUnplaceableSpawns(nlohmann::json& levelText) {
    std::vector<std::string> removed;
    if (!levelText.is_object()) return removed;
    auto list = levelText.find("ObjectsToSpawn");
    if (list == levelText.end() || !list->is_array()) return removed;
    // Kept entries move to a new array instead of being erased in place, so `i` stays the position
    // in the original text: if entry 1 of three is removed, the next one is still reported as
    // entry 2.
    nlohmann::json kept = nlohmann::json::array();
    for (size_t i = 0; i < list->size(); ++i) {
        nlohmann::json& entry = (*list)[i];
        std::optional<std::string> why;
        for (const char* key : kPositionFields) {
            // Entries that are not objects have no fields to judge, so they are kept and from_json
            // throws on them later.
            if (!entry.is_object()) break;
            if (auto problem = refusedCoordinate(entry, key)) {
                why = "field '" + std::string(key) + "': " + *problem;
                break;
            }
        }
        if (!why) {
            kept.push_back(std::move(entry));
            continue;
        }
        // Only an object can have set `why`, so this lookup always runs on an object.
        const auto prefab = entry.find("PrefabType");
        removed.push_back("entry " + std::to_string(i) +
                          (prefab != entry.end() ? " (" + jsonExcerpt(*prefab, 40) + ")" : std::string()) +
                          ": " + *why);
    }
    *list = std::move(kept);
    return removed;
}

void to_json(nlohmann::json& json, const LevelData& data) {
    json = {{"Name", data.Name}, {"ObjectsToSpawn", data.ObjectsToSpawn}};
}

void from_json(const nlohmann::json& json, LevelData& data) {
    const LevelData initial;
    data.Name = json.value("Name", initial.Name);
    // One bad entry makes the whole conversion throw, and by then data.Name has already been
    // replaced.
    data.ObjectsToSpawn = json.value("ObjectsToSpawn", initial.ObjectsToSpawn);
}

}  // namespace engine
