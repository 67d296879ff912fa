#pragma once

namespace engine {

class ComponentRegistry;

/// Registers the level pieces' template types: "LevelInfo" {"world": "Level1", "hello": "Level5"} and
/// "LevelString" {"levelName": "Level", "number": 12}.
void registerLevelComponents(ComponentRegistry& registry);

}  // namespace engine
