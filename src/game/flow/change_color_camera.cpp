/*
 * Switches the level between numbered colour schemes and animates the view size, the scales and
 * the running speed around them. SwitchColor does the one-off work: it paints the panel, camera,
 * backgrounds and polygons, records the scheme, then lets a table set the speeds for the level
 * being played. What takes time is left to flags such as mauTimSpeed, SnailColor and GiamToc,
 * which update reads each frame and turns into small lerp steps. start has to collect the sprites
 * first, since without them a switch changes nothing.
 */
#include "game/flow/change_color_camera.hpp"

#include <algorithm>
#include <iterator>

#include "engine/animation.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/image.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/rotation_camera.hpp"
#include "game/parts/follow_camera.hpp"
#include "game/rules/names.hpp"
#include "game/rules/progress.hpp"

namespace engine {

namespace {

constexpr float kEntrySize = 4.32f;
constexpr float kMapOutSize = 18;
constexpr float kMapInSize = 10;
constexpr float kPurpleSize = 6;
constexpr float kSnailSize = 5.5f;
// Running speed shared by scheme 4, which sets it at once, and the finish slow-down, which eases
// toward it.
constexpr float kSlowSpeed = 2.6f;
constexpr Vec3 kMapScale{4, 4, 1};
constexpr Vec3 kUnitScale{1, 1, 1};

}  // namespace

/// One test of a speed table: the level index it matches (exactly, or that index and above) and the values
/// it sets. Negative values, and `change` -1, leave that value alone.
struct ChangeColorCamera::SpeedRow {
    int level;
    bool exact;
    float speed;
    float animSpeed;
    float camSpeed;
    int change;
    float smoothing;
};

namespace {

using Row = ChangeColorCamera::SpeedRow;
// For camSpeed and smoothing only: applySpeeds tests those two for a negative value, but writes
// speed and animSpeed as they stand.
constexpr float kKeep = -1;
constexpr int kKeepChange = -1;

// The difficulty curve: each matching row, in order, sets its values over those of earlier rows.
// Scheme 0 (green) also steadies the follow camera on the fast levels.
const Row kTableA[] = {
    {2, true, 3.5f, 1.22f, kKeep, 0, kKeep},
    {9, false, 3.7f, 1.3f, kKeep, 0, kKeep},
    {16, false, 4.1f, 1.4f, kKeep, 1, 18},
    {23, false, 4.35f, 1.9f, kKeep, 1, 14},
};
// At level 20 the rows for 10 and 17 both match and the later one leaves 4.1, 1.6 and 1.2. Levels
// 4 to 9 match no row, so the speeds of the scheme before stay.
const Row kTableB[] = {
    {3, true, 3.2f, 1.14f, kKeep, 0, kKeep},
    {10, false, 3.7f, 1.3f, 1.0f, 0, kKeep},
    {17, false, 4.1f, 1.6f, 1.2f, 1, kKeep},
    {39, false, 4.5f, 1.88f, 1.2f, 1, kKeep},
};
// The 18 row is tested before the 16 row, so its values never survive; it is kept as tuned.
const Row kTableC[] = {
    {11, false, 3.6f, 1.32f, 0.8f, kKeepChange, kKeep},
    {18, false, 3.99f, 1.45f, 0.8f, kKeepChange, kKeep},
    {16, false, 4.1f, 1.5f, 1.2f, 1, kKeep},
    {26, false, 4.4f, 1.55f, 1.2f, 1, kKeep},
    {40, false, 4.5f, 1.88f, 1.2f, 1, kKeep},
    {55, false, 5.0f, 2.1f, 1.41f, 1, kKeep},
    {100, false, 5.0f, 2.55f, 1.41f, 1, kKeep},
};
const Row kTableD[] = {
    {4, true, 3.5f, 1.35f, kKeep, 0, kKeep},   {12, false, 4.0f, 1.55f, 0.9f, 0, kKeep},
    {19, false, 4.5f, 1.82f, 1.23f, 1, kKeep}, {40, false, 5.0f, 2.0f, 1.41f, 1, kKeep},
    {65, false, 5.3f, 2.11f, 1.48f, 1, kKeep},
};
const Row kTableE[] = {
    {1, true, 3.0f, 1.1f, kKeep, 0, kKeep},   {7, true, 3.2f, 1.0f, kKeep, 0, kKeep},
    {14, false, 3.5f, 1.1f, 0.9f, 0, kKeep},  {21, false, 4.2f, 1.5f, 1.2f, 1, kKeep},
    {40, false, 4.5f, 1.86f, 1.3f, 1, kKeep}, {65, false, 5.3f, 2.11f, 1.48f, 1, kKeep},
};
const Row kTableF[] = {
    {8, false, 2.9f, 1.2f, 1.0f, 0, kKeep},
    {22, false, 4.5f, 1.82f, 1.18f, 1, kKeep},
    {40, false, 5.0f, 2.0f, 1.41f, 1, kKeep},
    {65, false, 5.15f, 2.2f, 1.5f, 1, kKeep},
};

// The character now playing, if it has its animation controller.
PlayerController* animatedPlayer() {
    // Callers use Anim without testing it, so a character still lacking its animator counts as
    // none.
    PlayerController* player = PlayerController::_instance.get();
    return player && player->Anim ? player : nullptr;
}

}  // namespace

InstanceSlot<ChangeColorCamera> ChangeColorCamera::_instance;

void ChangeColorCamera::awake() {
    _instance.claim(this);
    SnailColor = false;
}

// The key, not the text, decides what is a repeat: a second message under the same key stays
// silent even if its numbers differ.
void ChangeColorCamera::reportOnce(const std::string& key, const std::string& message) const {
    if (!reported_.first(key)) return;
    log().error("ChangeColorCamera on " + object().path() + ": " + message);
}

void ChangeColorCamera::start() {
    showBackgrounds(true, "start");
    sprites.clear();
    // Renderers inactive at this moment are left out, so one switched on later does not follow the
    // polygon picture.
    for (SpriteRenderer* renderer : object().getComponentsInChildren<SpriteRenderer>())
        if (renderer->isActiveAndEnabled()) sprites.emplace_back(renderer);
    _camera = object().getComponent<Camera>();
    if (!_camera) log().error("ChangeColorCamera on " + object().path() + ": no Camera on this object");
    // The map zoom scales these a step each game frame: drawn carried on between them.
    for (const Ref<SceneObject>& scaled : {scaleObj, scaleSnail})
        if (scaled) engine().motion().carry(*scaled);
}

// Checks the colour, the panel and the camera before writing to either target, so a failure never
// leaves the two in different colours.
bool ChangeColorCamera::paint(int colour, const char* scheme) {
    const std::string where = "ChangeColorCamera::SwitchColor(" + std::string(scheme) + "): ";
    // The upper bound alone is tested: SwitchColor has already turned away negative numbers, which
    // would wrap to a huge index in the cast below.
    if (colour >= static_cast<int>(color.size())) {
        log().error(where + "no colour " + std::to_string(colour) + " (color has " +
                    std::to_string(color.size()) + ")");
        return false;
    }
    Image* panel = panelColorOver ? panelColorOver->getComponent<Image>() : nullptr;
    if (!panel) {
        log().error(where + "panelColorOver is empty or has no Image");
        return false;
    }
    if (!_camera) {
        log().error(where + "no camera to colour");
        return false;
    }
    const Color c = color[static_cast<size_t>(colour)];
    panel->color = c;
    _camera->setBackground(c);
    return true;
}

bool ChangeColorCamera::showBackgrounds(bool normal, const char* scheme) {
    if (BG.size() < 2 || !BG[0] || !BG[1]) {
        log().error("ChangeColorCamera::" + std::string(scheme) + ": BG needs two live background objects");
        return false;
    }
    BG[0]->setActive(normal);
    BG[1]->setActive(!normal);
    return true;
}

// Returns false only for an index past the list. A missing picture still counts as done, so the
// scheme goes on to set its speeds.
bool ChangeColorCamera::setPolygon(int index, const char* scheme) {
    if (index >= static_cast<int>(daGiac.size())) {
        log().error("ChangeColorCamera::SwitchColor(" + std::string(scheme) + "): no polygon " +
                    std::to_string(index) + " (daGiac has " + std::to_string(daGiac.size()) + ")");
        return false;
    }
    const Sprite* polygon = daGiac[static_cast<size_t>(index)];
    if (!polygon) {
        // A picture that was not found keeps the one shown, rather than blanking the polygons.
        reportOnce("polygon " + std::to_string(index),
                   "polygon picture " + std::to_string(index) + " is missing");
        return true;
    }
    for (const Ref<SpriteRenderer>& renderer : sprites)
        if (renderer) renderer->setSprite(polygon);
    return true;
}

// A missing animator is reported once and skipped, so the caller's other speed changes still take
// effect.
void ChangeColorCamera::setCameraAnimSpeed(float speed) const {
    RotationCamera* rotation = RotationCamera::_instance.get();
    if (!rotation || !rotation->_animCam) {
        reportOnce("animCam", "no camera animator to set the speed of (RotationCamera::_animCam)");
        return;
    }
    rotation->_animCam->setSpeed(speed);
}

void ChangeColorCamera::applySpeeds(const SpeedRow* rows, size_t count) const {
    PlayerController* player = animatedPlayer();
    if (!player) return;
    const int level = engine().settings().getInt(progress::kValuePlayLevel);
    // No early exit: the last matching row wins, value by value. Scheme 0 at level 23 passes
    // through 3.7 and 4.1 to end on speed 4.35, and through smoothing 18 to end on 14.
    for (size_t i = 0; i < count; ++i) {
        const SpeedRow& row = rows[i];
        if (row.exact ? level != row.level : level < row.level) continue;
        player->SpeedUp = row.speed;
        player->Anim->setSpeed(row.animSpeed);
        if (row.camSpeed >= 0) setCameraAnimSpeed(row.camSpeed);
        if (row.change >= 0) player->Anim->setBool("Change", row.change == 1);
        // The tables of the other schemes keep the smoothing, so what scheme 0 sets here outlasts
        // a switch of colour.
        if (row.smoothing >= 0) {
            if (FollowCamera* follow = FollowCamera::_instance.get())
                follow->smoothing = row.smoothing;
            else
                reportOnce("follow", "no FollowCamera to set the smoothing of");
        }
    }
}

void ChangeColorCamera::slowDownForFinish() {
    SwitchColor(names::kSchemeSlowDown);
    mauTimSpeed = false;
    SnailColor = false;
}

void ChangeColorCamera::SwitchColor(int colorStr) {
    // With ten colours, a caller counting one past the last sends 10 and gets scheme 0; the range
    // test below would refuse it. The wrap moves with the list: with seven colours, 7 would mean
    // scheme 0 instead of the slow-down.
    if (colorStr == static_cast<int>(color.size())) colorStr = 0;
    if (colorStr < 0 || colorStr > 9) {
        log().error("ChangeColorCamera::SwitchColor: no scheme " + std::to_string(colorStr));
        return;
    }
    // The schemes paint the polygons under the camera; with none collected there is nothing to switch.
    if (std::none_of(sprites.begin(), sprites.end(), [](const Ref<SpriteRenderer>& r) { return bool(r); }))
        return;
    // While the snail colouring is on, 8 and 9 still get through; the plain colours and the
    // slow-down do not.
    if (SnailColor && colorStr <= 7) return;

    const std::string name = std::to_string(colorStr);
    // Points into name, which therefore has to live until the function returns.
    const char* scheme = name.c_str();
    // Paints nothing, so scheme_ keeps the colour last shown; update does the braking, a step per
    // frame.
    if (colorStr == 7) {
        GiamToc = true;
        mauTimSpeed = false;
        return;
    }
    if (colorStr == 8) {
        if (!paint(8, scheme) || !showBackgrounds(false, scheme)) return;
        scheme_ = 8;
        mauTimSpeed = false;
        SnailColor = true;
        setCameraAnimSpeed(1);
        return;
    }
    if (colorStr == 9) {
        if (!paint(9, scheme) || !showBackgrounds(true, scheme)) return;
        scheme_ = 9;
        // The result is dropped on purpose of order: scheme_ is already 9, and the level map
        // counts as shown even without this picture.
        setPolygon(1, scheme);
        return;
    }

    // Schemes 0 to 6: colour, backgrounds and polygon, then the speeds of this colour at this level.
    if (!paint(colorStr, scheme) || !showBackgrounds(true, scheme) || !setPolygon(colorStr, scheme)) return;
    // Reached only after all three steps succeeded. A failure keeps the old scheme_ and speeds,
    // though the colour may have changed by then.
    scheme_ = colorStr;
    SnailColor = false;
    mauTimSpeed = colorStr == 4;
    switch (colorStr) {
        case 0:
            applySpeeds(kTableA, std::size(kTableA));
            break;
        case 1:
            applySpeeds(kTableB, std::size(kTableB));
            break;
        case 2:
            applySpeeds(kTableC, std::size(kTableC));
            break;
        case 3:
            applySpeeds(kTableD, std::size(kTableD));
            break;
        case 4:
            // This scheme has one fixed speed at every level; its animator settings come from
            // update while mauTimSpeed is set.
            if (PlayerController* player = animatedPlayer()) player->SpeedUp = kSlowSpeed;
            break;
        case 5:
            applySpeeds(kTableE, std::size(kTableE));
            break;
        case 6:
            applySpeeds(kTableF, std::size(kTableF));
            break;
        default:
            break;
    }
}

void ChangeColorCamera::setViewSize(Camera* camera, float size) {
    if (!camera) {
        reportOnce("view", "no camera to zoom");
        return;
    }
    // Written as a negation so that NaN is refused too; a plain size <= 0 would let it through.
    if (!(size > 0)) {
        reportOnce("size", "a zoom aims at a view size that is not positive (" + std::to_string(size) + ")");
        return;
    }
    camera->setSize(size);
}

void ChangeColorCamera::startEntryZoom() {
    // update tests transition before zoomIn and would cancel the entry zoom if this stayed set.
    transition = false;
    zoomIn = true;
    timeZoomIn = 0;
    elapsed = 0.01f;
    stopZooms();
    timeMapIn = 0;
    timeMapout = 0;
}

void ChangeColorCamera::update() {
    const float h = engine().time().deltaTime();
    // The entry, game-over and map zooms move the main camera, while the purple and snail modes
    // move _camera, the one on this object.
    Camera* view = engine::mainCamera(engine());
    auto viewSize = [&] { return view ? view->size() : 0.0f; };

    if (transition) {
        // Game over: ease from where the view is toward Zoom2 over `duration`.
        Zoom1 = viewSize();
        // Zoom1 is read afresh each frame, so the growing fraction applies to the distance left:
        // with 8 to go and 0.25 the view moves 2, and the next step starts from 6. A duration of
        // zero or less jumps to the end instead of dividing by it.
        if (duration > 0)
            elapsed += h / duration;
        else
            elapsed = 1;
        setViewSize(view, lerp(Zoom1, Zoom2, elapsed));
        zoomIn = false;
        timeZoomIn = 0;
    } else if (zoomIn) {
        // Level entry: settle on 4.32 within one second.
        transition = false;
        // elapsed also drives the map scaling below, which therefore covers 1% of the remaining
        // way per frame while the entry zoom is on.
        elapsed = 0.01f;
        timeZoomIn += h;
        ZoomIn1 = viewSize();
        ZoomIn2 = kEntrySize;
        setViewSize(view, lerp(ZoomIn1, kEntrySize, timeZoomIn));
    }

    if (isZoomOut) {
        timeMapout += h * 0.5f;
        setViewSize(view, lerp(viewSize(), kMapOutSize, timeMapout));
        if (scaleObj) {
            scaleObj->transform().setLocalScale(lerp(scaleObj->transform().localScale(), kMapScale, elapsed));
            // The snail's scale starts from the one just given to scaleObj, not from its own. With
            // elapsed 0.01, scaleObj goes from 1 to 1.03 and the snail gets 1.0597.
            if (scaleSnail)
                scaleSnail->transform().setLocalScale(
                    lerp(scaleObj->transform().localScale(), kMapScale, elapsed));
        } else {
            reportOnce("scaleObj", "scaleObj is empty");
        }
    }

    if (isZoomIn) {
        timeMapIn += h / 0.3f;
        // Both ends are fixed, so the view starts at 18 whatever its size was. After 0.15 s the
        // fraction is 0.5 and the size 14.
        setViewSize(view, lerp(kMapOutSize, kMapInSize, timeMapIn));
        if (scaleObj)
            scaleObj->transform().setLocalScale(
                lerp(scaleObj->transform().localScale(), kUnitScale, elapsed));
        else
            reportOnce("scaleObj", "scaleObj is empty");
    }

    if (mauTimSpeed) {
        if (PlayerController* player = animatedPlayer()) {
            if (_camera) setViewSize(_camera.get(), lerp(_camera->size(), kPurpleSize, h * 0.22f));
            // h is not summed up here, so the speed does not build over time: a frame of 0.02 s
            // gives 1.08.
            setCameraAnimSpeed(lerp(1, 3, h + h));
            player->Anim->setBool("Change", true);
        }
    }

    if (SnailColor) {
        mauTimSpeed = false;
        if (_camera) setViewSize(_camera.get(), lerp(_camera->size(), kSnailSize, h * 0.8f));
        if (scaleObj && scaleSnail)
            scaleSnail->transform().setLocalScale(
                lerp(scaleObj->transform().localScale(), kMapScale, h * 0.4f));
    }

    // Moves a share of the remaining gap each frame: at 0.02 s the share is 0.12, so a speed of
    // 4.6 drops to 4.36. No animator is needed, hence the plain instance.
    if (GiamToc) {
        if (PlayerController* player = PlayerController::_instance.get())
            player->SpeedUp = lerp(player->SpeedUp, kSlowSpeed, h * 6);
    }
}

}  // namespace engine
