/*
 * Defers completions to a later frame and gives access to the game services and the replay viewer.
 * complete stamps each request with its frame, and beforeUpdate runs those from earlier frames.
 * The viewer lives in an engine system of its own.
 */
#include "services/game_services.hpp"

#include "engine/log.hpp"
#include "services/back_end.hpp"

namespace engine {

void GameServices::complete(Completion done, bool success) {
    // An empty completion is dropped here, so beforeUpdate can call each queued one unchecked.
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

namespace {

// Where the game's replay viewer waits for a board's screen.
struct ReplayViewerSlot : EngineSystem {
    ReplayViewer viewer;
};

}  // namespace

void setReplayViewer(Engine& engine, ReplayViewer viewer) {
    ReplayViewerSlot* slot = engine.system<ReplayViewerSlot>();
    // The slot is created on the first call; later calls replace the viewer in it.
    if (!slot) slot = &engine.addSystem(std::make_unique<ReplayViewerSlot>());
    slot->viewer = std::move(viewer);
}

std::string viewReplay(Engine& engine, const std::string& replay) {
    const ReplayViewerSlot* slot = engine.system<ReplayViewerSlot>();
    // Covers both a slot never created and an empty viewer stored in it.
    return slot && slot->viewer ? slot->viewer(replay) : std::string("replays cannot be watched here");
}

GameServices& gameServices(Engine& engine) {
    return backEnd<GameServices, NoGameServices>(engine);
}

}  // namespace engine
