#pragma once

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/settings_store.hpp"

namespace engine::progress {

// Keys of the saved progress in the settings store. Numbered keys are the prefix followed by the number in
// decimal, without leading zeros.
inline constexpr std::string_view kValueMaxLevel = "ValueMaxLevel";
inline constexpr std::string_view kValuePlayLevel = "ValuePlayLevel";
inline constexpr std::string_view kDiamondTotal = "DiamondTotal";
inline constexpr std::string_view kHelpPanel = "HelpPanel";
inline constexpr std::string_view kFirst = "First";
inline constexpr std::string_view kCheckFlag = "CheckFlag";
inline constexpr std::string_view kCheck = "Check";
inline constexpr std::string_view kRandomNumber = "RandomNumber";
inline constexpr std::string_view kFBCharacter = "FBCharacter";
inline constexpr std::string_view kSnail = "Snail";
/// The sound switch ("volume"): 1 on, 0 off.
inline constexpr std::string_view kVolum = "Volum";
/// 1 while the "Reduce motion" switch is on: no screen shake or flash.
inline constexpr std::string_view kReduceMotion = "ReduceMotion";
/// 1 while "Race your best" is on: a level's best run runs beside the player as a ghost.
inline constexpr std::string_view kRaceBest = "RaceBest";
/// 1 while the "Assist" switch is on: the game runs at kAssistTimeScale of its speed.
inline constexpr std::string_view kAssist = "Assist";
/// The time scale of play with the assist on: physics steps and taps keep their rules, they only come
/// slower, so every green span lasts a third longer.
inline constexpr float kAssistTimeScale = 0.75f;

/// Whether the assist is on: what a run's record keeps beside its result.
inline bool assistOn(const SettingsStore& settings) {
    return settings.getInt(kAssist) == 1;
}
/// The time scale the game runs at while nothing holds it still: 1, or kAssistTimeScale with the assist on.
inline float playTimeScale(const SettingsStore& settings) {
    return assistOn(settings) ? kAssistTimeScale : 1.0f;
}

/// "ItemsLevel" + level number: "True" once a run has taken every diamond of that level.
inline std::string itemsLevel(int levelNumber) {
    return "ItemsLevel" + std::to_string(levelNumber);
}
/// "ItemsCountLevel" + level number: the best diamond count of one run of that level.
inline std::string itemsCountLevel(int levelNumber) {
    return "ItemsCountLevel" + std::to_string(levelNumber);
}
/// "Choosed" ("chosen") + character index: 1 while that character is chosen for play.
inline std::string choosed(int character) {
    return "Choosed" + std::to_string(character);
}
/// "Unlocked" + slot: 1 once the unlock of character slot + 1 has happened.
inline std::string unlocked(int slot) {
    return "Unlocked" + std::to_string(slot);
}

/// Number of levels in the campaign, as the level label and the level map show.
inline constexpr int kLevelCount = 144;
/// Number of playable characters (indices 0 to 19).
inline constexpr int kCharacterCount = 20;

/// `prefix` followed by decimal digits and nothing else.
inline bool isNumbered(std::string_view key, std::string_view prefix) {
    if (!key.starts_with(prefix) || key.size() == prefix.size()) return false;
    for (const char c : key.substr(prefix.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

/// The values an int entry of the progress can mean; nothing for entries no decision reads as a number.
/// Level numbers stop at the campaign's end, counts at zero, flags at 0 and 1.
inline std::optional<IntRange> storedRange(std::string_view key) {
    if (key == kValueMaxLevel || key == kValuePlayLevel) return IntRange{0, kLevelCount};
    if (key == kDiamondTotal || key == kSnail || isNumbered(key, "ItemsCountLevel"))
        return IntRange{0, INT_MAX};
    if (key == kCheck) return IntRange{0, kCharacterCount};
    if (key == kRandomNumber) return IntRange{0, kCharacterCount - 1};
    if (key == kHelpPanel || key == kFBCharacter || key == kReduceMotion || key == kRaceBest ||
        key == kAssist || isNumbered(key, "Choosed") || isNumbered(key, "Unlocked"))
        return IntRange{0, 1};
    return std::nullopt;
}

/// Books the finish of level `levelNumber` with `taken` of the level's `held` diamonds: the level is marked
/// complete ("True") once a run takes them all and stays so; its first run's count is recorded and added to
/// "DiamondTotal"; a better count replaces the best and adds the gain to the total (which saturates). Nothing
/// is flushed: the caller flushes once, so the mark and the counts become durable together.
void bookFinish(SettingsStore& settings, int levelNumber, int taken, int held);

/// A level number brought into 1 to kLevelCount: labels and the play-highest button never name a level
/// past the last one (the end of the game lies beyond level 144, and an old save may hold 145).
inline int campaignLevel(int number) {
    return std::clamp(number, 1, kLevelCount);
}

}  // namespace engine::progress
