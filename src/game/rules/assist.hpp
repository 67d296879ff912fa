#pragma once

#include <string_view>

#include "engine/settings_store.hpp"
#include "game/rules/progress.hpp"

namespace engine {

// The assist option (a slower game for players who need it) as recorded runs see it: the one place that
// reads and sets it for the run recorder and the replay player. The option keeps its switch in this entry of
// the progress; a run recorded with it on is replayed with it on.
inline constexpr std::string_view kAssistKey = progress::kAssist;

inline bool assistEnabled(const SettingsStore& settings) {
    return progress::assistOn(settings);
}

inline void setAssist(SettingsStore& settings, bool on) {
    settings.setInt(kAssistKey, on ? 1 : 0);
}

}  // namespace engine
