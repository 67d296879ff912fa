/*
 * Draws short cues over the game, from growing ghosts of tapped tiles to a camera shake. An event
 * method fills in a cue's state and begins its Timer; update then ticks the timers once a frame,
 * draws from their progress and puts things back as they end. Ghosts and badges are set up in
 * start and reused in turn; before that both lists are empty and those cues are skipped. Scene
 * objects are held through Ref and looked up again on use, because a character or camera can go
 * while its cue still runs.
 */
#include "game/parts/feedback.hpp"

#include <algorithm>
#include <cmath>

#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<Feedback> Feedback::_instance;

namespace {

// Ghosts are used in a ring: a fifth tap takes the first ghost again, even if its pop is still
// running.
constexpr int kPops = 4;
// Over the tiles (orders up to 3), under the death marker and the character.
constexpr int kPopOrder = 4;
// floatScore scales viewport points by these, so they have to agree with the canvas the badges lie
// on.
constexpr float kCanvasWidth = 1080, kCanvasHeight = 1920;
constexpr Vec2 kBadgeSize{220, 110};
// Badges start this far above the tile, so the tile's pop stays in sight.
constexpr float kBadgeLift = 90;

Text* badgeLabel(Image* badge) {
    SceneObject* text = badge ? badge->object().child("Text") : nullptr;
    return text ? text->getComponent<Text>() : nullptr;
}

// Fast at first, slow at the end, for t from 0 to 1: t = 0.5 already gives 0.75.
float easeOut(float t) {
    return 1 - (1 - t) * (1 - t);
}

Color withAlpha(Color c, float a) {
    c.a = a;
    return c;
}

void setAlpha(Image* image, float a) {
    if (image) image->color.a = a;
}

}  // namespace

void Feedback::awake() {
    _instance.claim(this);
    defineAction("ToggleReduceMotion", [this] { toggleReduceMotion(); });
}

void Feedback::start() {
    // The tuning comes first, since the particle pool is built with its poolSize.
    tuning_ = FeedbackTuning::load(engine().resources());
    Scene& scene = engine().scene();
    particles_.build(scene, object(), tuning_.poolSize, "White");
    pops_.clear();
    for (int i = 0; i < kPops; ++i) {
        SceneObject& ghost = scene.create("Pop", &object());
        auto& renderer = ghost.addComponent<SpriteRenderer>();
        renderer.setOrder(kPopOrder);
        ghost.setActive(false);
        // It grows a step each game frame: drawn carried on between them.
        engine().motion().carry(ghost);
        pops_.push_back({&renderer, {}, {}});
    }
    // floating_[i] holds the state of scoreBadges[i]. Later code indexes both with the same i, so
    // scoreBadges must not shrink after this.
    floating_.assign(scoreBadges.size(), {});
    for (const Ref<Image>& badge : scoreBadges)
        if (badge) {
            badge->object().setActive(false);
            // It rises a step each game frame: drawn carried on between them.
            engine().motion().carry(badge->object());
        }
    if (flash) flash->object().setActive(false);
    if (toast) toast->setActive(false);
    reduceMotion_ = engine().settings().getInt(progress::kReduceMotion) == 1;
    showMotionCaption();
}

// ---- Events ----

void Feedback::arrowTap(SceneObject& tile, int points, SceneObject& character) {
    pop(tile);
    floatScore(tile.transform().position(), points);
    // With a = 0.2 the character is drawn 1.2 wide and 0.8 high; a jump swaps the two, so it
    // stretches upwards instead.
    const float a = tuning_.squashAmount;
    squash(character, {1 + a, 1 - a});
}

void Feedback::jumpTap(SceneObject& tile, SceneObject& character) {
    pop(tile);
    const float a = tuning_.squashAmount;
    squash(character, {1 - a, 1 + a});
    particles_.emit(tuning_.lift, engine().motion().drawnPosition(character), {});
}

void Feedback::groundTap(SceneObject& character) {
    particles_.emit(tuning_.muted, engine().motion().drawnPosition(character), {});
}

void Feedback::fall(SceneObject& character) {
    const std::array<Color, 2> colors = colorsOf(character);
    particles_.emit(tuning_.fall, engine().motion().drawnPosition(character), colors);
    // The falling character is about to be destroyed, so its squash is dropped without setting the
    // draw scale back.
    squashed_ = nullptr;
    squash_ = {};
    // The burst above still plays with reduced motion; only the shake and the flash below are left
    // out.
    if (reduceMotion_) return;
    startShake();
    if (Image* image = flash.get(); image && tuning_.flashSeconds > 0) {
        image->color = tuning_.flashColor;
        image->object().setActive(true);
        flash_.begin(tuning_.flashSeconds);
        // A step of 0 ends nothing but sets the alpha for t = 0, so the first picture already has
        // flashAlpha and not the alpha of flashColor.
        updateFlash(0);
    }
}

void Feedback::markerPlaced(SceneObject& marker) {
    auto* renderer = marker.getComponent<SpriteRenderer>();
    // With delay and fade both 0 the marker is left fully visible. A timer begun at 0 never runs,
    // so a marker made transparent below would never be shown again.
    if (!renderer || tuning_.markerDelay + tuning_.markerFade <= 0) return;
    markerRenderer_ = renderer;
    renderer->setColor(withAlpha(renderer->color(), 0));
    marker_.begin(tuning_.markerDelay + tuning_.markerFade);
}

void Feedback::finish(SceneObject& character, int level, int taken, int total) {
    particles_.emit(tuning_.finish, engine().motion().drawnPosition(character), colorsOf(character));
    showToast(level, taken, total);
}

void Feedback::clearAll() {
    particles_.clear();
    for (Pop& p : pops_) {
        p.timer = {};
        if (SpriteRenderer* ghost = p.ghost.get()) ghost->object().setActive(false);
    }
    for (size_t i = 0; i < floating_.size(); ++i) {
        floating_[i].timer = {};
        if (Image* badge = scoreBadges[i].get()) badge->object().setActive(false);
    }
    // The character may live on after its cue is cut short, so its draw scale has to be put back
    // here; updateSquash will not do it once the timer is cleared.
    if (SpriteRenderer* renderer = squashed_.get()) renderer->setDrawScale({1, 1});
    squashed_ = nullptr;
    squash_ = {};
    endShake();
    flash_ = {};
    if (Image* image = flash.get()) image->object().setActive(false);
    toast_ = {};
    if (SceneObject* root = toast.get()) root->setActive(false);
    marker_ = {};
    markerRenderer_ = nullptr;
}

void Feedback::setReduceMotion(bool on) {
    reduceMotion_ = on;
    engine().settings().setInt(progress::kReduceMotion, on ? 1 : 0);
    // Only the two cues the switch governs are stopped; pops, badges, bursts and the toast run on.
    if (on) {
        endShake();
        flash_ = {};
        if (Image* image = flash.get()) image->object().setActive(false);
    }
    showMotionCaption();
}

// ---- Cues ----

void Feedback::pop(SceneObject& tile) {
    const auto* source = tile.getComponent<SpriteRenderer>();
    if (!source || !source->sprite() || pops_.empty()) return;
    Pop& p = pops_[nextPop_];
    // The turn moves on before the ghost is checked, so a ghost that is gone costs one pop and
    // does not block the ring.
    nextPop_ = (nextPop_ + 1) % pops_.size();
    SpriteRenderer* ghost = p.ghost.get();
    if (!ghost) return;
    ghost->setSprite(source->sprite());
    ghost->setColor(source->color());
    Transform& t = ghost->object().transform();
    t.setPosition(tile.transform().position());
    t.setRotation(Quat::fromEulerZ(tile.transform().eulerZ()));
    // The tile's world scale becomes the ghost's local scale, which gives the same size as long as
    // this object, the ghost's parent, is itself unscaled. It is kept because updatePops grows
    // from it each frame; growing from the current scale would compound.
    p.scale = tile.transform().lossyScale();
    t.setLocalScale(p.scale);
    ghost->object().setActive(true);
    p.timer.begin(tuning_.popSeconds);
}

void Feedback::squash(SceneObject& character, Vec2 amount) {
    auto* renderer = character.getComponent<SpriteRenderer>();
    if (!renderer) return;
    // Only one squash is tracked, so a character that loses it to another goes back to its normal
    // shape first.
    if (SpriteRenderer* before = squashed_.get(); before && before != renderer) before->setDrawScale({1, 1});
    squashed_ = renderer;
    squashAmount_ = amount;
    squash_.begin(tuning_.squashSeconds);
    renderer->setDrawScale(amount);
}

// The start point is worked out once and kept in canvas units, so the badge rises straight on the
// screen even if the camera moves on. Without a camera it starts at the middle of the canvas.
void Feedback::floatScore(Vec3 world, int points) {
    if (floating_.empty()) return;
    const size_t i = nextLabel_;
    nextLabel_ = (nextLabel_ + 1) % floating_.size();
    Image* badge = scoreBadges[i].get();
    Text* label = badgeLabel(badge);
    if (!label) return;
    Vec2 at{kCanvasWidth / 2, kCanvasHeight / 2};
    if (Camera* camera = mainCamera(engine())) {
        // Where the tile is seen: the camera is drawn between its physics states.
        const Vec2 v = camera->worldToViewport(world - engine().motion().drawnOffset(camera->object()));
        // Viewport y runs upwards and canvas y downwards, hence the flip: a tile at (0.5, 0.25)
        // gives x = 540 and y = 0.75 * 1920 - 90 = 1350.
        at = {v.x * kCanvasWidth, (1 - v.y) * kCanvasHeight - kBadgeLift};
    }
    Floating& f = floating_[i];
    f.at = at;
    f.color = points > 0 ? tuning_.scoreColor : tuning_.scoreMutedColor;
    f.timer.begin(tuning_.scoreSeconds);
    label->setText("+" + std::to_string(points));
    label->fontSize = tuning_.scoreFontSize;
    badge->object().setActive(true);
    // Places and colours the reused badge before it is first drawn, or it would show for a moment
    // where its last flight ended. Other badges under way do not advance by a step of 0.
    updateLabels(0);
}

void Feedback::showToast(int level, int taken, int total) {
    SceneObject* root = toast.get();
    if (!root) return;
    // A level without diamonds has nothing to complete, so 0 of 0 does not show the key.
    const bool all = total > 0 && taken >= total;
    if (Text* text = toastText.get())
        text->setText("Level " + std::to_string(level) + " complete \u2014 diamonds " +
                      std::to_string(taken) + "/" + std::to_string(total));
    if (SceneObject* key = toastKey.get()) key->setActive(all);
    root->setActive(true);
    toast_.begin(tuning_.toastSeconds);
    // Sets the alpha for the first picture: with a fade above 0 the toast starts fully
    // transparent.
    updateToast(0);
}

void Feedback::startShake() {
    if (tuning_.shakeSeconds <= 0 || tuning_.shakeAmplitude <= 0) return;
    Camera* camera = mainCamera(engine());
    if (!camera) return;
    if (!shake_.running()) shakeBase_ = camera->transform().position();
    shakenCamera_ = &camera->object();
    shakeLast_ = shakeBase_;
    shake_.begin(tuning_.shakeSeconds);
}

void Feedback::endShake() {
    SceneObject* camera = shakenCamera_.get();
    // Give the camera back where it was, unless something else has moved it since.
    if (camera && shake_.running() && camera->transform().position() == shakeLast_)
        camera->transform().setPosition(shakeBase_);
    shake_ = {};
    shakenCamera_ = nullptr;
}

// An xorshift generator with its own seed, so the shake takes nothing from other random sequences.
// The seed must not be 0, which the shifts would keep at 0 for good. The upper 24 bits divided by
// 2^23 give 0 up to just under 2, so the result lies in [-1, 1).
float Feedback::shakeRandom() {
    shakeSeed_ ^= shakeSeed_ << 13;
    shakeSeed_ ^= shakeSeed_ >> 17;
    shakeSeed_ ^= shakeSeed_ << 5;
    return static_cast<float>(shakeSeed_ >> 8) / static_cast<float>(1u << 23) - 1;
}

// ---- The frame ----

void Feedback::update() {
    const float dt = engine().time().deltaTime();
    // While game time stands still each cue holds its state. The event methods that need a first
    // picture call their update step with 0 directly and so bypass this test.
    if (dt <= 0) return;
    particles_.update(dt);
    updatePops(dt);
    updateLabels(dt);
    updateSquash(dt);
    updateShake(dt);
    updateFlash(dt);
    updateToast(dt);
    updateMarker(dt);
}

void Feedback::updateMarker(float dt) {
    SpriteRenderer* renderer = markerRenderer_.get();
    if (!marker_.running() || !renderer) return;
    const bool done = marker_.tick(dt);
    // Negative during the delay, which the clamp turns into alpha 0. With a delay of 0.2 and a
    // fade of 0.4, 0.4 seconds in gives shown = 0.2 and alpha 0.5.
    const float shown = marker_.length - marker_.left - tuning_.markerDelay;
    const float a = done || tuning_.markerFade <= 0 ? 1 : std::clamp(shown / tuning_.markerFade, 0.0f, 1.0f);
    renderer->setColor(withAlpha(renderer->color(), a));
    if (done) markerRenderer_ = nullptr;
}

void Feedback::updatePops(float dt) {
    for (Pop& p : pops_) {
        SpriteRenderer* ghost = p.ghost.get();
        if (!ghost || !p.timer.running()) continue;
        if (p.timer.tick(dt)) {
            ghost->object().setActive(false);
            continue;
        }
        const float t = p.timer.t();
        // With popScale 1.5, halfway through gives 1 + 0.5 * 0.75 = 1.375 times the tile's size at
        // half alpha.
        const float grow = 1 + (tuning_.popScale - 1) * easeOut(t);
        ghost->object().transform().setLocalScale({p.scale.x * grow, p.scale.y * grow, p.scale.z});
        ghost->setColor(withAlpha(ghost->color(), 1 - t));
    }
}

void Feedback::updateLabels(float dt) {
    for (size_t i = 0; i < floating_.size(); ++i) {
        Floating& f = floating_[i];
        if (!f.timer.running()) continue;  // the lookups below only for a label on its way up
        Image* badge = scoreBadges[i].get();
        Text* label = badgeLabel(badge);
        if (!label) continue;
        if (f.timer.tick(dt)) {
            badge->object().setActive(false);
            continue;
        }
        const float t = f.timer.t();
        // Stays readable for longer than a linear fade: 0.75 is left at half time, then it drops
        // quickly.
        const float a = 1 - t * t;
        label->color = withAlpha(f.color, f.color.a * a);
        badge->color.a = 0.6f * a;
        if (auto* rect = badge->object().getComponent<RectTransform>()) {
            // Canvas y grows downwards, so a positive scoreRise is subtracted to move the badge
            // up. f.at is the badge's centre, hence the half sizes below.
            const float y = f.at.y - tuning_.scoreRise * easeOut(t);
            rect->placeTopLeft({f.at.x - kBadgeSize.x / 2, y - kBadgeSize.y / 2, kBadgeSize.x, kBadgeSize.y});
        }
    }
}

void Feedback::updateSquash(float dt) {
    SpriteRenderer* renderer = squashed_.get();
    if (!squash_.running()) return;
    // tick stands first so that the timer counts down even when the renderer has gone with its
    // character.
    if (squash_.tick(dt) || !renderer) {
        if (renderer) renderer->setDrawScale({1, 1});
        squashed_ = nullptr;
        return;
    }
    // Springs back with a small overshoot.
    const float t = squash_.t();
    // k starts at 1, passes 0 near t = 0.35, turns negative for the overshoot and is back at 0
    // when t = 1. For a width of 1.2, t = 0.6 gives k of about -0.36 and a width of about 0.93.
    const float k = (1 - t) * std::cos(t * 4.5f);
    renderer->setDrawScale({1 + (squashAmount_.x - 1) * k, 1 + (squashAmount_.y - 1) * k});
}

void Feedback::updateShake(float dt) {
    if (!shake_.running()) return;
    SceneObject* camera = shakenCamera_.get();
    if (!camera || camera->transform().position() != shakeLast_) {
        // The camera went, or the game moved it (a retry): that position wins.
        shake_ = {};
        shakenCamera_ = nullptr;
        return;
    }
    if (shake_.tick(dt)) {
        camera->transform().setPosition(shakeBase_);
        shakenCamera_ = nullptr;
        return;
    }
    const float strength = tuning_.shakeAmplitude * (1 - shake_.t());
    // Each offset is taken from the resting position, not from the last one, so the camera cannot
    // drift. The exact position is remembered to notice a move made by other code.
    shakeLast_ = shakeBase_ + Vec3{shakeRandom() * strength, shakeRandom() * strength, 0};
    camera->transform().setPosition(shakeLast_);
}

void Feedback::updateFlash(float dt) {
    Image* image = flash.get();
    if (!flash_.running() || !image) return;
    if (flash_.tick(dt)) {
        image->object().setActive(false);
        return;
    }
    const float t = flash_.t();
    // Falls off with the square: half way through, a quarter of flashAlpha is left.
    image->color.a = tuning_.flashAlpha * (1 - t) * (1 - t);
}

void Feedback::updateToast(float dt) {
    SceneObject* root = toast.get();
    if (!toast_.running() || !root) return;
    if (toast_.tick(dt)) {
        root->setActive(false);
        return;
    }
    const float shown = toast_.length - toast_.left;
    const float fade = tuning_.toastFade;
    // The nearer end of the toast's time sets the alpha, so one formula fades in and out. With 3
    // seconds and a fade of 0.5, alpha is 0.5 at 0.25 seconds and again at 2.75. A toast shorter
    // than two fades never becomes fully opaque.
    const float a = fade <= 0 ? 1 : std::clamp(std::min(shown, toast_.left) / fade, 0.0f, 1.0f);
    setAlpha(root->getComponent<Image>(), 0.85f * a);
    if (Text* text = toastText.get()) text->color.a = a;
    if (SceneObject* key = toastKey.get()) setAlpha(key->getComponent<Image>(), a);
}

void Feedback::showMotionCaption() {
    if (Text* caption = motionCaption.get())
        caption->setText(reduceMotion_ ? "Reduce motion: on" : "Reduce motion: off");
}

std::array<Color, 2> Feedback::colorsOf(const SceneObject& character) const {
    // A character is named by its number; a copy made by the in-level swap still carries "(Clone)".
    const std::string& name = character.name();
    // For a name of digits alone the search finds nothing and returns npos, which min turns into
    // the length. "7" and "12(Clone)" count as numbered; an empty name or "7b" does not. The limit
    // of two digits keeps stoi in range.
    const size_t digits = std::min(name.find_first_not_of("0123456789"), name.size());
    const bool numbered =
        digits > 0 && digits <= 2 && (digits == name.size() || name.substr(digits) == "(Clone)");
    const int number = numbered ? std::stoi(name.substr(0, digits)) : -1;
    if (number >= 0 && static_cast<size_t>(number) < tuning_.characterColors.size())
        return tuning_.characterColors[static_cast<size_t>(number)];
    // Names without a number and numbers beyond the tuned list both end here.
    return tuning_.snailColors;
}

}  // namespace engine
