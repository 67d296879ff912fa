/*
 * Converts level data to and from JSON through the to_json and from_json overloads that
 * nlohmann::json finds by argument type. A level holds a list of spawns and each spawn a template,
 * so converting a LevelData runs through all three pairs of overloads. Templates are written by
 * name where they have one and as plain numbers otherwise, and both forms are read back.
 */
#include "levels/level_data.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/scene_object.hpp"

namespace ad {

// Names count from 1 and enum values from 0, so value 4 gives "Level5". A value outside the range
// gives its bare number.
std::string GameEnum::prefabName(PrefabEnum value) {
    const int v = static_cast<int>(value);
    if (v >= 0 && v < kPrefabCount) return "Level" + std::to_string(v + 1);
    return std::to_string(v);
}

// Accepts only the exact spelling prefabName produces for a value in range: "Level5" passes, while
// "Level05", "Level5x" and "Level" give nothing.
std::optional<PrefabEnum> GameEnum::prefabFromName(std::string_view name) {
    constexpr std::string_view prefix = "Level";
    if (!name.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.front() == '0') return std::nullopt;
    int k = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
    // The end test catches trailing characters, and ec catches numbers too large for int.
    if (ec != std::errc() || end != digits.data() + digits.size() || k < 1 || k > kPrefabCount) {
        return std::nullopt;
    }
    return level(k);
}

SpawnType::SpawnType(PrefabEnum prefab, Vec3 position)
    : PrefabType(prefab), PosX(position.x), PosY(position.y), PosZ(position.z) {}

void LevelData::AddNewPrefab(const SceneObject& newObj, PrefabEnum prefab) {
    // Only the position is kept from the object, at the end of the list.
    ObjectsToSpawn.emplace_back(prefab, newObj.transform().position());
}

void to_json(nlohmann::json& json, const PrefabEnum& value) {
    const int v = static_cast<int>(value);
    if (v >= 0 && v < GameEnum::kPrefabCount) {
        json = GameEnum::prefabName(value);
    } else {
        json = v;
    }
}

void from_json(const nlohmann::json& json, PrefabEnum& value) {
    if (json.is_number_integer()) {
        // Integers are taken without a range check, so a value written as a number comes back
        // unchanged.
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

void from_json(const nlohmann::json& json, SpawnType& spawn) {
    // A default-constructed spawn supplies the value for each missing key, so nothing `spawn` held
    // before survives. A key that is present with the wrong type still throws.
    const SpawnType initial;
    spawn.PrefabType = json.value("PrefabType", initial.PrefabType);
    spawn.PosX = json.value("PosX", initial.PosX);
    spawn.PosY = json.value("PosY", initial.PosY);
    spawn.PosZ = json.value("PosZ", initial.PosZ);
}

void to_json(nlohmann::json& json, const LevelData& data) {
    json = {{"Name", data.Name}, {"ObjectsToSpawn", data.ObjectsToSpawn}};
}

void from_json(const nlohmann::json& json, LevelData& data) {
    const LevelData initial;
    data.Name = json.value("Name", initial.Name);
    data.ObjectsToSpawn = json.value("ObjectsToSpawn", initial.ObjectsToSpawn);
}

}  // namespace ad
