#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/vec.hpp"

namespace engine {

struct Sprite;

/// A picture filling its object's rect, tinted by `color`; without a sprite it is a plain colour rectangle.
/// Disabling the component hides it and takes it out of pointer hit-testing.
class Image final : public Component {
  public:
    Color color;
    /// Whether the image takes pointer presses (and so covers whatever lies under it).
    bool raycastTarget = true;

    /// The sprite's name; the sprite itself is looked up on the first `sprite()` call.
    const std::string& spriteName() const { return spriteName_; }
    void setSpriteName(std::string name);
    /// Uses `sprite` (owned by the sprite library; may be nullptr) and takes its name.
    void setSprite(const Sprite* sprite);
    /// The sprite to draw, resolved by name in the engine's sprite library on first use; nullptr for a plain
    /// rectangle or a name the library does not know (that one is logged once).
    const Sprite* sprite();

  private:
    std::string spriteName_;
    const Sprite* sprite_ = nullptr;
    bool resolved_ = true;
};

}  // namespace engine
