#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backends/desktop/board_http.hpp"
#include "backends/desktop/board_outbox.hpp"
#include "engine/object.hpp"
#include "services/game_services.hpp"

namespace engine {

class SceneObject;

/// One row of the board screen.
struct BoardScreenRow {
    int64_t rank = 0;
    std::string account;
    std::string name;
    int64_t value = 0;
};

/// The game services of a board server (the "boardServer" setting). Sign-in makes an account on first use
/// and keeps it in the outbox file; level reports and run replays go into the outbox at once and leave it
/// when the server acknowledges them (or finally refuses them), retried with a growing wait while it cannot
/// be reached. All talk to the server happens on one thread of its own (libcurl); completions come back on
/// the main thread. The leaderboard screen shows the top 50 of the highest level, the player's row marked,
/// or "offline".
class BoardGameServices : public GameServices {
  public:
    static constexpr std::string_view kScreenName = "BoardLeaderboard";
    static constexpr int kScreenSortOrder = 940;
    static constexpr int kTopRows = 50;
    static constexpr int kRowsPerPage = 10;
    static constexpr double kFirstRetrySeconds = 1, kLastRetrySeconds = 300;
    /// How long an orderly quit waits for the waiting items to leave while the server answers.
    static constexpr int kQuitGraceMs = 3000;

    BoardGameServices(Engine& engine, std::string server, std::filesystem::path outboxFile);
    ~BoardGameServices() override;

    void activate() override { activated_ = true; }
    bool activated() const override { return activated_; }
    void authenticate(Completion done) override;
    bool authenticated() const override { return !account_.empty(); }
    void reportScore(int64_t score, std::string_view leaderboardId, Completion done) override;
    void showLeaderboardUI(std::string_view leaderboardId) override;
    void submitRun(std::string replay) override;
    void beforeUpdate() override;

    /// Renames the account; `done(success, message)` on the main thread.
    void rename(std::string name, std::function<void(bool, std::string)> done);

    const std::string& account() const { return account_; }
    const std::string& playerName() const { return name_; }
    /// Items still waiting for the server.
    int64_t waiting() { return outbox_.size(); }

  private:
    // Work for the network thread; what it returns runs on the main thread.
    using Job = std::function<std::function<void()>(BoardHttp& http)>;

    void post(Job job);
    void networkLoop();
    /// Signs in (creating the account when none is kept); false when the server cannot be reached.
    bool ensureAccount(BoardHttp& http, bool verify);
    /// Sends the oldest waiting item; false when it must wait (no answer, busy server).
    bool sendOne(BoardHttp& http);
    void deliver(std::function<void()> onMain);
    /// From the network thread: a warning for the log, written on the main thread.
    void logOnMain(std::string line);
    /// From the network thread: keeps `signedIn_` in the outbox file (a failure is logged).
    void keepAccount();
    void addItem(std::string_view kind, std::string body, Completion done);
    /// The server cannot take the waiting reports now: each completion hears it (the items stay).
    void failWaitingReports();

    void buildScreen();
    /// The player's name line at the foot of the screen, with `hint` under it.
    void showName(const std::string& hint);
    /// Name editing: the keys typed while the screen has the keyboard.
    void editName(const std::vector<std::string>& keys);
    void fillScreen(bool reached, std::vector<BoardScreenRow> top, std::vector<BoardScreenRow> mine);
    void showPage(int page);

    std::string server_;
    BoardOutbox outbox_;
    bool activated_ = false;
    std::string account_, name_;  // main thread's copy

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::function<void()>> results_;
    bool stopping_ = false;
    bool outboxChanged_ = true;
    // Network thread only.
    BoardAccount signedIn_;
    std::atomic<double> retrySeconds_ = 0;
    // Report completions by outbox id, resolved at their first answer.
    std::map<int64_t, Completion> waitingReports_;

    // The screen.
    Ref<SceneObject> screen_;
    std::vector<BoardScreenRow> shownRows_;
    int page_ = 0;
    bool editing_ = false;
    std::string draft_;

    std::thread thread_;
};

}  // namespace engine
