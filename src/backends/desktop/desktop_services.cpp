#include "backends/desktop/desktop_services.hpp"

#include <filesystem>
#include <memory>

#include "backends/desktop/house_ads.hpp"
#include "backends/desktop/local_game_services.hpp"
#include "services/back_end.hpp"

namespace engine {

void installDesktopServices(Engine& engine) {
    installBackEnd<AdService>(engine, std::make_unique<HouseAds>(engine), "ads");
    const std::filesystem::path& dir = engine.options().dataDir;
    const std::filesystem::path file =
        dir.empty() ? std::filesystem::path{} : dir / LocalGameServices::kFileName;
    installBackEnd<GameServices>(engine, std::make_unique<LocalGameServices>(engine, file), "game services");
}

}  // namespace engine
