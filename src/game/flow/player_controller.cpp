/*
 * Drives the running character from two sides: a per-frame update and the physics contacts. Each
 * frame the look-ahead line finds the tile in front, a tap on it may turn the character or arm a
 * jump, an armed jump is launched, and a slide to the finish's centre line moves on by one step.
 * Contacts are sorted by object name or tag into death, diamonds, start piece, finish, end of game
 * and colour tiles. The two sides meet in shared members, above all ValuePlayLevel, the diamond
 * counts and isMoveCenter. Other managers are reached through their slots, and where a required
 * one is missing the routine ends there with its earlier steps already done, so the order of steps
 * matters.
 */
#include "game/flow/player_controller.hpp"

#include <string>

#include "engine/animation.hpp"
#include "engine/audio.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/layers.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/vec.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/leader_board.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/rotation_camera.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/feedback.hpp"
#include "game/parts/follow_camera.hpp"
#include "game/parts/run_card.hpp"
#include "game/parts/score_manager.hpp"
#include "game/parts/sound.hpp"
#include "game/rules/names.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<PlayerController> PlayerController::_instance;

namespace {

// Points of an arrow tap. A ground tap lowers ClickAddScore to 0 for one arrow, and
// CheckRayCastAndMovement puts this value back.
constexpr int kStartClickScore = 40;
constexpr float kSnailSpeed = 2.6f;
// The limit itself counts as slow: a speed of exactly 4 still plays animStateStr.
constexpr float kAnimFastAbove = 4.0f;

// A null collider is on no layer, so callers may pass an empty look-ahead result without a check.
bool onLayer(const Collider* collider, std::string_view layer) {
    return collider && collider->object().layer() == Layers::id(layer);
}

// A manager through its slot; a missing one is logged with the routine it stops.
template <class T>
T* need(InstanceSlot<T>& slot, std::string_view manager, std::string_view routine) {
    // Logs at each failed call, unlike reportOnce, so it suits taps and contacts rather than
    // checks made every frame.
    T* found = slot.get();
    if (!found)
        log().error("PlayerController: " + std::string(routine) + " stopped: no " + std::string(manager));
    return found;
}

// The root of the level a start piece or finish belongs to: its parent's parent.
SceneObject* levelRootOf(SceneObject& piece, std::string_view routine) {
    // Two steps up, piece to parent to root. Null comes back when either step is missing, and
    // callers must test for it.
    SceneObject* parent = piece.parent();
    SceneObject* root = parent ? parent->parent() : nullptr;
    if (!root)
        log().error("PlayerController: " + std::string(routine) + " stopped: '" + piece.path() +
                    "' does not stand two levels below a level root");
    return root;
}

// The camera's animator returns toward its unrotated state.
void releaseCameraTurn(Animator& animCam) {
    // Clears just the flag that belongs to the state now playing. The state "Rotation" is held by
    // the flag "Right", while "Left" has the same name for both.
    if (animCam.isName("Rotation")) animCam.setBool("Right", false);
    if (animCam.isName("Left")) animCam.setBool("Left", false);
}

}  // namespace

// The key, not the text, decides whether a message is a repeat. A caller that wants one report per
// object puts the object into the key, as greenTile does with the tile's path.
void PlayerController::reportOnce(std::string_view key, std::string_view message) {
    if (reported_.first(key))
        log().error("PlayerController on '" + object().path() + "': " + std::string(message));
}

// ---- Creation and the frame ----

void PlayerController::awake() {
    ClickAddScore = kStartClickScore;
    _instance.claim(this);
    // A body already assigned is kept, and the lookup only fills an empty reference. It has to
    // happen before start, whose MoveUp needs the body.
    if (!_rb) _rb = object().getComponent<Rigidbody>();
    defineAction("PlaySnail", [this] { PlaySnail(); });
}

// Reads the saved progress, finds the components on the character and sets it running upward. The
// colliders and the animator are looked up here and not again, so a component added later is not
// noticed.
void PlayerController::start() {
    SettingsStore& settings = engine().settings();
    CheckColor = true;
    // With isClick set, tapArrow switches off each arrow tile that is tapped.
    if (settings.getInt(progress::kHelpPanel) == 1) isClick = true;
    _audioSource = object().getComponent<AudioSource>();
    ValuePlayLevel = settings.getInt(progress::kValuePlayLevel, 0);
    // A starting value; EnterFinish later puts the finish's collider here as the target of the
    // slide.
    _boxMoveMid = object().getComponent<Collider>();
    if (FollowCamera* follow = FollowCamera::_instance.get()) {
        follow->setup();
    } else {
        log().error("PlayerController: start: no FollowCamera to follow the character");
    }
    Anim = object().getComponent<Animator>();
    _box = object().getComponent<Collider>();
    if (!_box) reportOnce("box", "no collider on the character");
    MoveUp(Direct::Up);
    runRecorder(engine()).runnerPlaced(object());
}

// Taps are read before Jump, so a jump armed by a tap is launched in the same frame.
void PlayerController::update() {
    CheckRayCastAndMovement();
    Jump();
    if (isMoveCenter) {
        if (Collider* target = _boxMoveMid.get()) {
            MoveCenter(*target);
        } else {
            // The finish went away before the character reached its centre line.
            isMoveCenter = false;
        }
    }
}

// SpeedUp is read at the call, so a changed speed has no effect until the next turn. At 2.9, Left
// gives the velocity (-2.9, 0) and a body angle of 90 degrees. Without a Rigidbody the body is not
// turned either.
void PlayerController::MoveUp(Direct direct) {
    Vec2 velocity;
    float angle = 0;
    switch (direct) {
        case Direct::Up:
            velocity = {0, SpeedUp};
            angle = 0;
            break;
        case Direct::Left:
            velocity = {-SpeedUp, 0};
            angle = 90;
            break;
        case Direct::Right:
            velocity = {SpeedUp, 0};
            angle = -90;
            break;
        // JumpUp and values outside the enum leave before velocity or rotation is touched.
        default:
            return;
    }
    if (!_rb) {
        reportOnce("rb", "no Rigidbody: the character cannot run");
        return;
    }
    _rb->setVelocity(velocity);
    rotation = Quat::fromEulerZ(angle);
    // Raising z by the frame time leaves the character turned a hair counter-clockwise of the exact
    // direction.
    Quat applied = rotation;
    // `rotation` keeps the exact direction and only the copy is changed, so the offset does not
    // add up over several turns. Facing up at 60 frames per second, z goes from 0 to about 0.017,
    // a lean of roughly 1.9 degrees. The changed z breaks the unit length, hence the normalising
    // below.
    applied.z += engine().time().deltaTime();
    transform().setRotation(applied.normalized());
}

// Flight and tile colouring run every frame, and everything after the gameTap check runs on a tap
// alone. MoveMent must be refreshed first, because the tap acts on the tile it holds.
void PlayerController::CheckRayCastAndMovement() {
    const std::optional<Vec2> from = castLookAhead();
    if (!from) return;
    Animator* anim = Anim.get();
    if (!anim) {
        reportOnce("anim", "no Animator on the character");
        return;
    }
    followFlight(*anim, *from);

    // May be null when nothing lies ahead. It is dereferenced just where arrow or jumpTile is
    // true, which already proves there is a collider.
    Collider* tile = MoveMent.collider.get();
    const bool arrow = onLayer(tile, names::kArrowLayer);
    const bool jumpTile = onLayer(tile, names::kJumpLayer);
    // Colouring comes before the tap is read, so a tile turns green as soon as the line meets it.
    if ((arrow || jumpTile) && !greenTile(*tile)) return;

    // A tap on a button (the banner's close, the Back button) is not a steering tap.
    if (!gameTap(engine())) return;
    // A tap that turns nothing gets a muted cue, whatever lies ahead.
    if (Feedback* feedback = Feedback::_instance.get(); feedback && !arrow && !jumpTile)
        feedback->groundTap(object());

    // The tile is at most switched off by a tap, not destroyed, so its layer can still be read
    // below.
    if (arrow && !tapArrow(*anim, *tile)) return;
    if (jumpTile && !tapJump(*tile)) return;
    // Returns early so that the reset below does not undo the 0 that tapGround has just set.
    if (onLayer(tile, names::kGroundLayer)) {
        tapGround();
        return;
    }
    // Runs after the arrow has paid out. After a ground tap the next arrow adds 0 and restores 40
    // here, and the arrow after that adds 40 again. A tap with nothing ahead leaves the value as
    // it is.
    if (tile) ClickAddScore = kStartClickScore;
}

// The start point is returned even when the line meets nothing, because the diamond line of
// followFlight begins at the same place.
std::optional<Vec2> PlayerController::castLookAhead() {
    if (!startTransform || !endCast) {
        reportOnce("transforms", "'startTransform' or 'endCast' is not set: no look-ahead line");
        return std::nullopt;
    }
    const Vec3 from3 = startTransform->transform().position();
    const Vec3 to3 = endCast->transform().position();
    const Vec2 from{from3.x, from3.y};
    const auto ahead = physics(engine()).lineCast(from, {to3.x, to3.y}, LayerMask);
    // A miss overwrites the old result with an empty one; otherwise a tap could act on a tile met
    // in an earlier frame.
    MoveMent = ahead ? CastResult{ahead->collider, ahead->point, ahead->fraction} : CastResult{};
    return from;
}

// Whether the character is in a jump is read from the animation, not from IsJump, which Jump
// clears at launch. The tag carries the number of the jump: with _randomFly at 3 the state must be
// tagged "Fly3".
void PlayerController::followFlight(Animator& anim, Vec2 from) {
    const bool inFlight = anim.isTag("Fly" + std::to_string(_randomFly));
    if (!inFlight) {
        if (_box) _box->setTrigger(true);
        return;
    }
    if (startTransform1) {
        // The diamond line looks past the tiles under the jump (the look-ahead's layers), which would
        // otherwise always be the closest thing it crosses and hide every air diamond.
        const Vec3 end = startTransform1->transform().position();
        // Removing the look-ahead's own layers from the default mask leaves those on which an air
        // diamond can be met.
        const auto coin =
            physics(engine()).lineCast(from, {end.x, end.y}, Layers::defaultCastMask() & ~LayerMask);
        _coinRay = coin ? CastResult{coin->collider, coin->point, coin->fraction} : CastResult{};
        // The cast gives a single hit, so at most one diamond is taken per frame this way, and a
        // hit with another name is ignored.
        if (_coinRay && _coinRay.collider->object().name() == names::kDiamondName)
            CollectDiamond(_coinRay.collider->object());
    } else {
        reportOnce("transforms1", "'startTransform1' is not set: no diamond line in flight");
    }
    if (_box) _box->setTrigger(false);
}

// Called every frame while a tile lies ahead, so a missing renderer is reported once per tile path
// instead of in each frame.
bool PlayerController::greenTile(Collider& tile) {
    SpriteRenderer* renderer = tile.object().getComponent<SpriteRenderer>();
    if (!renderer) {
        reportOnce("sprite:" + tile.object().path(),
                   "tile '" + tile.object().path() + "' has no SpriteRenderer: taps on it do nothing");
        return false;
    }
    // A missing green picture leaves the tile's own rather than blanking it.
    if (GreenArrow) renderer->setSprite(GreenArrow);
    return true;
}

// The turn is the last step. If the score or sound manager is missing, the animation has already
// started, but the character keeps its old direction.
bool PlayerController::tapArrow(Animator& anim, Collider& tile) {
    if (Feedback* feedback = Feedback::_instance.get())
        feedback->arrowTap(tile.object(), ClickAddScore, object());
    anim.play(SpeedUp <= kAnimFastAbove ? animStateStr : _animState2);
    if (_box) _box->setTrigger(true);
    if (isClick) tile.object().setActive(false);
    ScoreManager* score = need(ScoreManager::_instance, "ScoreManager", "arrow tap");
    if (!score) return false;
    score->AddScore(ClickAddScore);
    SoundManager* sound = soundManager();
    if (!sound) {
        reportOnce("sound", "no SoundManager in the scene");
        return false;
    }
    sound->playPlayerSound(sound->touchClick, 0.7f);
    // The angle is compared exactly, so arrow tiles need to stand at 0, 90 or 270 degrees. With
    // another angle the tap still earns points and sounds but turns nothing. The 270 of a tile
    // matches the -90 that MoveUp uses for Right.
    const float z = tile.transform().eulerZ();
    if (z == 90.0f) {
        MoveUp(Direct::Left);
    } else if (z == 0.0f) {
        MoveUp(Direct::Up);
    } else if (z == 270.0f) {
        MoveUp(Direct::Right);
    }
    return true;
}

// Only arms the jump: IsJump and _randomFly are left for Jump, which update calls next.
bool PlayerController::tapJump(Collider& tile) {
    RotationCamera* cam = need(RotationCamera::_instance, "RotationCamera", "jump tap");
    if (!cam) return false;
    cam->stopTurns();
    if (Feedback* feedback = Feedback::_instance.get()) feedback->jumpTap(tile.object(), object());
    tile.object().setActive(false);
    IsJump = true;
    // Picks a flight from 1 to 4; the upper bound is left out, as in the pick of a death sound.
    // The number selects the sound and trigger in Jump and the tag that followFlight looks for.
    _randomFly = engine().random().range(1, 5);
    return true;
}

// Without the rotation camera it leaves before the points are zeroed, so the next arrow keeps its
// value.
void PlayerController::tapGround() {
    RotationCamera* cam = need(RotationCamera::_instance, "RotationCamera", "ground tap");
    if (!cam) return;
    cam->stopTurns();
    ClickAddScore = 0;
    if (SoundManager* sound = soundManager()) sound->playPlayerSound(sound->touchClick, 0);
}

// Turns the jump number into a list position and a trigger: 3 gives jump[2] and "Fly3". Number 1
// takes the defaults, jump[0] and plain "Fly", although its flight tag is "Fly1".
void PlayerController::Jump() {
    if (!IsJump) return;
    int element = 0;
    const char* trigger = "Fly";
    switch (_randomFly) {
        case 2:
            element = 1;
            trigger = "Fly2";
            break;
        case 3:
            element = 2;
            trigger = "Fly3";
            break;
        case 4:
            element = 3;
            trigger = "Fly4";
            break;
        default:
            break;
    }
    // A sound list that is too short costs the sound but not the jump, which is still triggered
    // below.
    if (static_cast<size_t>(element) < jump.size()) {
        if (SoundManager* sound = soundManager()) sound->playPlayerSound(jump[element], 1);
    } else {
        reportOnce("jump" + std::to_string(element), "no jump sound " + std::to_string(element) +
                                                         " (the list holds " + std::to_string(jump.size()) +
                                                         ")");
    }
    if (Animator* anim = Anim.get()) anim->setTrigger(trigger);
    // Cleared even without an Animator, so one tap makes one launch attempt.
    IsJump = false;
}

// Moves at a constant pace toward the centre, whatever the distance. At 60 frames per second a
// step is about 0.017 units, less than the 0.02 width of the window around the centre in which the
// slide ends. LeaveFinish ends it as well.
void PlayerController::MoveCenter(Collider& col) {
    _boxMoveMid = &col;
    const float c = col.bounds().center.x;
    const float step = engine().time().deltaTime() * smoothing;
    transform().translate(transform().position().x < c ? Vec3{step, 0, 0} : Vec3{-step, 0, 0});
    const float x = transform().position().x;
    if (c - 0.01f < x && c + 0.01f > x) isMoveCenter = false;
}

void PlayerController::PlaySnail() {
    // Reached through the "PlaySnail" action defined in awake; without a sound manager it does
    // nothing.
    if (SoundManager* sound = soundManager()) sound->OcSenSound();
}

// ---- Contacts ----

void PlayerController::onTriggerEnter(Collider& other) {
    // The first match wins, so the order sets the priority: an object with the hazard name kills
    // even if it also carries a colour tag.
    SceneObject& obj = other.object();
    if (obj.name() == names::kHazardName) {
        Die();
    } else if (obj.name() == names::kDiamondName) {
        PickUp(obj);
    } else if (obj.compareTag(names::kStartTag)) {
        EnterStartPiece(other);
    } else if (obj.name() == names::kFinishName) {
        EnterFinish(other);
    } else if (obj.compareTag(names::kStopTag)) {
        EndOfGame();
    } else {
        // Stops at the first matching tag, so one contact starts at most one colour change.
        for (const names::ColorTile& tile : names::kColorTiles) {
            if (obj.compareTag(tile.tag)) {
                EnterColorTile(tile.tag);
                break;
            }
        }
    }
}

// Arrow and jump tiles are switched off once the character has left them. The finish and the start
// piece have their own clean-up.
void PlayerController::onTriggerExit(Collider& other) {
    SceneObject& obj = other.object();
    if (obj.name() == names::kFinishName) {
        LeaveFinish(other);
    } else if (obj.compareTag(names::kStartTag)) {
        LeaveStartPiece(other);
    } else if (obj.compareTag(names::kRightTag) || obj.compareTag(names::kLeftTag) ||
               obj.compareTag(names::kUpTag) || obj.compareTag(names::kJumpTag)) {
        obj.setActive(false);
    }
}

// Reports the run, clears its counters, stills the cameras, shows the game-over screen and
// destroys the character last. A missing required manager ends the sequence there, and the
// character is then not destroyed.
void PlayerController::Die() {
    constexpr std::string_view routine = "death";
    if (engine().settings().getInt(progress::kCheck) > 1) {
        CharacterManager* characters = need(CharacterManager::_instance, "CharacterManager", routine);
        if (!characters) return;
        characters->CheckRandom = true;
        characters->RandomChar();
    }
    ChangeColorCamera* colors = need(ChangeColorCamera::_instance, "ChangeColorCamera", routine);
    if (!colors) return;
    colors->SnailColor = false;
    ScoreManager* score = need(ScoreManager::_instance, "ScoreManager", routine);
    if (!score) return;
    // The card and the recorder must be told before the score and the diamond count are set to 0
    // below. ValuePlayLevel counts from 0, so the level being played is one higher.
    if (RunCard* card = RunCard::_instance.get())
        card->report(progress::campaignLevel(ValuePlayLevel + 1), score->_score, CountItemsEated, CountItems);
    runRecorder(engine()).fell(progress::campaignLevel(ValuePlayLevel + 1), score->_score, CountItemsEated);
    score->_score = 0;
    posSaveLevel = transform().position();
    if (_rb) _rb->setKinematic(true);
    CountItemsEated = 0;
    RotationCamera* cam = need(RotationCamera::_instance, "RotationCamera", routine);
    if (!cam) return;
    cam->stopZooms();
    cam->stopTurns();
    cam->state = names::kCameraStill;
    GameManager* game = need(GameManager::_instance, "GameManager", routine);
    if (!game) return;
    game->isDead = true;
    colors->zoomIn = false;
    UIManager* ui = need(UIManager::_instance, "UIManager", routine);
    if (!ui) return;
    ui->GameOverShow();
    if (Feedback* feedback = Feedback::_instance.get()) feedback->fall(object());
    SoundManager* sound = soundManager();
    if (!sound) {
        log().error("PlayerController: death stopped: no SoundManager in the scene");
        return;
    }
    // An empty list is caught first, because there would be no valid index to draw.
    if (!DeadSound.empty()) {
        const int pick = engine().random().range(0, static_cast<int>(DeadSound.size()));
        sound->playPlayerSound(DeadSound[pick], 1);
    } else {
        reportOnce("deadSound", "no death sounds");
    }
    // Comes last because the steps above still read the character's position and hand its object
    // to the feedback.
    engine().scene().destroy(&object());
}

void PlayerController::CollectDiamond(SceneObject& diamond) {
    takeDiamond(diamond, "diamond in flight");
}

void PlayerController::PickUp(SceneObject& diamond) {
    takeDiamond(diamond, "pick-up");
}

// Counts the diamond, adds 10 points, plays the sound and refreshes the label. The count lasts
// until death or the finish sets it back to 0.
void PlayerController::takeDiamond(SceneObject& diamond, std::string_view routine) {
    ++CountItemsEated;
    ScoreManager* score = need(ScoreManager::_instance, "ScoreManager", routine);
    if (!score) return;
    score->AddScore(10);
    SoundManager* sound = soundManager();
    if (!sound) {
        log().error("PlayerController: " + std::string(routine) + " stopped: no SoundManager in the scene");
        return;
    }
    sound->playPlayerSound(sound->_diamonSound, 1);
    // Switched off rather than destroyed, so the reference stays usable. The total on the label
    // does not shrink, since CountItems was fixed at the start piece.
    diamond.setActive(false);
    score->ShowLevelDiamonds(CountItemsEated, CountItems);
}

// Sets the run up for the level just entered: saves how far the player has come, notes the level's
// name for a reload, turns the camera upright and counts the diamonds. The saving comes before the
// steps that can end the routine for want of a level root or a diamond group.
void PlayerController::EnterStartPiece(Collider& piece) {
    constexpr std::string_view routine = "start piece";
    SettingsStore& settings = engine().settings();
    RotationCamera* cam = need(RotationCamera::_instance, "RotationCamera", routine);
    if (!cam) return;
    if (Animator* animCam = cam->_animCam.get()) releaseCameraTurn(*animCam);
    // The highest level reached is a level of the campaign, whatever index the run carries.
    const int reached = progress::campaignLevel(ValuePlayLevel + 1);
    // The saved value is only raised here: with 4 saved, reaching 5 stores 5, while replaying
    // level 2 changes nothing.
    if (settings.getInt(progress::kValueMaxLevel) < reached) {
        settings.setInt(progress::kValueMaxLevel, reached);
        settings.flush();
    }
    GameManager* game = need(GameManager::_instance, "GameManager", routine);
    if (!game) return;
    game->UpdateText();
    ScoreManager* score = need(ScoreManager::_instance, "ScoreManager", routine);
    if (!score) return;
    SceneObject* root = levelRootOf(piece.object(), routine);
    if (!root) return;
    game->levelToLoadAgain = root->name();
    if (Camera* main = cam->mainCamera.get()) main->transform().setRotation(Quat::identity());
    SceneObject* diamonds = root->child("Diamond");
    if (!diamonds) {
        log().error("PlayerController: start piece stopped: level '" + root->name() +
                    "' has no child 'Diamond'");
        return;
    }
    // Counts the direct children of "Diamond", whatever their names, so a helper object placed
    // there would raise the total.
    CountItems = static_cast<int32_t>(diamonds->children().size());
    // From its first frame the label counts this level: what the run took of it, of what it holds.
    score->ShowLevelDiamonds(CountItemsEated, CountItems);
    CharacterManager* characters = need(CharacterManager::_instance, "CharacterManager", routine);
    if (!characters) return;
    characters->unlock = true;
    characters->LockCharacter();
}

// The order matters. announceFinish needs ValuePlayLevel before bankFinish raises it, and
// bankFinish needs the diamond count before it is cleared here. If either of the first two steps
// fails, no progress is banked.
void PlayerController::EnterFinish(Collider& finish) {
    LevelManager* levels = announceFinish();
    if (!levels) return;
    RotationCamera* cam = slowDownAtFinish();
    if (!cam) return;
    bankFinish(*levels, *cam);
    CountItemsEated = 0;
    // Gives update the target for the slide that slowDownAtFinish switched on.
    _boxMoveMid = &finish;
}

// ValuePlayLevel has not been raised yet, so here it is still the zero-based index of the level
// just finished.
LevelManager* PlayerController::announceFinish() {
    constexpr std::string_view routine = "finish";
    SettingsStore& settings = engine().settings();
    LeaderBoard* board = need(LeaderBoard::Instance, "LeaderBoard", routine);
    if (!board) return nullptr;
    board->ReportHigherLevel(settings.getInt(progress::kValueMaxLevel) + 1);
    LevelManager* levels = need(LevelManager::_instance, "LevelManager", routine);
    if (!levels) return nullptr;
    // The badge of a level not finished yet goes from the level just finished (a replay of an older level
    // leaves the newest level's badge alone).
    const int button = ValuePlayLevel;
    // The index may lie beyond the map's buttons and an entry may be empty; both cases just skip
    // the badge.
    if (button >= 0 && static_cast<size_t>(button) < levels->Level.size() && levels->Level[button]) {
        if (SceneObject* avata = levels->Level[button]->child("Avata")) avata->setActive(false);
    }
    UIManager* ui = need(UIManager::_instance, "UIManager", routine);
    if (!ui) return nullptr;
    // The saved index is zero-based and not yet raised, so finishing the first level, index 0,
    // passes 2, the number of the next level.
    ui->UpdateText(settings.getInt(progress::kValuePlayLevel) + 2);
    return levels;
}

RotationCamera* PlayerController::slowDownAtFinish() {
    constexpr std::string_view routine = "finish";
    ChangeColorCamera* colors = need(ChangeColorCamera::_instance, "ChangeColorCamera", routine);
    if (!colors) return nullptr;
    colors->SwitchColor(names::kSchemeSlowDown);
    colors->mauTimSpeed = false;
    RotationCamera* cam = need(RotationCamera::_instance, "RotationCamera", routine);
    if (!cam) return nullptr;
    cam->isZoomOut = true;
    colors->SnailColor = false;
    if (Animator* animCam = cam->_animCam.get()) animCam->setSpeed(1);
    if (Animator* anim = Anim.get()) {
        anim->setBool("Change", false);
        anim->setSpeed(1);
    }
    // From the next update on, MoveCenter runs each frame until the character is centred or leaves
    // the finish.
    isMoveCenter = true;
    FollowCamera* follow = need(FollowCamera::_instance, "FollowCamera", routine);
    if (!follow) return nullptr;
    follow->setup();
    CharacterManager* characters = need(CharacterManager::_instance, "CharacterManager", routine);
    if (!characters) return nullptr;
    characters->unlock = true;
    cam->stopTurns();
    if (cam->isZoomin) {
        cam->isZoomin = false;
        cam->isZoomOut = true;
    }
    cam->state = names::kCameraStill;
    return cam;
}

// Moves the run on by one level, books the result, picks the replay or first-finish reward and
// opens the next level.
void PlayerController::bankFinish(LevelManager& levels, RotationCamera& cam) {
    SettingsStore& settings = engine().settings();
    // The raised value serves twice: as the one-based number of the level just finished and as the
    // zero-based index of the next. Finishing index 0 gives 1.
    const int p = ++ValuePlayLevel;
    if (Animator* animCam = cam._animCam.get()) releaseCameraTurn(*animCam);
    settings.setInt(progress::kValuePlayLevel, p);
    settings.flush();

    progress::bookFinish(settings, p, CountItemsEated, CountItems);
    runRecorder(engine()).levelFinished(p, CountItemsEated, CountItems);
    // Read before the next level is opened below; raising the value first would make a first
    // finish look like a replay.
    const int maxLevel = settings.getInt(progress::kValueMaxLevel);
    // A replay: with 5 as the highest level, finishing level 3 plays the level-up sound and hides
    // the cup.
    if (p < maxLevel) {
        if (SoundManager* sound = soundManager()) sound->playPlayerSound(sound->_levelUp, 1);
        show(levels.cupGot, false);
    } else if (maxLevel >= p) {
        show(levels.cupGot, true);
        if (AudioSource* source = _audioSource.get()) {
            // Assigned even when null, so a clip left from earlier is not kept, but playback needs
            // a real clip.
            source->clip = FinishWin;
            if (FinishWin) source->play();
        }
    }
    // The finish opens the next level: leaving the run (or losing it) before the next start piece must
    // not leave that level locked.
    const int next = progress::campaignLevel(p + 1);
    // With 3 saved and 4 as the next level, 4 is stored. A replay finds a higher value and leaves
    // it alone.
    if (maxLevel < next) settings.setInt(progress::kValueMaxLevel, next);
    // The completion mark, the diamond counts and the next level's opening are committed together: a kill
    // between two flushes could otherwise mark the level complete while its diamonds were never banked.
    settings.flush();
    if (GameManager* game = GameManager::_instance.get()) game->UpdateText();
    if (Feedback* feedback = Feedback::_instance.get())
        feedback->finish(object(), p, CountItemsEated, CountItems);
}

// Stops the run for good. A missing score manager skips the record but not the ending. The panel
// shown last also makes PauseMenu::canPause refuse a pause.
void PlayerController::EndOfGame() {
    if (const ScoreManager* score = ScoreManager::_instance.get())
        runRecorder(engine()).endedGame(progress::campaignLevel(ValuePlayLevel + 1), score->_score);
    SpeedUp = kSnailSpeed;
    MoveUp(Direct::Up);
    engine().scene().destroy(&object());
    if (LevelManager* levels = need(LevelManager::_instance, "LevelManager", "end of the game"))
        show(levels->LevelComplete, true);
}

// Straightens the run at once, then changes colours and camera mode, either through the short
// timed sequence or directly in the snail case.
void PlayerController::EnterColorTile(std::string_view tag) {
    const names::ColorTile* tile = names::colorTile(tag);
    if (!tile) {
        log().error("PlayerController: no colour tile '" + std::string(tag) + "'");
        return;
    }
    MoveUp(Direct::Up);
    if (tag == "Blue") {
        ChangeColorCamera* colors = need(ChangeColorCamera::_instance, "ChangeColorCamera", "colour tile");
        if (!colors) return;
        colors->SwitchColor(names::kSchemeBlue);
        // On the first three levels, indices 0 to 2, a blue tile changes the colours alone; from
        // index 3 on the camera mode follows too.
        if (ValuePlayLevel < 3) return;
    }
    // Set in start, so the snail branch below runs only after something outside this class has
    // cleared it.
    if (CheckColor) {
        startSequence(ChangeColor(tile->mode, tile->scheme));
        return;
    }
    RotationCamera* cam = need(RotationCamera::_instance, "RotationCamera", "colour tile");
    if (!cam) return;
    cam->state = tile->snailMode;
    // MoveUp has already run with the old speed, so the slower pace begins at the next turn.
    SpeedUp = kSnailSpeed;
    if (ChangeColorCamera* colors = need(ChangeColorCamera::_instance, "ChangeColorCamera", "colour tile"))
        colors->SwitchColor(names::kSchemeSnail);
}

// Both numbers are passed by value, so nothing from the caller has to outlive the wait. The
// managers are looked up after it, as they may have gone in the meantime.
Sequence PlayerController::ChangeColor(int state, int swithcolor) {
    co_await wait(0.01f);
    RotationCamera* cam = need(RotationCamera::_instance, "RotationCamera", "colour change");
    if (!cam) co_return;
    cam->state = state;
    if (ChangeColorCamera* colors = need(ChangeColorCamera::_instance, "ChangeColorCamera", "colour change"))
        colors->SwitchColor(swithcolor);
}

// Takes back what the finish switched on: the character unlock, the zoom and the slide. The whole
// level is then removed with a delay, not at the moment of leaving.
void PlayerController::LeaveFinish(Collider& finish) {
    constexpr std::string_view routine = "leaving the finish";
    CharacterManager* characters = need(CharacterManager::_instance, "CharacterManager", routine);
    if (!characters) return;
    characters->CheckSound();
    ChangeColorCamera* colors = need(ChangeColorCamera::_instance, "ChangeColorCamera", routine);
    if (!colors) return;
    colors->GiamToc = false;
    characters->unlock = false;
    colors->zoomIn = false;
    RotationCamera* cam = need(RotationCamera::_instance, "RotationCamera", routine);
    if (!cam) return;
    cam->isZoomOut = false;
    isMoveCenter = false;
    if (SceneObject* root = levelRootOf(finish.object(), routine)) engine().scene().destroy(root, 3.0f);
}

void PlayerController::LeaveStartPiece(Collider& piece) {
    MoveUp(Direct::Up);
    UIManager* ui = need(UIManager::_instance, "UIManager", "leaving the start piece");
    if (!ui) return;
    const Bounds box = piece.bounds();
    // Half a unit below the middle of the piece: a centre at (2, 10) gives (2, 9.5, 0).
    ui->pos = Vec3{box.center.x, box.center.y - 0.5f, 0};
    RotationCamera* cam = need(RotationCamera::_instance, "RotationCamera", "leaving the start piece");
    if (!cam) return;
    // Ends a zoom-out that a finish left switched on.
    cam->isZoomOut = false;
}

}  // namespace engine
