#pragma once

#include "engine/engine.hpp"

namespace engine {

/// Installs the desktop back ends of the outside services: the house ads, and the board server's client
/// when the setting "boardServer" names one, else the local leaderboard (kept in the engine's data folder,
/// in memory without one). Call once at start, before the first scene loads.
void installDesktopServices(Engine& engine);

}  // namespace engine
