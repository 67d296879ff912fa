#pragma once

namespace engine {

class Engine;
class PauseMenu;

/// Adds the pause card "LevelCanvas/PausePanel" (a shade, the card "Card" with "Resume" and "Map", and the
/// countdown label "Countdown") over everything else of the in-level canvas, and the `PauseMenu` behind it on
/// "Managers/PauseMenu". Returns the component, or nullptr (logged) when the canvas or "Managers" is missing.
PauseMenu* buildPauseCard(Engine& engine);

}  // namespace engine
