#include "services/game_services.hpp"

#include "engine/log.hpp"
#include "services/back_end.hpp"

namespace engine {

void GameServices::complete(Completion done, bool success) {
    if (done) pending_.push_back({std::move(done), success, engine_.time().frameCount()});
}

void GameServices::beforeUpdate() {
    const uint64_t frame = engine_.time().frameCount();
    std::vector<Pending> due;
    std::erase_if(pending_, [&](Pending& p) {
        if (p.frame >= frame) return false;
        due.push_back(std::move(p));
        return true;
    });
    // A completion may ask for more; those wait for the next frame.
    for (Pending& p : due) p.done(p.success);
}

void NoGameServices::showLeaderboardUI(std::string_view leaderboardId) {
    log().warning("game services: none here; the leaderboard '" + std::string(leaderboardId) +
                  "' cannot be shown");
}

GameServices& gameServices(Engine& engine) {
    return backEnd<GameServices, NoGameServices>(engine);
}

}  // namespace engine
