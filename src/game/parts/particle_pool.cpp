/*
 * Runs a fixed array of particle slots, each tied to a sprite object that is active only while its
 * particle flies. The pool has to be built first, since emitting into an empty one does nothing.
 * Emitting claims slots and gives them random starting values; each update then ages, moves and
 * redraws them until their life runs out. The live count has to change together with the flying
 * flags, because updating returns early when it is zero.
 */
#include "game/parts/particle_pool.hpp"

#include <cmath>
#include <numbers>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"

namespace engine {

void ParticlePool::build(Scene& scene, SceneObject& parent, int size, const char* sprite) {
    particles_.clear();
    particles_.reserve(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        SceneObject& object = scene.create("Particle", &parent);
        auto& renderer = object.addComponent<SpriteRenderer>();
        renderer.setSprite(sprite);
        renderer.setOrder(kOrder);
        object.setActive(false);
        // Moved once a game frame: drawn carried on between game frames on a faster display.
        scene.engine().motion().carry(object);
        Particle& p = particles_.emplace_back();
        p.renderer = &renderer;
    }
    cursor_ = 0;
    live_ = 0;
}

// Keeps the top 24 bits of the state, which a float holds exactly, so the result is at least 0 and
// strictly below 1; emit relies on that to keep its palette index in range. The seed must not be
// 0, or every draw would be 0.
float ParticlePool::random01() {
    // xorshift32: cheap, and apart from the engine's generator.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

// Needs a non-empty pool, as indices are taken modulo its size. With 4 slots, the cursor at 2 and
// slot 2 flying, a free slot 3 is returned and the cursor wraps to 0.
ParticlePool::Particle& ParticlePool::nextFree() {
    // Round robin from the last one taken: free slots come first, else the oldest flying one.
    for (size_t n = 0; n < particles_.size(); ++n) {
        Particle& p = particles_[(cursor_ + n) % particles_.size()];
        if (!p.flying) {
            cursor_ = (cursor_ + n + 1) % particles_.size();
            return p;
        }
    }
    Particle& oldest = particles_[cursor_];
    cursor_ = (cursor_ + 1) % particles_.size();
    oldest.flying = false;
    // emit counts the slot again when it relaunches it, so the particle cut short is subtracted
    // here.
    --live_;
    return oldest;
}

void ParticlePool::emit(const BurstTuning& burst, Vec3 origin, std::span<const Color> colors) {
    if (particles_.empty()) return;
    const std::span<const Color> palette = burst.colors.empty() ? colors : std::span(burst.colors);
    constexpr float kDegrees = std::numbers::pi_v<float> / 180;
    for (int i = 0; i < burst.count; ++i) {
        Particle& p = nextFree();
        // A direction of 90 with a spread of 60 gives headings from 60 up to 120 degrees.
        const float heading = (burst.direction + (random01() - 0.5f) * burst.spread) * kDegrees;
        const float speed = between(burst.speedMin, burst.speedMax);
        p.position = origin;
        p.velocity = {std::cos(heading) * speed, std::sin(heading) * speed, 0};
        p.color = palette.empty() ? Color{} : palette[static_cast<size_t>(random01() * palette.size())];
        p.age = 0;
        p.life = between(burst.lifeMin, burst.lifeMax);
        p.size = between(burst.sizeMin, burst.sizeMax);
        p.angle = between(0, 360);
        p.spin = between(-burst.spin, burst.spin) * 360;
        p.gravity = burst.gravity;
        p.flying = true;
        ++live_;
        if (SpriteRenderer* r = p.renderer.get()) r->object().setActive(true);
        place(p);
    }
}

void ParticlePool::place(Particle& p) const {
    SpriteRenderer* r = p.renderer.get();
    if (!r) return;
    const float t = p.age / p.life;
    Color c = p.color;
    c.a *= 1 - t * t;  // holds its colour, then fades out fast
    r->setColor(c);
    Transform& transform = r->object().transform();
    transform.setPosition(p.position);
    transform.setRotation(Quat::fromEulerZ(p.angle));
    const float side = r->sprite() ? r->sprite()->worldSize().x : 1;
    // Dividing by the sprite's width makes the size a width in world units: 0.1 with a sprite 0.5
    // wide starts at scale 0.2 and shrinks towards 0.1.
    const float s = p.size * (1 - 0.5f * t) / (side > 0 ? side : 1);
    transform.setLocalScale({s, s, 1});
}

void ParticlePool::update(float seconds) {
    if (live_ == 0 || seconds <= 0) return;
    for (Particle& p : particles_) {
        if (!p.flying) continue;
        p.age += seconds;
        if (p.age >= p.life) {
            p.flying = false;
            --live_;
            if (SpriteRenderer* r = p.renderer.get()) r->object().setActive(false);
            continue;
        }
        p.velocity.y += p.gravity * seconds;
        // The clamp keeps a long step from reversing the velocity: from two thirds of a second on,
        // the factor is 0.
        p.velocity = p.velocity * (1 - std::min(1.0f, 1.5f * seconds));  // a little air drag
        p.position = p.position + p.velocity * seconds;
        p.angle += p.spin * seconds;
        place(p);
    }
}

void ParticlePool::clear() {
    for (Particle& p : particles_) {
        if (!p.flying) continue;
        p.flying = false;
        if (SpriteRenderer* r = p.renderer.get()) r->object().setActive(false);
    }
    live_ = 0;
}

}  // namespace engine
