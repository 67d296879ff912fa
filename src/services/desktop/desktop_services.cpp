/*
 * Registers the house ads and the local leaderboard with the engine as its ad service and game
 * services.
 */
#include "services/desktop/desktop_services.hpp"

#include <filesystem>
#include <memory>

#include "platform/back_end.hpp"
#include "services/desktop/house_ads.hpp"
#include "services/desktop/local_game_services.hpp"

namespace ad {

void installDesktopServices(Engine& engine) {
    installBackEnd<AdService>(engine, std::make_unique<HouseAds>(engine), "ads");
    const std::filesystem::path& dir = engine.options().dataDir;
    // Without a data folder the path stays empty, which `LocalGameServices` takes as storage in
    // memory.
    const std::filesystem::path file =
        dir.empty() ? std::filesystem::path{} : dir / LocalGameServices::kFileName;
    installBackEnd<GameServices>(engine, std::make_unique<LocalGameServices>(engine, file), "game services");
}

}  // namespace ad
