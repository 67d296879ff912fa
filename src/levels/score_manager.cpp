/*
 * Keeps a running score, mirrored into a label when one is set, and fills a second label with the
 * stored diamond total at start.
 */
#include "levels/score_manager.hpp"

#include <string>

#include "levels/progress.hpp"
#include "platform/engine.hpp"
#include "platform/ui/text.hpp"

namespace ad {

InstanceSlot<ScoreManager> ScoreManager::_instance;

void ScoreManager::awake() {
    _instance.claim(this);
}

void ScoreManager::start() {
    GetTextDiamond();
}

void ScoreManager::AddScore(int amount) {
    _score += amount;
    if (_scoreText) _scoreText->setText("<size=22>Level</size>\n" + std::to_string(_score));
}

int ScoreManager::ResetScore() {
    if (_scoreText) _scoreText->setText("0");
    _score = 0;
    return 0;
}

// Reads the stored total at call time; a later change appears only after another call.
void ScoreManager::GetTextDiamond() {
    if (!diamondText) return;
    diamondText->setText("<size=36>Total: " +
                         std::to_string(engine().settings().getInt(progress::kDiamondTotal)));
}

}  // namespace ad
