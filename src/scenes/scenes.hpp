#pragma once

#include <string_view>

namespace engine {

class Engine;

/// The scene a run starts with.
inline constexpr std::string_view kFirstScene = "LevelGame";

/// Registers the game's scenes and template component types with `engine`.
void registerGame(Engine& engine);

}  // namespace engine
