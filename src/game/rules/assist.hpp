#pragma once

#include <string_view>

#include "engine/settings_store.hpp"

namespace engine {

// The assist option (a slower game for players who need it) as recorded runs see it: the one place that
// reads and sets it for the run recorder and the replay player. The option keeps its switch in this entry of
// the progress; a run recorded with it on is replayed with it on.
inline constexpr std::string_view kAssistKey = "Assist";

inline bool assistEnabled(const SettingsStore& settings) {
    return settings.getInt(kAssistKey) == 1;
}

inline void setAssist(SettingsStore& settings, bool on) {
    settings.setInt(kAssistKey, on ? 1 : 0);
}

}  // namespace engine
