#pragma once

namespace engine {

class Engine;
class UIManager;

/// The side panels of the game-over panel built by the level scene: binds the card's map, snail, characters
/// and shop buttons (`buttonArray` 1 to 4) to `screens`, gives the snail button its two count faces, fills
/// the no-snail panel (the snail shop) and the snail-earned panel (`stateGameOVer` 1 and 2), adds the back
/// button of the character panel (`stateGameOVer` 0) and the map's zoom-back button, and places the `Shop`
/// beside `screens`. Missing pieces are logged and left out.
void buildSidePanels(Engine& engine, UIManager& screens);

}  // namespace engine
