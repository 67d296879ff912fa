/*
 * Writes the figures of a run into three independent labels, each as a small caption above its
 * value.
 */
#include "game/parts/run_card.hpp"

#include <string>

#include "engine/ui/text.hpp"

namespace engine {

InstanceSlot<RunCard> RunCard::_instance;

namespace {

// An unset label is skipped, so a card may show only some of the figures.
void figure(const Ref<Text>& label, const char* caption, const std::string& value) {
    if (label) label->setText(std::string("<size=36>") + caption + "</size>\n" + value);
}

}  // namespace

void RunCard::report(int level, int score, int taken, int total) {
    figure(levelText, "Level", std::to_string(level));
    figure(scoreText, "Score", std::to_string(score));
    figure(diamondText, "Diamonds", std::to_string(taken) + "/" + std::to_string(total));
}

}  // namespace engine
