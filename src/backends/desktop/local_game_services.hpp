#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "engine/object.hpp"
#include "services/game_services.hpp"

struct sqlite3;

namespace engine {

class SceneObject;

/// One row of a local leaderboard.
struct LeaderboardEntry {
    std::string player;
    int64_t score = 0;
};

/// The desktop game services: a local profile that always signs in, and local leaderboards kept in SQLite
/// (`<data dir>/leaderboards.sqlite3`, in memory when the engine has no data dir). Each player keeps their
/// best score per leaderboard. A damaged database is moved aside to `leaderboards.sqlite3.broken-<time>` and
/// a fresh one is started; one that cannot be opened for another reason (a full disk, a read-only folder, a
/// lock) is left as it is and this session keeps no scores.
/// The leaderboard screen is a UI layer listing the best scores, with a close button.
class LocalGameServices : public GameServices {
  public:
    /// Object name of the leaderboard screen (its button is "Close", the list is "List").
    static constexpr std::string_view kScreenName = "LocalLeaderboard";
    /// The database's file name in the data folder.
    static constexpr std::string_view kFileName = "leaderboards.sqlite3";
    static constexpr int kScreenSortOrder = 940;
    /// Rows the screen lists.
    static constexpr int kShownRows = 10;

    /// `file` empty keeps the leaderboards in memory.
    LocalGameServices(Engine& engine, std::filesystem::path file);
    ~LocalGameServices() override;

    void activate() override { activated_ = true; }
    bool activated() const override { return activated_; }
    void authenticate(Completion done) override;
    bool authenticated() const override { return !player_.empty(); }
    void reportScore(int64_t score, std::string_view leaderboardId, Completion done) override;
    void showLeaderboardUI(std::string_view leaderboardId) override;

    /// The best scores of `leaderboardId`, highest first (empty on a read error, which is logged).
    std::vector<LeaderboardEntry> scores(std::string_view leaderboardId, int limit = kShownRows) const;
    /// The signed-in player's name (empty before sign-in).
    const std::string& player() const { return player_; }
    /// True while the database is usable.
    bool storageOpen() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }

  private:
    bool open();
    void close();
    void moveAside(const std::string& why);
    bool store(int64_t score, std::string_view leaderboardId);
    std::string loadOrCreateProfile();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::string problem_;
    bool damaged_ = false;  // the last failed open was the file's content, not the disk or a lock
    bool activated_ = false;
    std::string player_;
    Ref<SceneObject> screen_;
};

}  // namespace engine
