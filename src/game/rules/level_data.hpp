#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/component.hpp"
#include "engine/vec.hpp"

namespace engine {

class SceneObject;

/// Names of the level templates and worlds.
class GameEnum {
  public:
    /// The member "Level" + k has the value k - 1 (Level1 = 0 … Level145 = 144); its name is the template's
    /// name under "Prefabs/". Values outside that range stand for no template.
    enum class PrefabEnum : int {};
    enum class WorldEnum : int { Level1 = 0, Level2 = 1, Level3 = 2 };

    static constexpr int kPrefabCount = 145;
    /// "Level" + (value + 1) for a member; the bare number for a value outside the enumeration.
    static std::string prefabName(PrefabEnum value);
    /// The member named `name` ("Level1" … "Level145"), or nothing.
    static std::optional<PrefabEnum> prefabFromName(std::string_view name);
    static constexpr PrefabEnum level(int k) { return static_cast<PrefabEnum>(k - 1); }
};

using PrefabEnum = GameEnum::PrefabEnum;

/// One copy a level text asks for: which template and where (world units).
struct SpawnType {
    PrefabEnum PrefabType{};
    float PosX = 0;
    float PosY = 0;
    float PosZ = 0;

    SpawnType() = default;
    SpawnType(PrefabEnum prefab, Vec3 position);
    Vec3 GetVector3() const { return {PosX, PosY, PosZ}; }
};

/// The parsed form of one level text.
struct LevelData {
    std::string Name;
    std::vector<SpawnType> ObjectsToSpawn;

    /// Appends an entry for `prefab` at the world position of `newObj` (for tools that write level texts).
    void AddNewPrefab(const SceneObject& newObj, PrefabEnum prefab);
};

// The JSON form: {"Name": …, "ObjectsToSpawn": [{"PrefabType": "Level5", "PosX": …, "PosY": …, "PosZ": …}]}.
// A member name or an integer is accepted for PrefabType; missing members keep their initial values. A
// position beyond ±1e6 world units is an out_of_range error.
void to_json(nlohmann::json& json, const PrefabEnum& value);
void from_json(const nlohmann::json& json, PrefabEnum& value);
void to_json(nlohmann::json& json, const SpawnType& spawn);
void from_json(const nlohmann::json& json, SpawnType& spawn);
void to_json(nlohmann::json& json, const LevelData& data);
void from_json(const nlohmann::json& json, LevelData& data);

/// Entries a level's "ObjectsToSpawn" may list: each copies a whole level template, and the real levels list
/// one or two.
inline constexpr size_t kMaxSpawnsPerLevel = 64;

/// Why a parsed level text is refused whole (it lists more than kMaxSpawnsPerLevel entries), or nothing.
std::optional<std::string> refusedLevelText(const nlohmann::json& levelText);

/// Takes out of a parsed level text's "ObjectsToSpawn" the entries whose position is not a number within
/// ±1e6 world units; returns one line per entry taken out, naming the entry and the field.
std::vector<std::string> removeUnplaceableSpawns(nlohmann::json& levelText);

/// Marks a level template with its world and name; it has no behaviour.
class LevelInfo : public Component {
  public:
    GameEnum::WorldEnum World = GameEnum::WorldEnum::Level1;
    PrefabEnum Hello{};
};

}  // namespace engine
