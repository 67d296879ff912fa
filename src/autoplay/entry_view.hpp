#pragma once

#include <optional>

#include "autoplay/sound_state.hpp"

namespace engine {

class Engine;

/// The view size after a level entry settles on the entry view: during a run, an entry zoom stopped before
/// it settled (a tap the card took, a second tap on Play again) must leave the view at the entry size
/// unless another zoom holds it now (the game over, the map zoom, the player's tap zoom, the purple and
/// snail modes, the finish). Checked between frames.
std::optional<Fault> entryViewSettled(Engine& engine);

}  // namespace engine
