#pragma once

namespace engine {

class CharacterManager;
class Engine;
class SceneObject;

/// Fills `panel` (an 860 × 1000 canvas-pixel rect) with the character choice: the face of the current choice
/// and a 4 × 5 grid of character buttons, each with its "Lock" and "Choose" marks and bound to
/// "SelectCharacter<k>" of `roster`. Also adds the unlock banner to the canvas that holds `panel`, and hands
/// every widget to `roster`.
void buildCharacterPanel(Engine& engine, SceneObject& panel, CharacterManager& roster);

}  // namespace engine
