#pragma once

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace engine {

class SoundManager;

/// Base of every component that plays sounds: finds the scene's SoundManager on first use.
class SoundBase : public Component {
  public:
    /// The scene's sound manager (the first one found, then cached); nullptr when the scene has none.
    SoundManager* soundManager();

  private:
    Ref<SoundManager> _soundManager;
};

}  // namespace engine
