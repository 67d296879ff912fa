#pragma once

namespace engine {

class Engine;

/// Builds the erase question that key A opens ("EraseCanvas", over every other screen of the game scene)
/// and its EraseDialog; call while the game scene is built.
void buildErasePanel(Engine& engine);

}  // namespace engine
