#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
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
#include "backends/desktop/board_task.hpp"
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
    /// The content hash of the replay the entry rests on (64 hex digits), or "" when none can be fetched.
    std::string replay;
};

/// Which board the screen shows: the highest level reached, or one level's best score or most diamonds.
enum class BoardKind { Highest, Score, Diamonds };

/// The game services of a board server (the "boardServer" setting). Sign-in makes an account on first use
/// and keeps it in the outbox file; level reports and run replays go into the outbox at once and leave it
/// when the server acknowledges them (or finally refuses them), retried with a growing wait while it cannot
/// be reached. All talk to the server is one conversation at a time: on a thread of its own over a blocking
/// transport (libcurl), on the main thread between frames over the page's fetch; completions come back on
/// the main thread in a later frame. The leaderboard screen shows the top 50 of the highest level or of a
/// level's score or diamonds, the player's row marked, or "offline"; each row's Watch fetches the replay the
/// entry rests on and hands it to the game's viewer, which checks it before anything plays.
class BoardGameServices : public GameServices {
  public:
    static constexpr std::string_view kScreenName = "BoardLeaderboard";
    static constexpr int kScreenSortOrder = 940;
    static constexpr int kTopRows = 50;
    /// Levels with boards of their own (the server knows no others).
    static constexpr int kLevelBoards = 144;
    static constexpr int kRowsPerPage = 8;
    static constexpr double kFirstRetrySeconds = 1, kLastRetrySeconds = 300;
    /// How long an orderly quit waits for the waiting items to leave while the server answers.
    static constexpr int kQuitGraceMs = 3000;

    /// `transport`: how requests go (none: this build's own for `server`).
    BoardGameServices(Engine& engine, std::string server, std::filesystem::path outboxFile,
                      std::unique_ptr<BoardTransport> transport = nullptr);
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
    using Clock = std::chrono::steady_clock;
    // Work for the conversation with the server; what it gives runs on the main thread.
    using Job = std::function<BoardTask<std::function<void()>>()>;

    /// Waits until there is work (a job, a new item, stopping) or `until` passes: blocking the network
    /// thread over a blocking transport, else suspended until a frame sees it due.
    struct Wake {
        BoardGameServices& self;
        Clock::time_point until;
        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiting);
        void await_resume() const noexcept {}
    };
    bool workWaiting() const { return stopping_ || !jobs_.empty() || outboxChanged_; }

    void post(Job job);
    BoardTask<bool> networkLoop();
    enum class SendResult { AllSent, Wait, Interrupted };
    /// Sends the waiting items while the server takes them (or until a job comes).
    BoardTask<SendResult> sendWaiting();
    /// Signs in (creating the account when none is kept); false when the server cannot be reached.
    BoardTask<bool> ensureAccount(bool verify);
    /// Sends the oldest waiting item; false when it must wait (no answer, busy server).
    BoardTask<bool> sendOne();
    // The jobs: sign-in, a new name, the board for the screen.
    BoardTask<std::function<void()>> signIn(Completion done);
    BoardTask<std::function<void()>> sendName(std::string name, std::function<void(bool, std::string)> done);
    BoardTask<std::function<void()>> fetchBoard(std::string board);
    BoardTask<std::function<void()>> fetchReplay(std::string hash, Ref<SceneObject> screen);
    void deliver(std::function<void()> onMain);
    /// From the network thread: a warning for the log, written on the main thread.
    void logOnMain(std::string line);
    /// From the network thread: keeps `signedIn_` in the outbox file (a failure is logged).
    void keepAccount();
    void addItem(std::string_view kind, std::string body, Completion done);
    /// The server cannot take the waiting reports now: each completion hears it (the items stay).
    void failWaitingReports();

    void buildScreen();
    /// Shows `kind` (of `level` for a level's board) and asks the server for it.
    void chooseBoard(BoardKind kind, int level);
    std::string boardName() const;
    /// The tabs and the level line, marked for the board shown.
    void showBoardChoice();
    void setStatus(const std::string& text);
    void watch(const BoardScreenRow& row);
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
    BoardKind kind_ = BoardKind::Highest;
    int level_ = 1;
    bool editing_ = false;
    std::string draft_;

    std::unique_ptr<BoardTransport> transport_;
    BoardTask<bool> loop_;
    // Without a thread: the conversation waiting for work, and until when.
    std::coroutine_handle<> sleeper_;
    Clock::time_point wakeAt_;
    std::thread thread_;
};

}  // namespace engine
