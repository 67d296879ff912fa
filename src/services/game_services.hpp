#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "engine/object.hpp"

namespace engine {

class SceneObject;

/// The game-services platform: sign-in of the local user and leaderboards. An Android build implements it
/// with the platform's SDK and installs it with `installBackEnd`. Completions never run inside the call
/// that asked for them: they come on the main thread in a later frame, whatever the time scale.
class GameServices : public EngineSystem {
  public:
    using Completion = std::function<void(bool success)>;

    explicit GameServices(Engine& engine) : engine_(engine) {}

    /// Makes this the platform sign-in and scores go through.
    virtual void activate() = 0;
    virtual bool activated() const = 0;
    /// Signs the local user in.
    virtual void authenticate(Completion done) = 0;
    virtual bool authenticated() const = 0;
    /// Reports `score` to the leaderboard `leaderboardId`.
    virtual void reportScore(int64_t score, std::string_view leaderboardId, Completion done) = 0;
    /// Opens the platform's screen of the leaderboard `leaderboardId`.
    virtual void showLeaderboardUI(std::string_view leaderboardId) = 0;
    /// Hands over the replay of a run for a board that proves scores by playing them; platforms without
    /// one ignore it.
    virtual void submitRun(std::string /*replay*/) {}

    /// Runs the completions queued before this frame.
    void beforeUpdate() override;

  protected:
    /// Queues `done(success)` for the next frame.
    void complete(Completion done, bool success);
    Engine& engine() const { return engine_; }

  private:
    struct Pending {
        Completion done;
        bool success;
        uint64_t frame;
    };
    Engine& engine_;
    std::vector<Pending> pending_;
};

/// What the game services are until a back end is installed: nothing to sign in to. Sign-in and score
/// reports fail (on the next frame); the leaderboard screen is not shown.
class NoGameServices : public GameServices {
  public:
    explicit NoGameServices(Engine& engine) : GameServices(engine) {}
    void activate() override { activated_ = true; }
    bool activated() const override { return activated_; }
    void authenticate(Completion done) override { complete(std::move(done), false); }
    bool authenticated() const override { return false; }
    void reportScore(int64_t, std::string_view, Completion done) override {
        complete(std::move(done), false);
    }
    void showLeaderboardUI(std::string_view leaderboardId) override;

  private:
    bool activated_ = false;
};

/// What the game does with a replay fetched from a board (its text as the server sent it, not yet trusted):
/// checks it and starts watching it. Answers "" once the watch has begun, else a short reason for the player.
using ReplayViewer = std::function<std::string(const std::string& replay)>;
/// The game sets its viewer at start; a board's screen hands it what it fetched.
void setReplayViewer(Engine& engine, ReplayViewer viewer);
/// The viewer's answer for `replay` ("" once it is watched); a reason when the game has no viewer.
std::string viewReplay(Engine& engine, const std::string& replay);

/// The game services of `engine`: the installed back end (`installBackEnd<GameServices>`), else
/// `NoGameServices`.
GameServices& gameServices(Engine& engine);

}  // namespace engine
