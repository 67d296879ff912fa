/*
 * Keeps the character roster: which characters are locked, which are chosen, and whose face and
 * template come next. The settings hold the lasting state, while count, CharacterValue, click and
 * the template pool _gameObjlist are working copies of it. start sizes the copies before
 * UpdateSelect fills them, and a tap or an announcement that comes earlier is refused. Helpers log
 * their reason and return false, and callers stop at that point. Unlock news that could not be
 * seen is held and given out by update once the banner can show.
 */
#include "game/flow/character_manager.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/erase_dialog.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<CharacterManager> CharacterManager::_instance;

namespace {

/// Logs why `routine` stopped; always false, so callers can `return fail(...)`.
bool fail(std::string_view routine, const std::string& why) {
    log().error("CharacterManager: " + std::string(routine) + " stopped: " + why);
    return false;
}

std::string characterPath(int k) {
    return "Prefabs/Character/" + std::to_string(k);
}

/// The character number a template's name holds, or -1 when it is not one.
int characterNumber(const std::string& name) {
    int value = -1;
    const char* end = name.data() + name.size();
    const auto [at, error] = std::from_chars(name.data(), end, value);
    // The whole name has to be the number: "7" gives 7, but "7b" stops before the end and gives
    // -1, as does an empty name.
    if (error != std::errc() || at != end || value < 0 || value >= CharacterManager::kCharacters) return -1;
    return value;
}

}  // namespace

int CharacterManager::unlockLevel(int k) {
    // Character k (1 to 18) opens at this highest level; the steps are uneven on purpose.
    static constexpr int levels[] = {-1, 2,  5,  10, 15, 17, 20, 23, 25, 27,
                                     30, 35, 40, 45, 50, 55, 60, 65, 70};
    // Answers -1 for 0 and 19 as well, since neither opens by a level of its own. Entries 1 to 8
    // match kSwapLevels of the in-level swap, which shares the same unlock slots, so a change to
    // one needs the other.
    if (k < 1 || k >= static_cast<int>(std::size(levels))) return -1;
    return levels[k];
}

void CharacterManager::awake() {
    _instance.claim(this);
    defineAction("LockCharacter", [this] { LockCharacter(); });
    defineAction("CheckSound", [this] { CheckSound(); });
    defineAction("CheckUnLockedLevel", [this] { CheckUnLockedLevel(); });
    defineAction("CheckFace", [this] { CheckFace(); });
    defineAction("RandomChar", [this] { RandomChar(); });
    defineAction("UpdateSelect", [this] { UpdateSelect(); });
    // k is captured by value because the actions outlive the loop; a reference would dangle.
    for (int k = 0; k < kCharacters; ++k)
        defineAction("SelectCharacter" + std::to_string(k), [this, k] { SelectCharacter(k); });
}

void CharacterManager::start() {
    constexpr std::string_view routine = "start";
    if (!FaceUnLockLevel) {
        fail(routine, "no unlock banner (FaceUnLockLevel)");
        return;
    }
    FaceUnLockLevel->setActive(false);
    SettingsStore& settings = engine().settings();
    aa = settings.getInt(progress::kRandomNumber);
    // Arms LockCharacter, which returns at once otherwise and disarms itself after a complete
    // pass.
    unlock = true;
    count = settings.getInt(progress::kCheck);
    CharacterValue.assign(kCharacters, 0);
    if (!CheckRandom) {
        checkFace = true;
        CheckFace();
    } else if (!checkFace) {
        RandomChar();
    }
    LockCharacter();
    // UpdateSelect needs an entry per button in both click and CharacterValue. SelectCharacter and
    // announce also test the size of click to tell whether start has come this far.
    click.assign(kCharacters, false);
    UpdateSelect();

    // The count follows the saved choices (an old save may hold a count that drifted from them).
    count = chosenCount();
    if (settings.getInt(progress::kCheck) != count) settings.setInt(progress::kCheck, count);
    if (count != 0) return;
    // Nobody chosen (the first run, or a save that lost its choice): character 0 becomes the choice, in the
    // handlers' view and the pool as well, so a tap on it cannot count it twice.
    count = 1;
    settings.setInt(progress::kCheck, 1);
    settings.setInt(progress::choosed(0), 1);
    UpdateSelect();
}

// Counted afresh from the saved flags rather than stepped up and down, so a repeated choice cannot
// push the number off.
int CharacterManager::chosenCount() const {
    SettingsStore& settings = engine().settings();
    int chosen = 0;
    for (int k = 0; k < kCharacters; ++k)
        if (settings.getInt(progress::choosed(k)) == 1) ++chosen;
    return chosen;
}

void CharacterManager::update() {
    announceHeld();
    if (!engine().input().keyDown("a")) return;
    // A stray key must not wipe the progress: the key asks first.
    EraseDialog* dialog = EraseDialog::_instance.get();
    if (!dialog) {
        log().error("CharacterManager: key A: no erase dialog in the scene; progress is kept");
        return;
    }
    dialog->Open();
}

void CharacterManager::LockCharacter() {
    constexpr std::string_view routine = "lock pass";
    if (!unlock) return;
    SettingsStore& settings = engine().settings();
    vavlueLevel = settings.getInt(progress::kValueMaxLevel);
    // Locks the whole roster first, then opens what the level allows: at highest level 10,
    // characters 0 to 3. An empty button slot is passed over here but ends the pass when it should
    // be opened. An early return leaves unlock set, so the next call starts over.
    for (size_t k = 0; k < characters.size(); ++k) {
        if (!characters[k]) continue;
        if (!setLocked(static_cast<int>(k), true, routine)) return;
    }
    if (vavlueLevel >= 0 && !setLocked(0, false, routine)) return;
    for (int k = 1; k <= 18; ++k) {
        if (vavlueLevel >= unlockLevel(k) && !setLocked(k, false, routine)) return;
    }
    if (settings.getInt(progress::kFBCharacter) == 1) {
        if (!setLocked(19, false, routine)) return;
        // Slot k - 1 belongs to character k, so 18 is character 19's. Once it is recorded here,
        // CheckSound no longer lists that character as due.
        settings.setInt(progress::unlocked(18), 1);
    }
    unlock = false;
}

void CharacterManager::CheckSound() {
    SettingsStore& settings = engine().settings();
    std::vector<int> due;
    for (int k = 1; k <= 18; ++k) {
        // vavlueLevel comes from the last full run of LockCharacter, which therefore has to go
        // first. The match is exact: a character whose level is already passed is not announced.
        if (vavlueLevel == unlockLevel(k) && settings.getInt(progress::unlocked(k - 1)) == 0)
            due.push_back(k);
    }
    if (settings.getInt(progress::kFBCharacter) == 1 && settings.getInt(progress::unlocked(18)) == 0)
        due.push_back(19);
    if (!bannerCanShow()) {
        // Nobody would see the banner (the map is up, say, at the sign-in): the news waits for the level
        // screen, and so does the change of the choice it brings.
        for (int k : due)
            if (std::find(held_.begin(), held_.end(), k) == held_.end()) held_.push_back(k);
        return;
    }
    for (int k : due)
        if (!announce(k)) return;
}

// Looks at the parent because the banner itself is inactive between announcements. Without a
// banner the answer is true, so that announce runs and reports what is missing.
bool CharacterManager::bannerCanShow() const {
    SceneObject* banner = FaceUnLockLevel.get();
    SceneObject* holder = banner ? banner->parent() : nullptr;
    return !holder || holder->activeInHierarchy();
}

void CharacterManager::announceHeld() {
    if (held_.empty() || !bannerCanShow()) return;
    SettingsStore& settings = engine().settings();
    // The list is emptied before the first announcement, so a failure drops the rest instead of
    // repeating the same error every frame.
    for (int k : std::exchange(held_, {})) {
        // Announced meanwhile some other way: once is enough.
        if (settings.getInt(progress::unlocked(k - 1)) == 1) continue;
        if (!announce(k)) return;
    }
}

// Shows the banner, records the unlock, then makes the character a chosen one and the next to
// spawn. A failure before the slot is written leaves the character due again; a later one does not
// bring the banner back.
bool CharacterManager::announce(int k) {
    constexpr std::string_view routine = "announcement";
    if (!FaceUnLockLevel) return fail(routine, "no unlock banner (FaceUnLockLevel)");
    FaceUnLockLevel->setActive(true);
    if (!play(heroUnlock, routine)) return false;
    const bool second = k == 2 || k == 3;
    const Ref<Image>& shown = second ? faceUnlock2 : faceUnlock;
    const Ref<Image>& hidden = second ? faceUnlock : faceUnlock2;
    if (!shown || !hidden) return fail(routine, "the unlock banner lacks its face images");
    hidden->object().setActive(false);
    shown->object().setActive(true);
    if (!showFace(shown, k, routine)) return false;
    startSequence(deactiveFaceUnlock());

    // Announced once: the unlock slot stops the next announcement (no other writer has slots 8 to 17).
    SettingsStore& settings = engine().settings();
    settings.setInt(progress::unlocked(k - 1), 1);

    const Template* source = characterTemplate(k, routine);
    if (!source) return false;
    if (static_cast<size_t>(k) >= click.size())
        return fail(routine,
                    "no choice state for character " + std::to_string(k) + " (before the first frame?)");
    // A character chosen earlier is already counted, so the pool and the count stay as they are.
    if (settings.getInt(progress::choosed(k)) != 1) {
        _gameObjlist.push_back(source);
        settings.setInt(progress::choosed(k), 1);
        count = chosenCount();
        settings.setInt(progress::kCheck, count);
    }
    click[k] = true;
    if (!showMark(k, "Choose", true, routine)) return false;
    return setSpawnTemplate(source, routine);
}

Sequence CharacterManager::deactiveFaceUnlock() {
    co_await wait(2.0f);
    // Tested again after the wait, since the banner can be gone two seconds later.
    if (FaceUnLockLevel) FaceUnLockLevel->setActive(false);
}

void CharacterManager::CheckUnLockedLevel() {
    SettingsStore& settings = engine().settings();
    // Asks whether slot 0 was ever stored, not what it holds, so a saved 0 is left alone.
    if (settings.getInt(progress::kValueMaxLevel) == 2 && !settings.hasKey(progress::unlocked(0)))
        settings.setInt(progress::unlocked(0), 1);
}

void CharacterManager::CheckFace() {
    constexpr std::string_view routine = "face";
    if (!checkFace) return;
    SettingsStore& settings = engine().settings();
    // Each chosen character overwrites the face before it, so the highest number stays: with 0 and
    // 4 chosen, 4 is shown. With none chosen the image does not change.
    for (size_t i = 0; i < characters.size(); ++i) {
        const int k = static_cast<int>(i);
        if (settings.getInt(progress::choosed(k)) == 1 && !showFace(thisSprite, k, routine)) return;
    }
}

void CharacterManager::RandomChar() {
    constexpr std::string_view routine = "random pick";
    if (!CheckRandom) return;
    // Nothing to draw from yet (random mode at start, before the choice fills the pool): keep the last pick.
    if (_gameObjlist.empty()) return;
    // Keeps a later CheckFace from replacing the drawn face with that of a chosen character.
    checkFace = false;
    const int at = engine().random().range(0, static_cast<int>(_gameObjlist.size()));
    const Template* drawn = _gameObjlist[static_cast<size_t>(at)];
    // The pool holds templates without their numbers, so the number has to be read back from the
    // name; it selects the face and is what gets saved.
    const int number = drawn ? characterNumber(drawn->name()) : -1;
    if (number < 0) {
        fail(routine, "pool entry " + std::to_string(at) + " ('" + (drawn ? drawn->path : "") +
                          "') is not named by a character number");
        return;
    }
    aa = number;
    engine().settings().setInt(progress::kRandomNumber, aa);
    showFace(thisSprite, aa, routine);
}

void CharacterManager::UpdateSelect() {
    constexpr std::string_view routine = "choice refresh";
    SettingsStore& settings = engine().settings();
    for (size_t i = 0; i < characters.size(); ++i) {
        const int k = static_cast<int>(i);
        if (i >= CharacterValue.size() || i >= click.size()) {
            fail(routine,
                 "character " + std::to_string(k) + " has no choice state (before the first frame?)");
            return;
        }
        CharacterValue[i] = settings.getInt(progress::choosed(k));
        // A saved value other than 0 or 1 matches neither branch and leaves the mark and click as
        // they were.
        if (CharacterValue[i] == 0) {
            click[i] = false;
            if (!showMark(k, "Choose", false, routine)) return;
        } else if (CharacterValue[i] == 1) {
            click[i] = true;
            const Template* source = characterTemplate(k, routine);
            if (!source) return;
            _gameObjlist.push_back(source);
            if (!showMark(k, "Choose", true, routine)) return;
            // Runs for each chosen character in turn, so the highest number becomes the spawn, the
            // same one whose face CheckFace leaves showing.
            if (!setSpawnTemplate(source, routine)) return;
        }
    }
    // With a single choice there is nothing to draw between.
    if (settings.getInt(progress::kCheck) == 1) CheckRandom = false;
}

// Toggles the saved choice of k, then lets UpdateSelect bring the marks, click and the spawn
// template in line with the settings.
void CharacterManager::SelectCharacter(int k) {
    const std::string routine = "SelectCharacter" + std::to_string(k);
    checkFace = true;
    if (k < 0 || static_cast<size_t>(k) >= click.size()) {
        fail(routine, "no choice state for character " + std::to_string(k) + " (before the first frame?)");
        return;
    }
    // The saved choice decides whether the tap adds or takes out, and how many are chosen.
    SettingsStore& settings = engine().settings();
    if (settings.getInt(progress::choosed(k)) != 1) {
        // Character 6's handler never put its template in the pool; kept as it always was.
        if (k != 6) {
            const Template* source = characterTemplate(k, routine);
            if (!source) return;
            _gameObjlist.push_back(source);
        }
        // The clips lie in consecutive blocks, one block per character, and the draw picks a place
        // within the block of k.
        const size_t voice = static_cast<size_t>(kVoicesPerCharacter * k + engine().random().range(0, 3));
        if (voice >= characterClip.size()) {
            fail(routine, "no voice clip " + std::to_string(voice));
            return;
        }
        // Comes before the choice is saved, so a tap whose voice cannot play leaves the settings
        // unchanged.
        if (!play(characterClip[voice], routine)) return;
        settings.setInt(progress::choosed(k), 1);
        count = chosenCount();
        settings.setInt(progress::kCheck, count);
    } else if (chosenCount() > 1) {
        // The pool has no entry-by-entry removal: it is emptied here and refilled by UpdateSelect
        // from the choices that remain. Otherwise the character taken out could still be drawn.
        _gameObjlist.clear();
        settings.setInt(progress::choosed(k), 0);
        count = chosenCount();
        settings.setInt(progress::kCheck, count);
        settings.flush();
    }
    // Otherwise k is the only chosen character, which cannot be taken out.
    UpdateSelect();
}

SceneObject* CharacterManager::button(int k, std::string_view routine) const {
    SceneObject* found = k >= 0 && static_cast<size_t>(k) < characters.size() ? characters[k].get() : nullptr;
    if (!found) fail(routine, "no button for character " + std::to_string(k));
    return found;
}

// Finds the mark by its child name, "Choose" or "Lock", so renaming that child on a button makes
// this fail with a log entry.
bool CharacterManager::showMark(int k, std::string_view mark, bool visible, std::string_view routine) const {
    SceneObject* owner = button(k, routine);
    if (!owner) return false;
    SceneObject* child = owner->child(mark);
    if (!child)
        return fail(routine, "button '" + owner->path() + "' has no child '" + std::string(mark) + "'");
    child->setActive(visible);
    return true;
}

bool CharacterManager::setLocked(int k, bool locked, std::string_view routine) const {
    if (!showMark(k, "Lock", locked, routine)) return false;
    // showMark has already proved that characters[k] exists, so it is used here without another
    // test.
    Button* pressable = characters[k]->getComponent<Button>();
    if (!pressable) return fail(routine, "'" + characters[k]->path() + "' is not a button");
    pressable->interactable = !locked;
    return true;
}

const Template* CharacterManager::characterTemplate(int k, std::string_view routine) const {
    const Template* source = engine().resources().loadTemplate(characterPath(k));
    if (!source) fail(routine, "no template " + characterPath(k));
    return source;
}

bool CharacterManager::setSpawnTemplate(const Template* source, std::string_view routine) const {
    UIManager* screens = UIManager::_instance.get();
    if (!screens) return fail(routine, "no UIManager to take the chosen character");
    screens->playerSpwan = source;
    return true;
}

// An index past the list and an empty entry are treated alike: the failure is logged and the image
// keeps its current face.
bool CharacterManager::showFace(const Ref<Image>& image, int k, std::string_view routine) const {
    if (!image) return fail(routine, "no face image to show character " + std::to_string(k));
    const Sprite* face =
        k >= 0 && static_cast<size_t>(k) < characterSprite.size() ? characterSprite[k] : nullptr;
    if (!face) return fail(routine, "no face sprite for character " + std::to_string(k));
    image->setSprite(face);
    return true;
}

bool CharacterManager::play(const AudioClip* clip, std::string_view routine) const {
    if (!_audioSource) return fail(routine, "no audio source");
    if (!clip) return fail(routine, "a sound clip is missing");
    _audioSource->clip = clip;
    _audioSource->play();
    return true;
}

}  // namespace engine
