#pragma once

#include <array>
#include <vector>

#include "engine/object.hpp"
#include "game/parts/sound.hpp"

namespace engine {

struct AudioClip;
class AudioSource;

/// A soft loop under the game, one per colour scheme, on its own audio source so the effects never cut it.
/// It follows the sound switch (silent while sound is off) and the scheme the camera paints, starting the
/// scheme's loop from the top when the scheme changes. It plays under the effects, and lower still while one
/// sounds.
class MusicPlayer : public SoundBase {
  public:
    /// Scheme numbers run 0 to 9; 7 is the finish slow-down, which paints nothing.
    static constexpr int kSchemes = 10;
    static constexpr std::array<int, 9> kPaintedSchemes{0, 1, 2, 3, 4, 5, 6, 8, 9};

    /// The loop of each scheme, by number; nullptr plays nothing for that scheme.
    std::vector<const AudioClip*> loops;
    /// 0..1, under the effects' volumes.
    float volume = 0.3f;
    /// The share of `volume` left while an effect sounds on the sound manager.
    float duck = 0.5f;

    void start() override;
    void update() override;

    /// The loop playing now, or nullptr.
    const AudioClip* playing() const;

  private:
    Ref<AudioSource> source_;
};

}  // namespace engine
