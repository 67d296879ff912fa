#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/physics.hpp"
#include "engine/vec.hpp"
#include "game/parts/sound_base.hpp"

namespace engine {

struct AudioClip;
struct Sprite;
class Animator;
class AudioSource;
class Collider;
class LevelManager;
class Rigidbody;
class RotationCamera;

/// A line-cast result kept from one frame to the next: the collider met (empty when none, or once it is
/// destroyed), the point met and the fraction of the line.
struct CastResult {
    Ref<Collider> collider;
    Vec2 point;
    float fraction = 0;
    explicit operator bool() const { return static_cast<bool>(collider); }
};

/// The running character: runs straight at `SpeedUp`, looks ahead for arrow and jump tiles, turns and jumps
/// on taps, and acts on what it touches (hazards, diamonds, start piece, finish, colour tiles).
class PlayerController : public SoundBase {
  public:
    enum class Direct : int32_t { Up = 0, Left = 1, Right = 2, JumpUp = 3 };
    /// Speed factor of the slide onto the finish's centre line.
    static constexpr float smoothing = 1.0f;

    static InstanceSlot<PlayerController> _instance;

    /// Running speed used by the next MoveUp, world units per second.
    float SpeedUp = 2.9f;
    int32_t _randomFly = 0;
    std::vector<const AudioClip*> DeadSound;
    bool IsJump = false;
    Ref<AudioSource> _audioSource;
    const AudioClip* FinishWin = nullptr;
    /// Start of both lines; end of the in-flight diamond line; end of the look-ahead line.
    Ref<SceneObject> startTransform;
    Ref<SceneObject> startTransform1;
    Ref<SceneObject> endCast;
    const Sprite* GreenArrow = nullptr;
    Ref<Collider> _box;
    /// Layers the look-ahead line sees.
    uint32_t LayerMask = 0;
    /// The look-ahead line's latest result ("movement": what steers the next tap).
    CastResult MoveMent;
    CastResult _coinRay;
    Ref<Rigidbody> _rb;
    Ref<Collider> _boxMoveMid;
    Ref<Animator> Anim;
    bool isMoveCenter = false;
    /// Where the character died.
    Vec3 posSaveLevel;
    int32_t ClickAddScore = 0;
    /// In-memory copy of the saved "ValuePlayLevel".
    int32_t ValuePlayLevel = 0;
    std::vector<const AudioClip*> jump;
    bool isClick = false;
    bool CheckColor = false;
    /// States played on an arrow tap at a speed of 4 or less, and above 4.
    std::string animStateStr;
    std::string _animState2;
    /// Diamonds taken ("eaten") in the current level this run, and the diamonds the level holds.
    int32_t CountItemsEated = 0;
    int32_t CountItems = 0;
    Quat rotation;

    void awake() override;
    void start() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    /// Sets the running velocity and the body rotation for `direct`; JumpUp changes nothing.
    void MoveUp(Direct direct);
    /// Look-ahead line, flight state, in-flight diamonds and tap handling, as the steps below in this order;
    /// a missing piece a step needs ends the routine there.
    void CheckRayCastAndMovement();
    /// Launches a waiting jump.
    void Jump();
    /// One step of the slide onto `col`'s centre line.
    void MoveCenter(Collider& col);
    void PlaySnail();
    /// The timed colour change: 0.01 s later sets the camera mode `state` and applies scheme `swithcolor`.
    Sequence ChangeColor(int state, int swithcolor);

  private:
    // Steps of CheckRayCastAndMovement.
    /// Casts the look-ahead line into `MoveMent`; its start, or nothing when the line's ends are not set.
    std::optional<Vec2> castLookAhead();
    /// In a jump: the diamond line from `from` collects what it crosses and the collider is solid; else a
    /// trigger.
    void followFlight(Animator& anim, Vec2 from);
    /// Turns the tile ahead green; false when it has no sprite renderer (its taps then do nothing).
    bool greenTile(Collider& tile);
    /// A tap on an arrow tile: the turn, its points and its sound; false where a manager is missing.
    bool tapArrow(Animator& anim, Collider& tile);
    /// A tap on a jump tile arms the jump; false without the rotation camera.
    bool tapJump(Collider& tile);
    /// A tap on plain ground: the next arrow tap earns nothing.
    void tapGround();

    /// Writes `message` to the log once per `key` for this character (per-frame checks would flood it).
    void reportOnce(std::string_view key, std::string_view message);
    void Die();
    void PickUp(SceneObject& diamond);
    void EnterStartPiece(Collider& piece);
    /// The finish, in three steps: reports the level to the leaderboard and updates the map button and
    /// the level label; slows the character and settles the cameras; banks the level in the progress.
    /// Each returns nullptr (or stops) where a manager it needs is missing, ending the finish there.
    void EnterFinish(Collider& finish);
    LevelManager* announceFinish();
    RotationCamera* slowDownAtFinish();
    void bankFinish(LevelManager& levels, RotationCamera& cam);
    void EndOfGame();
    void EnterColorTile(std::string_view tag);
    void LeaveFinish(Collider& finish);
    void LeaveStartPiece(Collider& piece);
    void CollectDiamond(SceneObject& diamond);
    /// What a pick-up and a diamond met in flight both do; `routine` names it in the log.
    void takeDiamond(SceneObject& diamond, std::string_view routine);

    LogOnce reported_;
};

}  // namespace engine
