#pragma once

#include <filesystem>
#include <memory>
#include <utility>

#include "autoplay/campaign_check.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "engine/engine.hpp"
#include "scenes/scenes.hpp"

namespace engine::test {

/// Makes fresh engines with `options` and the game registered.
inline EngineMaker gameEnginesWith(Engine::Options options) {
    return [options = std::move(options)] {
        auto engine = std::make_unique<Engine>(options);
        installDesktopServices(*engine);
        registerGame(*engine);
        return engine;
    };
}

/// Makes fresh in-memory engines on the shipped content with the game registered, `overlay` (if any) laid
/// over its resources: what the level checks play each level in.
inline EngineMaker gameEngines(std::filesystem::path overlay = {}) {
    Engine::Options options;
    options.resourceOverlay = std::move(overlay);
    return gameEnginesWith(std::move(options));
}

}  // namespace engine::test
