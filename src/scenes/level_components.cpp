/*
 * Registers one reader for each of two level components, which copies template fields into a
 * component and reports values it can't map.
 */
#include "scenes/level_components.hpp"

#include "engine/templates.hpp"
#include "game/flow/game_manager.hpp"
#include "game/rules/level_data.hpp"

namespace engine {

void registerLevelComponents(ComponentRegistry& registry) {
    registry.add<LevelInfo>("LevelInfo", [](LevelInfo& info, const FieldReader& fields) {
        const std::string world = fields.string("world", "Level1");
        if (world == "Level1" || world == "Level2" || world == "Level3") {
            // The last digit picks the world: "Level2" gives '2' - '1' = 1, so the enum must
            // number its worlds from 0 in this order.
            info.World = static_cast<GameEnum::WorldEnum>(world.back() - '1');
        } else {
            // World keeps the value it had before.
            fields.error("world '" + world + "' is not Level1, Level2 or Level3");
        }
        if (fields.has("hello")) {
            if (auto prefab = GameEnum::prefabFromName(fields.string("hello"))) {
                info.Hello = *prefab;
            } else {
                fields.error("hello '" + fields.string("hello") + "' is not a level template name");
            }
        }
    });
    registry.add<LevelString>("LevelString", [](LevelString& trigger, const FieldReader& fields) {
        // The present value is the fallback, so an absent field changes nothing.
        trigger.levelName = fields.string("levelName", trigger.levelName);
        trigger.number = fields.integer("number", trigger.number);
    });
}

}  // namespace engine
