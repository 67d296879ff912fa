/*
 * Keeps the running score in memory and rewrites its label on each change, while one diamond label
 * shows either the stored total or the current level's count, whichever was written last.
 */
#include "game/parts/score_manager.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/ui/text.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<ScoreManager> ScoreManager::_instance;

namespace {
std::string scoreLabel(int score) {
    return "<size=22>Score</size>\n" + std::to_string(score);
}
}  // namespace

void ScoreManager::awake() {
    _instance.claim(this);
}

void ScoreManager::start() {
    GetTextDiamond();
    if (_scoreText) _scoreText->setText(scoreLabel(_score));
}

void ScoreManager::AddScore(int amount) {
    _score += amount;
    if (_scoreText) _scoreText->setText(scoreLabel(_score));
}

// Returns the new score, 0, and not the one being dropped, so a caller that needs the final score
// must read it before this call.
int ScoreManager::ResetScore() {
    if (_scoreText) _scoreText->setText(scoreLabel(0));
    _score = 0;
    return 0;
}

void ScoreManager::GetTextDiamond() {
    if (!diamondText) return;
    // Read from the settings on each call, so a changed total shows only after calling this again.
    diamondText->setText("<size=36>Total: " +
                         std::to_string(engine().settings().getInt(progress::kDiamondTotal)));
}

void ScoreManager::showLevelDiamonds(int collected, int total) {
    if (diamondText)
        diamondText->setText("<size=20>Diamond</size>\n" + std::to_string(collected) + "/" +
                             std::to_string(total));
}

void ScoreManager::clearLevelDiamonds() {
    if (diamondText) diamondText->setText("");
}

}  // namespace engine
