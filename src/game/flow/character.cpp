/*
 * Turns the trigger contacts of the running character and of the snail into requests for the
 * managers. Neither class spawns its successor: it leaves a position, a template or a flag on
 * GameManager, UIManager or CharacterManager, then has its own object destroyed. Both publish
 * themselves through _instance in awake, and a missing manager costs the step that needed it.
 */
#include "game/flow/character.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/resources.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/follow_camera.hpp"
#include "game/rules/names.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<Character> Character::_instance;
InstanceSlot<CharacterSnail> CharacterSnail::_instance;

namespace {

/// The highest level at which each of characters 1 to 8 swaps in; unlock slot k records character k + 1.
constexpr int kSwapLevels[] = {2, 5, 10, 15, 17, 20, 23, 25};

// The colour tiles and the start piece: what the snail colouring answers to.
bool isSnailColourTag(const std::string& tag) {
    return tag == names::kStartTag || names::colorTile(tag) != nullptr;
}

}  // namespace

void Character::awake() {
    _instance.claim(this);
}

void Character::onTriggerExit(Collider& other) {
    if (!other.object().compareTag(names::kUnlockTag)) return;
    GameManager* game = GameManager::_instance.get();
    if (!game) {
        log().error("Character: no GameManager in the scene to place the unlocked character");
        return;
    }
    game->posNew = transform().position();
    SettingsStore& settings = engine().settings();
    const int maxLevel = settings.getInt(progress::kValueMaxLevel);
    // The level has to match exactly: at highest level 10, slot 2 matches and, while its unlock
    // reads 0, Prefabs/Character/3 is loaded. The levels differ from each other, so one pass swaps
    // in one character at most.
    for (int slot = 0; slot < static_cast<int>(std::size(kSwapLevels)); ++slot) {
        if (maxLevel != kSwapLevels[slot] || settings.getInt(progress::unlocked(slot)) != 0) continue;
        const std::string path = "Prefabs/Character/" + std::to_string(slot + 1);
        const Template* next = engine().resources().loadTemplate(path);
        if (!next) {
            // Without the new character the running one stays, and the unlock waits for a later pass.
            log().error("Character: no template " + path + " to swap in; the character keeps running");
            return;
        }
        game->playerSpawn = next;
        game->inStanceNew = true;
        engine().scene().destroy(&object());
        settings.setInt(progress::unlocked(slot), 1);
    }
}

void CharacterSnail::awake() {
    _instance.claim(this);
}

void CharacterSnail::start() {
    FollowCamera* follow = FollowCamera::_instance.get();
    if (!follow) {
        log().error("CharacterSnail: no FollowCamera in the scene to follow the snail");
        return;
    }
    follow->isFollow = true;
    follow->setup();
}

void CharacterSnail::onTriggerEnter(Collider& other) {
    if (other.object().name() == names::kFinishName) {
        // CharacterManager keeps the number of chosen characters under this key. One sets Checked,
        // two or more switch the roster to a random pick, and zero does neither.
        const int check = engine().settings().getInt(progress::kCheck);
        UIManager* screens = UIManager::_instance.get();
        if (check == 1 && screens) screens->Checked = true;
        if (check >= 2) {
            if (CharacterManager* roster = CharacterManager::_instance.get()) roster->CheckRandom = true;
        }
        if (screens) screens->pos = transform().position();
        if (GameManager* game = GameManager::_instance.get()) game->isInstance = true;
        engine().scene().destroy(&object());
    }
    // Tested by tag and apart from the finish name, so a single collider can set off both
    // branches.
    if (isSnailColourTag(other.object().tag())) {
        if (PlayerController* player = PlayerController::_instance.get()) player->CheckColor = false;
    }
}

}  // namespace engine
