#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/object.hpp"
#include "engine/vec.hpp"
#include "game/parts/feedback_tuning.hpp"

namespace engine {

class Scene;
class SceneObject;
class SpriteRenderer;

/// A fixed set of small sprites under one parent, thrown out in bursts and faded away in game time. Made
/// once, reused for every burst: the steady state allocates nothing. Draws random numbers from its own
/// generator, so a burst never changes a draw the game makes. Main thread only.
class ParticlePool {
  public:
    /// Draw order of the particles, over the level's tiles and the character.
    static constexpr int kOrder = 60;

    /// Makes `size` inactive sprite objects named "Particle" under `parent` (which must outlive the pool's
    /// use), drawn with the sprite `sprite`.
    void build(Scene& scene, SceneObject& parent, int size, const char* sprite);
    /// Throws `burst.count` particles from `origin` (world units), coloured from `burst.colors` or, when
    /// that is empty, from `colors`. When the pool is full the oldest particles are taken over.
    void emit(const BurstTuning& burst, Vec3 origin, std::span<const Color> colors);
    /// Moves and fades every flying particle by `seconds` of game time; the ones at their end go inactive.
    void update(float seconds);
    /// Puts every particle away at once.
    void clear();
    /// Particles flying now.
    int live() const { return live_; }
    int capacity() const { return static_cast<int>(particles_.size()); }

  private:
    struct Particle {
        Ref<SpriteRenderer> renderer;
        Vec3 position, velocity;
        Color color;
        float age = 0, life = 0, size = 0, angle = 0, spin = 0, gravity = 0;
        bool flying = false;
    };
    float random01();
    float between(float a, float b) { return a + (b - a) * random01(); }
    Particle& nextFree();
    void place(Particle& p) const;

    std::vector<Particle> particles_;
    size_t cursor_ = 0;
    int live_ = 0;
    uint32_t seed_ = 0x9E3779B9u;
};

}  // namespace engine
