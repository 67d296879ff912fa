#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/vec.hpp"
#include "game/parts/feedback_tuning.hpp"
#include "game/parts/particle_pool.hpp"

namespace engine {

class Image;
class SpriteRenderer;
class Text;

/// What a player sees back from a tap, a fall and a finish: tile pops, floating points, squash of the
/// character, particle bursts, a screen shake and flash, the finish toast. It only draws: it never touches
/// physics, scores or the engine's random numbers, so play goes exactly as without it. Timings and looks
/// come from the resource "Effects" and run in game time (a pause stands them still). The "Reduce motion"
/// switch (saved as "ReduceMotion") leaves out the shake and the flash.
class Feedback : public Component {
  public:
    static InstanceSlot<Feedback> _instance;

    /// Floating score badges, used in turn (set by the scene builder): an image with a child label "Text".
    std::vector<Ref<Image>> scoreBadges;
    /// The full-screen flash, inactive between flashes.
    Ref<Image> flash;
    /// The finish toast, its label and the key shown when every diamond was taken.
    Ref<SceneObject> toast;
    Ref<Text> toastText;
    Ref<SceneObject> toastKey;
    /// The caption of the options button, which names the switch's state.
    Ref<Text> motionCaption;

    void awake() override;
    void start() override;
    void update() override;

    /// An arrow tap that turns the character: `points` is what the tap scored (0 after a ground tap).
    void arrowTap(SceneObject& tile, int points, SceneObject& character);
    /// A tap that launches a jump from `tile`.
    void jumpTap(SceneObject& tile, SceneObject& character);
    /// A tap while nothing but ground lies ahead.
    void groundTap(SceneObject& character);
    /// The character fell (it is destroyed at the end of this frame).
    void fall(SceneObject& character);
    /// The death marker was placed: it shows once the fall's burst has had its moment.
    void markerPlaced(SceneObject& marker);
    /// Level `level` finished with `taken` of `total` diamonds.
    void finish(SceneObject& character, int level, int taken, int total);
    /// The level is left for the map: every burst, pop, badge, toast, shake and flash goes at once, so
    /// nothing of the level goes on drawing over the map.
    void clearAll();

    bool reduceMotion() const { return reduceMotion_; }
    /// Sets and saves the switch (written, not flushed, like the sound switch); a shake or flash under way
    /// stops at once when it goes on.
    void setReduceMotion(bool on);
    /// The options button.
    void ToggleReduceMotion() { setReduceMotion(!reduceMotion_); }

    const FeedbackTuning& tuning() const { return tuning_; }
    ParticlePool& particles() { return particles_; }
    /// Seconds of game time left on each cue; 0 when it is not showing.
    float shakeLeft() const { return shake_.left; }
    float flashLeft() const { return flash_.left; }
    float toastLeft() const { return toast_.left; }
    float squashLeft() const { return squash_.left; }
    float markerLeft() const { return marker_.left; }

  private:
    /// A cue that runs for `length` seconds: `left` counts down, `t()` runs from 0 to 1.
    struct Timer {
        float left = 0, length = 0;
        void begin(float seconds) { left = length = seconds; }
        bool running() const { return left > 0; }
        float t() const { return length > 0 ? 1 - left / length : 1; }
        /// Counts down; true on the frame it ends.
        bool tick(float dt) {
            if (left <= 0) return false;
            left -= dt;
            if (left > 0) return false;
            left = 0;
            return true;
        }
    };
    struct Pop {
        Ref<SpriteRenderer> ghost;
        Vec3 scale;
        Timer timer;
    };
    struct Floating {
        Vec2 at;  // canvas pixels, where it starts
        Color color;
        Timer timer;
    };

    void pop(SceneObject& tile);
    void squash(SceneObject& character, Vec2 amount);
    void floatScore(Vec3 world, int points);
    void showToast(int level, int taken, int total);
    void startShake();
    void endShake();
    void updatePops(float dt);
    void updateLabels(float dt);
    void updateSquash(float dt);
    void updateShake(float dt);
    void updateFlash(float dt);
    void updateToast(float dt);
    void updateMarker(float dt);
    void showMotionCaption();
    std::array<Color, 2> colorsOf(const SceneObject& character) const;
    float shakeRandom();

    FeedbackTuning tuning_;
    ParticlePool particles_;
    std::vector<Pop> pops_;
    size_t nextPop_ = 0;
    std::vector<Floating> floating_;
    size_t nextLabel_ = 0;
    Ref<SpriteRenderer> squashed_;
    Vec2 squashAmount_;
    Timer squash_, shake_, flash_, toast_, marker_;
    Ref<SpriteRenderer> markerRenderer_;
    Ref<SceneObject> shakenCamera_;
    Vec3 shakeBase_, shakeLast_;
    uint32_t shakeSeed_ = 0x2545F491u;
    bool reduceMotion_ = false;
};

}  // namespace engine
