#pragma once

#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/sequence.hpp"

namespace engine {

struct AudioClip;
class AudioSource;
class Image;
class SceneObject;
struct Sprite;
struct Template;

/// The roster of the 20 characters: which buttons are unlocked by the highest level reached, the
/// announcement of a newly available character, the current choice (one fixed character or several drawn
/// at random) and the face of the current choice.
class CharacterManager : public Component {
  public:
    static constexpr int kCharacters = 20;
    static constexpr int kVoicesPerCharacter = 3;

    static InstanceSlot<CharacterManager> _instance;

    /// The character buttons, index = character number; each has the children "Lock" and "Choose".
    std::vector<Ref<SceneObject>> characters;
    /// Copy of the saved "Choosed" entries made by UpdateSelect; 20 zeros from the first frame on.
    std::vector<int> CharacterValue;
    /// Per character, chosen as the selection handlers see it; 20 false values from the first frame on.
    std::vector<bool> click;
    /// The number of chosen characters ("Check"); follows the saved "Choosed" entries.
    int count = 0;
    /// Gate of the next lock pass: LockCharacter acts only while it is set, and clears it.
    bool unlock = false;
    /// Character number of the last random pick ("RandomNumber").
    int aa = 0;
    /// The "ValueMaxLevel" read by the last lock pass that acted.
    int vavlueLevel = 0;
    /// The faces, index = character number.
    std::vector<const Sprite*> characterSprite;
    /// The face image of the current choice.
    Ref<Image> thisSprite;
    /// The unlock banner's face image (characters 1 and 4 to 19) and its second one (characters 2 and 3).
    Ref<Image> faceUnlock;
    Ref<Image> faceUnlock2;
    /// Voice clips, three per character: 3k to 3k + 2 belong to character k.
    std::vector<const AudioClip*> characterClip;
    /// Plays the voices and the unlock sound.
    Ref<AudioSource> _audioSource;
    const AudioClip* heroUnlock = nullptr;
    /// The unlock banner (holds faceUnlock and faceUnlock2).
    Ref<SceneObject> FaceUnLockLevel;
    /// The face image follows the chosen character.
    bool checkFace = false;
    /// Random mode: RandomChar draws only while it is set.
    bool CheckRandom = false;
    /// The random pool: character templates, one entry per chance.
    std::vector<const Template*> _gameObjlist;

    void awake() override;
    void start() override;
    /// The reset key: "a" opens the erase dialog, which asks before anything is erased.
    void update() override;

    /// Locks or unlocks every button from the highest level reached and the sign-in reward.
    void LockCharacter();
    /// Announces a character that has just become available, once (its unlock slot is written), and adds
    /// it to the choice unless it is chosen already. While the banner cannot be seen (its screen is hidden)
    /// the announcement, and the change of the choice with it, waits until it can.
    void CheckSound();
    /// Announcements waiting for the banner's screen, by character number.
    const std::vector<int>& heldAnnouncements() const { return held_; }
    /// Records the unlock of character 1 when the highest level is exactly 2 and nothing is recorded yet.
    void CheckUnLockedLevel();
    /// Shows the face of the chosen character (the highest-numbered one) while in face mode.
    void CheckFace();
    /// Draws a character from the pool while in random mode and shows its face.
    void RandomChar();
    /// Brings marks, `click`, the pool and the spawn template in line with the saved choice.
    void UpdateSelect();

    // The character buttons' handlers: each adds its character to the choice or takes it out.
    void SelectCharacter0() { SelectCharacter(0); }
    void SelectCharacter1() { SelectCharacter(1); }
    void SelectCharacter2() { SelectCharacter(2); }
    void SelectCharacter3() { SelectCharacter(3); }
    void SelectCharacter4() { SelectCharacter(4); }
    void SelectCharacter5() { SelectCharacter(5); }
    void SelectCharacter6() { SelectCharacter(6); }
    void SelectCharacter7() { SelectCharacter(7); }
    void SelectCharacter8() { SelectCharacter(8); }
    void SelectCharacter9() { SelectCharacter(9); }
    void SelectCharacter10() { SelectCharacter(10); }
    void SelectCharacter11() { SelectCharacter(11); }
    void SelectCharacter12() { SelectCharacter(12); }
    void SelectCharacter13() { SelectCharacter(13); }
    void SelectCharacter14() { SelectCharacter(14); }
    void SelectCharacter15() { SelectCharacter(15); }
    void SelectCharacter16() { SelectCharacter(16); }
    void SelectCharacter17() { SelectCharacter(17); }
    void SelectCharacter18() { SelectCharacter(18); }
    void SelectCharacter19() { SelectCharacter(19); }

    /// The level that unlocks character k (1 to 18), or -1 for one unlocked otherwise.
    static int unlockLevel(int k);

  private:
    /// How many "Choosed" entries are 1.
    int chosenCount() const;
    /// Timed: hides the unlock banner 2 seconds later.
    Sequence deactiveFaceUnlock();
    void SelectCharacter(int k);
    /// Banner, sound, and the character added to the choice. False when something it needs is missing.
    bool announce(int k);
    /// Whether the unlock banner would be seen if shown now.
    bool bannerCanShow() const;
    /// Makes the held announcements once the banner can be seen.
    void announceHeld();

    std::vector<int> held_;
    /// The button of character k, or nullptr with an error line naming `routine`.
    SceneObject* button(int k, std::string_view routine) const;
    /// Shows or hides child `mark` ("Lock" / "Choose") of character k's button; false (logged) when missing.
    bool showMark(int k, std::string_view mark, bool visible, std::string_view routine) const;
    /// Locks or unlocks character k's button; false (logged) when it or its lock mark is missing.
    bool setLocked(int k, bool locked, std::string_view routine) const;
    /// Character k's template, or nullptr with an error line naming `routine`.
    const Template* characterTemplate(int k, std::string_view routine) const;
    /// Sets the spawn template of the in-level screens; false (logged) without them.
    bool setSpawnTemplate(const Template* source, std::string_view routine) const;
    /// Shows character k's face on `image`; false (logged) when the image or the face is missing.
    bool showFace(const Ref<Image>& image, int k, std::string_view routine) const;
    /// Plays `clip` on the voice source; false (logged) when either is missing.
    bool play(const AudioClip* clip, std::string_view routine) const;
};

}  // namespace engine
