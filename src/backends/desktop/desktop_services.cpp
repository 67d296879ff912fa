#include "backends/desktop/desktop_services.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "backends/desktop/board_game_services.hpp"
#include "backends/desktop/house_ads.hpp"
#include "backends/desktop/local_game_services.hpp"
#include "engine/log.hpp"
#include "services/back_end.hpp"

namespace engine {

void installDesktopServices(Engine& engine) {
    installBackEnd<AdService>(engine, std::make_unique<HouseAds>(engine), "ads");
    const std::filesystem::path& dir = engine.options().dataDir;
    auto inData = [&](std::string_view name) { return dir.empty() ? std::filesystem::path{} : dir / name; };
    // A board server in the settings: sign-in and the leaderboard are online; none: kept on this device.
    // ARROWDASH_BOARD_SERVER points a copy of the game elsewhere without editing its settings.
    const char* override = std::getenv("ARROWDASH_BOARD_SERVER");
    const std::string server = override ? override : engine.config().string("boardServer");
    if (!server.empty())
        installBackEnd<GameServices>(
            engine, std::make_unique<BoardGameServices>(engine, server, inData(BoardOutbox::kFileName)),
            "game services");
    else
        installBackEnd<GameServices>(
            engine, std::make_unique<LocalGameServices>(engine, inData(LocalGameServices::kFileName)),
            "game services");
}

}  // namespace engine
