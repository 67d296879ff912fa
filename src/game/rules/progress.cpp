/*
 * Merges one finished run into the saved progress, updating the completion mark independently of
 * the best count and the total.
 */
#include "game/rules/progress.hpp"

#include "engine/math.hpp"

namespace engine::progress {

void bookFinish(SettingsStore& settings, int levelNumber, int taken, int held) {
    const std::string itemsKey = itemsLevel(levelNumber);
    if (!settings.hasKey(itemsKey)) settings.setString(itemsKey, "False");
    if (settings.getString(itemsKey) == "False")
        settings.setString(itemsKey, taken == held ? "True" : "False");

    const std::string countKey = itemsCountLevel(levelNumber);
    if (!settings.hasKey(countKey)) {
        settings.setInt(countKey, taken);
        // The count now equals `taken`, so the comparison below adds nothing more on a first
        // finish.
        settings.setInt(kDiamondTotal, saturatingAdd(settings.getInt(kDiamondTotal), taken));
    }
    // Both are read clamped at zero, so the difference cannot overflow; the total saturates.
    const int best = settings.getInt(countKey);
    if (best < taken) {
        // Only the gain is added: a best of 3 followed by a run of 5 raises the total by 2.
        settings.setInt(kDiamondTotal, saturatingAdd(settings.getInt(kDiamondTotal), taken - best));
        settings.setInt(countKey, taken);
    }
}

}  // namespace engine::progress
