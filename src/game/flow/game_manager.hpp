#pragma once

#include <string>
#include <vector>

#include "engine/object.hpp"
#include "engine/vec.hpp"
#include "game/parts/sound_base.hpp"

namespace engine {

struct Template;
class Text;

/// The in-level coordinator: acts on the request flags other components raise (death marker, snail finish,
/// character swap), the Back key, level teardown and rebuild, the highest-level labels and the store pages.
class GameManager : public SoundBase {
  public:
    static InstanceSlot<GameManager> _instance;

    /// Root name of the level being played; the level string a retry rebuilds.
    std::string levelToLoadAgain;
    /// The death marker.
    const Template* xDead = nullptr;
    /// The level roots found by the last DestroyerLevel.
    std::vector<Ref<SceneObject>> Level;
    /// "Destroyer": set right before DestroyerLevel, which does nothing without it.
    bool DesTroyer = false;
    /// Request: place the death marker.
    bool isDead = false;
    /// Labels that show the highest level reached.
    std::vector<Ref<Text>> text;
    Ref<SceneObject> GoogleStoreBT;
    Ref<SceneObject> GoogleStoreBT2;
    /// The pages the two store buttons open (settings); a button without its page is not shown.
    std::string googleStoreUrl;
    std::string developerPageUrl;
    /// Tells the player, for a few seconds, that a page could not be opened.
    Ref<Text> storeNote;
    /// Request: the snail reached the finish; place the next character.
    bool isInstance = false;
    /// Request ("instance new"): place `playerSpawn` at `posNew`.
    bool inStanceNew = false;
    const Template* playerSpawn = nullptr;
    Vec3 posNew;

    void awake() override;
    void update() override;

    /// Sets every label of `text` to "ValueMaxLevel".
    void UpdateText();
    /// Rebuilds the level named by `levelToLoadAgain` when `isLoadLevel` is true.
    void LoadLevelAgain(bool isLoadLevel);
    /// When DesTroyer is set: destroys every object tagged "Level" (DesTroyer clears once one went).
    void DestroyerLevel();
    /// Places the death marker where the character died.
    void InstanceXDead();
    /// Store buttons: open the game's store page / the developer page (addresses are settings); a page that
    /// cannot be opened is said so on `storeNote`.
    void Reatagpstore();
    void Reatappstore();
    /// Shows each store button whose page is set, hides the others.
    void LoadBTStore();

    Vec3 deathMarkerPosition() const { return pos; }

  private:
    void openPage(const std::string& url);
    Sequence hideStoreNote();

    /// The in-level screen is up (a level is being played, or its game-over card shows).
    bool playingLevel() const;

    SequenceId hideNote_ = 0;
    Vec3 pos;
};

/// A trigger that brings in the next level when the character touches it.
class LevelString : public Component {
  public:
    static InstanceSlot<LevelString> _instance;

    /// Level string prefix ("Level") and the number of the level to bring in.
    std::string levelName = "Level";
    int number = 0;

    void awake() override;
    void onTriggerEnter(Collider& other) override;
};

/// A button that opens a web address.
class ShareAndRate : public Component {
  public:
    void RateUs(const std::string& applink);
};

}  // namespace engine
