/*
 * Signs the player in to the game services when the component starts, then sends them scores and
 * requests for the leaderboard screen. The sign-in answer arrives in a callback, and the first
 * success recorded in the settings store also refreshes the character roster and reports a score.
 * Reporting and showing both read the leaderboard identifier from the configuration at each call.
 */
#include "game/flow/leader_board.hpp"

#include "game/flow/replay_watch.hpp"

#include <climits>
#include <cstdint>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "game/flow/character_manager.hpp"
#include "game/rules/progress.hpp"
#include "services/game_services.hpp"

namespace engine {

InstanceSlot<LeaderBoard> LeaderBoard::Instance;
InstanceSlot<AvataFacebook> AvataFacebook::_instance;

// Tests the length alone, so a value of 17 characters logs an error and gives an empty string.
// Nothing is cached, so a bad setting is logged again at each report or opening.
std::string HighLevel::leaderboard_the_highest_level(const Engine& engine) {
    std::string id = engine.config().string("leaderboardId");
    if (id.size() != kIdLength) {
        log().error("HighLevel: the setting 'leaderboardId' must be " + std::to_string(kIdLength) +
                    " characters, it has " + std::to_string(id.size()));
        return {};
    }
    return id;
}

void LeaderBoard::awake() {
    Instance.claim(this);
    defineAction("ShowLeaderBoard", [this] { ShowLeaderBoard(); });
}

void LeaderBoard::start() {
    GameServices& services = gameServices(engine());
    services.activate();
    Ref<LeaderBoard> self = this;
    services.authenticate([self](bool success) {
        // A scene load may have taken this component away; the new scene signs in again.
        if (LeaderBoard* board = self.get()) board->ProcessAuthentication(success);
    });
}

void LeaderBoard::ProcessAuthentication(bool success) {
    if (!success) {
        log().info("Login fall");
        return;
    }
    log().info("Login success");
    SettingsStore& store = engine().settings();
    // The key's presence is what counts, not its value: once it exists, later sign-ins skip both
    // the reward and the report below.
    if (store.hasKey(progress::kFBCharacter)) return;
    store.setInt(progress::kFBCharacter, 1);
    // The reward: character 19 opens (or is announced when the lock pass already ran).
    if (CharacterManager* roster = CharacterManager::_instance.get()) {
        roster->LockCharacter();
        roster->CheckSound();
    }
    // The score is one above the stored level, so a stored 7 reports 8. INT_MAX is sent unchanged
    // because adding 1 would overflow a signed int.
    const int maxLevel = store.getInt(progress::kValueMaxLevel);
    ReportHigherLevel(maxLevel == INT_MAX ? maxLevel : maxLevel + 1);
}

void LeaderBoard::ReportHigherLevel(int level) {
    // A replay being watched reports nothing: it is not a run of the player's.
    if (watchingReplay(engine())) return;
    // The outcome is only logged; a failed post is not tried again here.
    gameServices(engine()).reportScore(
        static_cast<int64_t>(level), HighLevel::leaderboard_the_highest_level(engine()),
        [](bool success) { log().info(success ? "post score suceess" : "post score fail"); });
}

void LeaderBoard::ShowLeaderBoard() {
    gameServices(engine()).showLeaderboardUI(HighLevel::leaderboard_the_highest_level(engine()));
}

void AvataFacebook::awake() {
    _instance.claim(this);
}

void AvataFacebook::start() {
    image = object().getComponent<Image>();
}

void AvataFacebook::update() {
    if (checkAvataFacebookl) checkAvataFacebookl = false;
}

}  // namespace engine
