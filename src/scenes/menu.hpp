#pragma once

namespace engine {

class Engine;

/// Builds the scene "Menu" that the Back key leads to: the title, a button back to the game and one that
/// leaves it.
void buildMenu(Engine& engine);

}  // namespace engine
