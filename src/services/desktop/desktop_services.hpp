#pragma once

#include "platform/engine.hpp"

namespace ad {

/// Installs the desktop back ends of the outside services: the house ads and the local leaderboard (kept in
/// the engine's data folder, in memory without one). Call once at start, before the first scene loads.
void installDesktopServices(Engine& engine);

}  // namespace ad
