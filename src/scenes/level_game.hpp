#pragma once

namespace engine {

class Engine;

/// Builds the game scene: the camera with its follow, rotation and colour components, the managers, the level
/// map canvas with its 144 level buttons on 12 pages, the in-level canvas with its labels and panels.
void buildLevelGame(Engine& engine);

}  // namespace engine
