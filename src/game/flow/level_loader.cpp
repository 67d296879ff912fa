/*
 * Turns a level's JSON text into objects in the scene. The text is loaded, parsed, checked as a
 * whole and stripped of entries that cannot be placed, and only then converted and instantiated in
 * list order. Failures are logged and end the load at that point.
 */
#include "game/flow/level_loader.hpp"

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/level_manager.hpp"

namespace engine {

InstanceSlot<LevelLoader> LevelLoader::_instance;

void LevelLoader::awake() {
    _instance.claim(this);
}

void LevelLoader::start() {
    LevelManager* levels = LevelManager::_instance.get();
    // An index of 0, the level manager's initial value, means no level was entered, so nothing
    // loads.
    if (levels && levels->_levelIndex >= 1) InitiateLevel("Level" + std::to_string(levels->_levelIndex));
}

void LevelLoader::InitiateLevel(const std::string& levelString) {
    const std::string path = "Levels/Level1/" + levelString;
    LevelToLoad = engine().resources().loadText(path);
    if (!LevelToLoad) {
        log().error("LevelLoader: no level text at '" + path + "'");
        return;
    }
    try {
        nlohmann::json text = nlohmann::json::parse(*LevelToLoad);
        if (const auto why = refusedLevelText(text)) {
            log().error("LevelLoader: level text '" + path + "': " + *why + "; the level is not loaded");
            return;
        }
        // An entry physics could not place is left out; the rest of the level still loads.
        for (const std::string& problem : removeUnplaceableSpawns(text))
            log().error("LevelLoader: level text '" + path + "': " + problem + "; the entry is left out");
        // Assigned only once parsing, checks and conversion have succeeded, so a refused or broken
        // text leaves the previous record in place.
        levelData = text.get<LevelData>();
    } catch (const nlohmann::json::exception& e) {
        log().error("LevelLoader: level text '" + path + "' is broken: " + e.what());
        return;
    }
    // Pairs whose copy has left the scene are dropped, giving up this loader's share of their
    // templates and keeping the list from growing with each load.
    std::erase_if(placed_, [](const auto& placed) { return !placed.first; });
    for (const SpawnType& spawn : levelData.ObjectsToSpawn) {
        const std::string name = GameEnum::prefabName(spawn.PrefabType);
        const std::shared_ptr<const Template> source = engine().resources().shareTemplate("Prefabs/" + name);
        if (!source) {
            log().error("LevelLoader: level text '" + path + "' names the template 'Prefabs/" + name +
                        "', which cannot be loaded; the entries after it are not placed");
            // Copies already made stay: if the third of five templates is missing, the first two
            // remain and the last three are not placed.
            return;
        }
        if (SceneObject* copy = engine().instantiate(source.get(), spawn.GetVector3())) {
            copy->setName(source->name());
            placed_.emplace_back(copy, source);
        }
    }
}

}  // namespace engine
