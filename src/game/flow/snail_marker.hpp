#pragma once

#include "engine/component.hpp"

namespace engine {

/// The snail marker of the map zoom: while the map is zoomed out over a game over, the SpriteRenderer on
/// its object shows where a snail run would start (UIManager's `pos`); otherwise it is hidden. The zoom
/// enlarges it as ChangeColorCamera's `scaleSnail`. Its object stays active so it can follow the zoom.
class SnailMarker : public Component {
  public:
    void start() override { update(); }
    void update() override;
};

}  // namespace engine
