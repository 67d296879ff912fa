#pragma once

#include <functional>

#include "engine/component.hpp"

namespace engine {

/// Answers the Back key (Escape, the gamepad's East and Back, the phone's and the browser's Back) while its
/// object is shown. The UI system offers each Back to the shown targets from the topmost down (draw order:
/// canvases by sortOrder, children over parents, later siblings over earlier ones); the first whose handler
/// takes it consumes the key, so nothing under it, and no component's update, sees that Back. A screen thus
/// closes its topmost panel first; a Back no panel takes is left to the game.
class BackTarget : public Component {
  public:
    /// Returns true when it took the Back. Empty: takes nothing.
    std::function<bool()> onBack;
};

}  // namespace engine
