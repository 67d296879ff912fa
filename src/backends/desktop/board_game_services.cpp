/*
 * Keeps a player's board account, sends waiting reports to the board server and draws the
 * leaderboard screen. One coroutine, networkLoop, holds the whole conversation: on its own thread
 * when the transport blocks, otherwise on the main thread, resumed by beforeUpdate between frames.
 * The main thread queues jobs with post; a job's coroutine makes the requests and returns a
 * closure, which deliver queues and beforeUpdate runs, so screen and game state change on the main
 * thread only. Reports go to the outbox first and leave it after a final answer. The conversation
 * owns signedIn_, while account_ and name_ are the main thread's own copies of it.
 */
#include "backends/desktop/board_game_services.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "engine/log.hpp"
#include "engine/overlay_widgets.hpp"
#include "engine/scene_object.hpp"

namespace engine {

namespace {

using nlohmann::json;

constexpr Color kShade{0.05f, 0.06f, 0.10f, 0.72f};
constexpr Color kCard{0.97f, 0.97f, 1, 1};
constexpr Color kInk{0.16f, 0.18f, 0.26f, 1};
constexpr Color kAccent{1.0f, 0.74f, 0.22f, 1};
constexpr Color kStripe{0.91f, 0.92f, 0.97f, 1};
constexpr Color kButton{0.25f, 0.45f, 0.85f, 1};

std::string bearer(const BoardAccount& a) {
    return "Bearer " + a.account + "." + a.token;
}

// Parses without exceptions: malformed text comes back as a discarded value, and that, like valid
// JSON that is not an object, gives nullopt.
std::optional<json> parseObject(const std::string& body) {
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// A missing body or a "rows" that is no array gives an empty list, so a failed request reads like
// an empty board; callers tell the two apart by the reply's status. Entries that are not objects
// are skipped, and absent fields get zero or empty text.
std::vector<BoardScreenRow> rowsOf(const std::optional<json>& body) {
    std::vector<BoardScreenRow> rows;
    if (!body || !body->contains("rows") || !(*body)["rows"].is_array()) return rows;
    for (const json& r : (*body)["rows"]) {
        if (!r.is_object()) continue;
        // The replay's name goes into a request's path: only a name of the server's own form is kept.
        std::string replay = r.value("replay", "");
        // Exactly 64 characters of 0-9 or a-f pass. With 63 characters or one capital "A" the row
        // stays on the list but loses its replay, and so gets no Watch button.
        if (replay.size() != 64 || !std::all_of(replay.begin(), replay.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            }))
            replay.clear();
        rows.push_back({r.value("rank", int64_t{0}), r.value("account", ""), r.value("name", ""),
                        r.value("value", int64_t{0}), std::move(replay)});
    }
    return rows;
}

// Answers after which an item is done with: acknowledged, or refused for good (it would be refused again).
bool finalAnswer(long status) {
    // Status 0 (no answer), 3xx and 5xx are not final, nor are 401, 408 and 429, which may pass on
    // a later try. So 204 and 404 end an item, while 503 keeps it in the outbox.
    return (status >= 200 && status < 300) ||
           (status >= 400 && status < 500 && status != 401 && status != 408 && status != 429);
}

// Built through the JSON library so that quotes and backslashes in the name are escaped.
std::string nameBody(const std::string& name) {
    return json{{"name", name}}.dump();
}

// "code: message" of a refusal, for the log.
std::string refusalOf(const std::string& body) {
    const std::optional<json> parsed = parseObject(body);
    if (!parsed) return "refused";
    return parsed->value("error", "refused") + ": " + parsed->value("message", "");
}

}  // namespace

// makeBoardTransport reads server_, and members are initialised in the order of their declaration,
// so server_ must stay declared before transport_.
BoardGameServices::BoardGameServices(Engine& engine, std::string server, std::filesystem::path outboxFile,
                                     std::unique_ptr<BoardTransport> transport)
    : GameServices(engine),
      server_(std::move(server)),
      outbox_(std::move(outboxFile)),
      transport_(transport ? std::move(transport) : makeBoardTransport(server_)) {
    // An account kept from an earlier run gives the screen a name before the server has answered
    // anything.
    if (std::optional<BoardAccount> kept = outbox_.account()) {
        account_ = kept->account;
        name_ = kept->name;
    }
    // loop_ must hold the coroutine before the thread starts, since the thread's first act is to
    // start it.
    loop_ = networkLoop();
    if (transport_->blocking())
        thread_ = std::thread([this] { loop_.start(); });
    else
        loop_.start();  // runs until its first request is under way
}

// With a blocking transport, this waits for the network thread to finish; a request it is in the
// middle of is waited for too, as stopping_ is looked at only between requests.
BoardGameServices::~BoardGameServices() {
    if (!transport_->blocking()) {
        // Requests under way are dropped (what they carried stays in the outbox); the conversation ends here.
        transport_.reset();
        // The transport goes first: closing its fetches keeps their replies from resuming the
        // coroutine dropped here.
        loop_ = {};
        return;
    }
    // On an orderly quit, what waits gets a short while to leave; the rest goes at the next start.
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kQuitGraceMs);
    {
        std::unique_lock lock(mutex_);
        // Makes the loop try the outbox now, even if its next retry is still some time off.
        outboxChanged_ = true;
        wake_.notify_all();
        lock.unlock();
        // The mutex is free during this wait because the network thread needs it to get on. A
        // nonzero retrySeconds_ means the last try got no final answer, so the wait ends early
        // instead of using up the grace time.
        while (Clock::now() < until && outbox_.size() > 0 && retrySeconds_ == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lock.lock();
        // Set under the mutex, so the change cannot slip in between the network thread's check of
        // its condition and the start of its wait.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// Queues a job for networkLoop, which runs jobs one at a time in the order they came. Without a
// thread the notification wakes nobody; the next beforeUpdate finds the job instead.
void BoardGameServices::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

// Hands a closure to the main thread, which runs it in the next beforeUpdate, after those
// delivered earlier. Callable from either thread, but not with mutex_ held.
void BoardGameServices::deliver(std::function<void()> onMain) {
    std::lock_guard lock(mutex_);
    results_.push_back(std::move(onMain));
}

void BoardGameServices::beforeUpdate() {
    GameServices::beforeUpdate();
    if (editing_) {
        // The screen may have been destroyed by something other than its own buttons; typing ends
        // with it. Keys are taken from the input only while a name is being typed.
        if (!screen_.get())
            editing_ = false;
        else if (std::vector<std::string> keys = engine().input().takeKeysDown(); !keys.empty())
            editName(keys);
    }
    // The closures are swapped out and run without the lock, because a completion may report a
    // score or rename the player, and both lock mutex_ again.
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mutex_);
        due.swap(results_);
    }
    for (auto& f : due) f();
    // Without a thread the conversation goes on here, between frames, when it has work.
    if (sleeper_) {
        bool wake = false;
        {
            std::lock_guard lock(mutex_);
            wake = workWaiting() || Clock::now() >= wakeAt_;
        }
        // sleeper_ is emptied before the resume, not after: the loop may reach its next wait
        // during this very call and store a new handle, which a later clearing would lose.
        if (wake) std::exchange(sleeper_, {}).resume();
    }
}

// ---------------------------------------------------------------------------------------------------------
// The conversation with the server (the network thread, or between frames).

bool BoardGameServices::Wake::await_ready() {
    // With a blocking transport the waiting is done right here on the condition variable and the
    // answer is always true, so the coroutine never suspends and stays on its thread. Otherwise it
    // only looks whether there is something to do, and false leads to await_suspend.
    std::unique_lock lock(self.mutex_);
    if (self.transport_->blocking()) {
        const auto due = [this] { return self.workWaiting(); };
        // No retry is due after everything was sent. That case has its own wait without a
        // deadline, as converting the largest time point to another clock inside wait_until can
        // overflow.
        if (until == Clock::time_point::max())
            self.wake_.wait(lock, due);
        else
            self.wake_.wait_until(lock, until, due);
        return true;
    }
    return self.workWaiting() || Clock::now() >= until;
}

// Leaves the handle and the deadline for beforeUpdate, which resumes the loop once work is waiting
// or the time has come.
void BoardGameServices::Wake::await_suspend(std::coroutine_handle<> waiting) {
    self.wakeAt_ = until;
    self.sleeper_ = waiting;
}

// Each turn does one thing: a queued job if there is one, else a pass over the outbox if it
// changed or a retry is due, else a wait. Jobs come first because the player is usually looking at
// a screen that waits for them.
BoardTask<bool> BoardGameServices::networkLoop() {
    Clock::time_point nextTry = Clock::now();
    for (;;) {
        Job job;
        bool send = false;
        {
            // The lock covers only the choice of work. Held across a co_await, it would block the
            // main thread for a whole request, or stay locked while the coroutine is suspended.
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            } else if (outboxChanged_ || Clock::now() >= nextTry) {
                // Cleared before the sending starts, so an item added during it sets the flag
                // again and brings another pass.
                outboxChanged_ = false;
                send = true;
            }
        }
        if (job) {
            BoardTask<std::function<void()>> task = job();
            std::function<void()> onMain = co_await task;
            if (onMain) deliver(std::move(onMain));
            continue;
        }
        if (!send) {
            Wake wake{*this, nextTry};
            co_await wake;
            continue;
        }
        BoardTask<SendResult> sending = sendWaiting();
        const SendResult result = co_await sending;
        if (result == SendResult::Wait) {
            // The delay doubles with each failed pass up to kLastRetrySeconds: one, two, then four
            // times kFirstRetrySeconds, and so on. A new item sets outboxChanged_ and is tried at
            // once, whatever delay is running.
            retrySeconds_ =
                retrySeconds_ == 0 ? kFirstRetrySeconds : std::min(retrySeconds_ * 2, kLastRetrySeconds);
            nextTry = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(retrySeconds_ * 1000));
        } else if (result == SendResult::AllSent) {
            retrySeconds_ = 0;
            // Nothing is left to retry, so from here on only a new item, a job or the end wakes
            // the loop.
            nextTry = Clock::time_point::max();
        } else {
            nextTry = Clock::now();  // a job came in between items: back to the items after it
        }
    }
    co_return true;
}

// Sends the outbox's items one after another until it is empty, an item has to wait, or something
// else wants the loop.
BoardTask<BoardGameServices::SendResult> BoardGameServices::sendWaiting() {
    for (;;) {
        // Comes before the look at the outbox, so a device without an account signs up on the
        // loop's first pass even with nothing to send. Once the account is known this makes no
        // request.
        BoardTask<bool> signing = ensureAccount(false);
        const bool signedIn = co_await signing;
        if (!signedIn) {
            // No account and no server: the reports wait; their completions say so now.
            deliver([this] { failWaitingReports(); });
            co_return SendResult::Wait;
        }
        if (!outbox_.first()) co_return SendResult::AllSent;
        BoardTask<bool> sendingOne = sendOne();
        const bool sent = co_await sendingOne;
        if (!sent) co_return SendResult::Wait;
        // Checked after each item, so a job such as opening a board waits for one item at most and
        // not for the whole outbox.
        std::lock_guard check(mutex_);
        if (stopping_ || !jobs_.empty()) co_return SendResult::Interrupted;
    }
}

// Makes signedIn_ usable and returns whether it is. With `verify` false a kept account is taken as
// it stands, without a request; with true the server is asked about it first. With no account, or
// one the server refuses, it signs up for a new one.
BoardTask<bool> BoardGameServices::ensureAccount(bool verify) {
    if (signedIn_.account.empty())
        if (std::optional<BoardAccount> kept = outbox_.account()) signedIn_ = *kept;
    if (!signedIn_.account.empty() && verify) {
        BoardTransport::Call asking = transport_->call({"GET", "/v1/me", {}, bearer(signedIn_)});
        const BoardReply me = co_await asking;
        // An unreachable or overloaded server says nothing about the account, so it is kept and
        // the caller tries later. Dropping it here would cost the player the account at each
        // outage.
        if (!me.reached() || me.status >= 500 || me.status == 429) co_return false;
        if (me.status == 200) {
            if (const std::optional<json> body = parseObject(me.body); body && (*body)["name"].is_string()) {
                signedIn_.name = (*body)["name"].get<std::string>();
                keepAccount();
            }
            co_return true;
        }
        // The server no longer knows this account (its board was reset): start a new one.
        logOnMain("board: the server refused this device's account; signing up again");
        // Both copies must go. If the outbox kept its copy, the next call with an empty signedIn_
        // would load the refused account again.
        outbox_.forgetAccount();
        signedIn_ = {};
    }
    if (!signedIn_.account.empty()) co_return true;
    BoardTransport::Call signingUp = transport_->call({"POST", "/v1/accounts", "{}", {}});
    const BoardReply made = co_await signingUp;
    const std::optional<json> body = parseObject(made.body);
    // Only a 201 with all three fields as text counts as an account; signedIn_ stays empty
    // otherwise, and the next call signs up again.
    if (made.status != 201 || !body || !(*body)["account"].is_string() || !(*body)["token"].is_string() ||
        !(*body)["name"].is_string())
        co_return false;
    signedIn_ = {(*body)["account"].get<std::string>(), (*body)["token"].get<std::string>(),
                 (*body)["name"].get<std::string>()};
    keepAccount();
    co_return true;
}

void BoardGameServices::logOnMain(std::string line) {
    // The engine's log belongs to the main thread.
    deliver([line = std::move(line)] { log().warning(line); });
}

// A failed save is only logged: the account still serves until the program ends. stored() lets the
// transport react to changed files; in the browser it tells the page.
void BoardGameServices::keepAccount() {
    if (!outbox_.saveAccount(signedIn_)) logOnMain("board: the account could not be kept on this device");
    transport_->stored();
}

// Sends the outbox's first item. True means the item is done with, accepted or refused for good;
// false means it stays and the caller should wait before the next try.
BoardTask<bool> BoardGameServices::sendOne() {
    const std::optional<BoardOutbox::Item> item = outbox_.first();
    if (!item) co_return true;
    // A "run" item's body is a replay sent as raw bytes; any other kind goes to the highest-level
    // address as JSON.
    const bool run = item->kind == "run";
    BoardTransport::Call sending = transport_->call(
        run ? BoardRequest{"POST", "/v1/runs", item->body, bearer(signedIn_), "application/octet-stream"}
            : BoardRequest{"POST", "/v1/me/highest", item->body, bearer(signedIn_)});
    const BoardReply reply = co_await sending;
    const int64_t id = item->id;
    if (reply.status == 401) {
        // The token is refused: the next round checks the account and signs up again if it is gone.
        BoardTask<bool> checking = ensureAccount(true);
        // The check's own result does not matter here: the item has not been sent either way, so
        // it waits for the next pass, which uses whatever account signedIn_ then holds.
        co_await checking;
        co_return false;
    }
    if (!finalAnswer(reply.status)) {
        deliver([this] { failWaitingReports(); });
        co_return false;
    }
    const bool accepted = reply.status >= 200 && reply.status < 300;
    if (!accepted)
        logOnMain(std::string("board: the server refused a ") + (run ? "run" : "level report") + " (" +
                  std::to_string(reply.status) + " " + refusalOf(reply.body) + "); it is not sent again");
    // A refused item is removed as well; left in place, it would stay first and hold up everything
    // behind it.
    outbox_.remove(id);
    transport_->stored();
    // waitingReports_ belongs to the main thread, so the lookup happens there. The id may be
    // missing: the item came from an earlier run, had no completion, or was already answered by
    // failWaitingReports.
    deliver([this, id, accepted] {
        if (auto found = waitingReports_.find(id); found != waitingReports_.end()) {
            // Taken out of the map before the call, since the completion may report again and
            // change the map.
            Completion done = std::move(found->second);
            waitingReports_.erase(found);
            if (done) done(accepted);
        }
    });
    co_return true;
}

// ---------------------------------------------------------------------------------------------------------
// The main thread.

void BoardGameServices::failWaitingReports() {
    // The map is emptied before any completion runs, because one may add a new report to it. The
    // false they get means "not delivered yet": the items stay in the outbox and are still sent
    // later, then without a completion to tell.
    std::map<int64_t, Completion> failed;
    failed.swap(waitingReports_);
    for (auto& [id, done] : failed)
        if (done) done(false);
}

void BoardGameServices::authenticate(Completion done) {
    if (!activated_) {
        log().error("board: sign-in asked before the game services were activated");
        complete(std::move(done), false);
        return;
    }
    post([this, done = std::move(done)]() mutable { return signIn(std::move(done)); });
}

// Checks or creates the account, then passes a copy of it to the main thread; the closure must not
// read signedIn_ itself, which the network thread may be changing by then.
BoardTask<std::function<void()>> BoardGameServices::signIn(Completion done) {
    BoardTask<bool> signing = ensureAccount(true);
    const bool ok = co_await signing;
    const BoardAccount now = signedIn_;
    std::function<void()> onMain = [this, ok, now, done = std::move(done)] {
        if (ok) {
            account_ = now.account;
            name_ = now.name;
        }
        if (done) done(ok);
    };
    co_return onMain;
}

// Stores the item before anything is sent, so it survives a quit or a lost connection. If it
// cannot be stored, the completion gets false and nothing is sent.
void BoardGameServices::addItem(std::string_view kind, std::string body, Completion done) {
    const std::optional<int64_t> id = outbox_.add(kind, body);
    if (!id) {
        complete(std::move(done), false);
        return;
    }
    // The network thread may already have sent the item by now, yet its completion is not missed:
    // the lookup runs in a later beforeUpdate on this same thread.
    if (done) waitingReports_[*id] = std::move(done);
    transport_->stored();
    {
        std::lock_guard lock(mutex_);
        outboxChanged_ = true;
    }
    wake_.notify_all();
}

// The leaderboard id must not be empty but is not sent: every score goes out as the "level" of a
// "highest" item.
void BoardGameServices::reportScore(int64_t score, std::string_view leaderboardId, Completion done) {
    if (leaderboardId.empty() || !activated_) {
        log().error("board: a score report needs the activated services and a leaderboard id");
        complete(std::move(done), false);
        return;
    }
    addItem("highest", json{{"level", score}}.dump(), std::move(done));
}

void BoardGameServices::submitRun(std::string replay) {
    if (replay.empty()) return;
    addItem("run", std::move(replay), nullptr);
}

void BoardGameServices::rename(std::string name, std::function<void(bool, std::string)> done) {
    post([this, name = std::move(name), done = std::move(done)]() mutable {
        return sendName(std::move(name), std::move(done));
    });
}

// The message for `done` is the new name on success and the server's own text on a refusal. It
// stays "offline" when there is no account, no answer, or an answer that is not a JSON object.
BoardTask<std::function<void()>> BoardGameServices::sendName(std::string name,
                                                             std::function<void(bool, std::string)> done) {
    bool ok = false;
    std::string message = "offline";
    BoardTask<bool> signing = ensureAccount(false);
    const bool signedIn = co_await signing;
    if (signedIn) {
        BoardTransport::Call naming =
            transport_->call({"PUT", "/v1/me/name", nameBody(name), bearer(signedIn_)});
        const BoardReply reply = co_await naming;
        const std::optional<json> body = parseObject(reply.body);
        ok = reply.status == 200;
        if (ok) {
            signedIn_.name = name;
            keepAccount();
            message = name;
        } else if (reply.reached() && body) {
            message = body->value("message", std::string("refused"));
        }
    }
    std::function<void()> onMain = [this, ok, name, message, done = std::move(done)] {
        if (ok) name_ = name;
        if (done) done(ok, message);
    };
    co_return onMain;
}

// The id is only checked for being present. The screen opens on the Highest board and keeps the
// level chosen last.
void BoardGameServices::showLeaderboardUI(std::string_view leaderboardId) {
    if (leaderboardId.empty()) {
        log().error("board: the leaderboard screen needs a leaderboard id; none given");
        return;
    }
    buildScreen();
    chooseBoard(BoardKind::Highest, level_);
}

// Serves both as the part of the request path and as the mark by which fetchBoard's closure knows
// its board is still chosen: level 3 of Score gives "score-3". The highest board has no level.
std::string BoardGameServices::boardName() const {
    switch (kind_) {
        case BoardKind::Score:
            return "score-" + std::to_string(level_);
        case BoardKind::Diamonds:
            return "diamonds-" + std::to_string(level_);
        case BoardKind::Highest:
            break;
    }
    return "highest";
}

void BoardGameServices::chooseBoard(BoardKind kind, int level) {
    kind_ = kind;
    level_ = std::clamp(level, 1, kLevelBoards);
    // The old board's rows go at once, so they do not stand under the new tab while the reply is
    // on its way.
    shownRows_.clear();
    showPage(0);
    showBoardChoice();
    setStatus("Loading…");
    // The name is taken now, on the main thread; kind_ and level_ may have changed by the time the
    // job runs.
    post([this, board = boardName()]() mutable { return fetchBoard(std::move(board)); });
}

// Fetches the top rows, which need no account, and then the player's own row. The second part is
// skipped if the first failed, so an unreachable server is not asked again for nothing.
BoardTask<std::function<void()>> BoardGameServices::fetchBoard(std::string board) {
    BoardTransport::Call asking =
        transport_->call({"GET", "/v1/boards/" + board + "?top=" + std::to_string(kTopRows), {}, {}});
    const BoardReply top = co_await asking;
    std::vector<BoardScreenRow> mine;
    bool signedIn = false;
    if (top.status == 200) {
        BoardTask<bool> signing = ensureAccount(false);
        signedIn = co_await signing;
    }
    if (signedIn) {
        BoardTransport::Call askingMine =
            transport_->call({"GET", "/v1/boards/" + board + "/me?neighbours=0", {}, bearer(signedIn_)});
        const BoardReply around = co_await askingMine;
        if (around.status == 200) mine = rowsOf(parseObject(around.body));
    }
    const bool reached = top.status == 200;
    std::vector<BoardScreenRow> rows = rowsOf(parseObject(top.body));
    const std::string account = signedIn_.account, name = signedIn_.name;
    std::function<void()> onMain = [this, reached, rows = std::move(rows), mine = std::move(mine), account,
                                    name, board = std::move(board)]() mutable {
        // Must come before fillScreen, which finds the player's row by account_.
        if (!account.empty()) {
            account_ = account;
            name_ = name;
        }
        if (board != boardName()) return;  // the player has chosen another board meanwhile
        fillScreen(reached, std::move(rows), std::move(mine));
        if (!editing_) showName("");
    };
    co_return onMain;
}

// `screen` is the screen on which Watch was pressed, so a reply that comes after its closing
// starts nothing. The replay is started in the closure, on the main thread, and any reason it
// gives for failing is shown in the status line.
BoardTask<std::function<void()>> BoardGameServices::fetchReplay(std::string hash, Ref<SceneObject> screen) {
    BoardTransport::Call asking = transport_->call({"GET", "/v1/replays/" + hash, {}, {}});
    BoardReply reply = co_await asking;
    std::function<void()> onMain = [this, reply = std::move(reply), screen]() mutable {
        if (!screen.get()) return;  // the screen was closed meanwhile: nothing starts
        std::string why;
        if (reply.tooLarge)
            why = "too large";
        else if (!reply.reached())
            why = "offline";
        else if (reply.status == 404)
            why = "no longer on the board";
        else if (reply.status != 200)
            why = "the board could not send it";
        else
            why = viewReplay(engine(), reply.body);
        if (!why.empty()) {
            setStatus("Cannot watch: " + why);
            return;
        }
        // The watch has the game's scene now; the screen gives way to it.
        editing_ = false;
        engine().scene().destroy(screen.get());
    };
    co_return onMain;
}

void BoardGameServices::watch(const BoardScreenRow& row) {
    if (row.replay.empty()) return;
    setStatus("Fetching the replay…");
    post([this, hash = row.replay, screen = screen_]() mutable {
        return fetchReplay(std::move(hash), screen);
    });
}

// Replaces any open screen with a new one. The other methods find its parts by path, such as
// "Card/Rows" or "Card/Level", so a renamed part must be renamed there too.
void BoardGameServices::buildScreen() {
    if (SceneObject* old = screen_.get()) engine().scene().destroy(old);
    SceneObject& root = overlay::root(engine(), kScreenName, kScreenSortOrder);
    screen_ = &root;
    overlay::block(root, "Shade", {0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight}, kShade);
    // The game's rounded card, taller than its sprite: rounded ends of the sprite at its own proportions,
    // a plain middle between them (inside the sprite's soft edge).
    SceneObject& card = overlay::panel(root, "Card", {90, 180, 900, 1560});
    // The card is 1560 high. Top covers 0 to 900 and Bottom 660 to 1560; Middle, from 300 to 1260,
    // hides the rounded corners where the two overlap.
    overlay::block(card, "Top", {0, 0, 900, 900}, kCard).getComponent<Image>()->setSpriteName("Panel");
    overlay::block(card, "Bottom", {0, 660, 900, 900}, kCard).getComponent<Image>()->setSpriteName("Panel");
    overlay::block(card, "Middle", {6, 300, 888, 960}, kCard);
    overlay::label(card, "Title", {0, 30, 900, 110}, "Leaderboard", 76, kInk).bold = true;
    // The board shown: three tabs, and for a level's boards the level with its arrows.
    overlay::panel(card, "Tabs", {40, 150, 820, 100});
    SceneObject& level = overlay::panel(card, "Level", {40, 265, 820, 80});
    // The arrows wrap around: before level 1 comes kLevelBoards, and after that comes 1.
    overlay::button(level, "Previous", {0, 0, 120, 80}, "<", kButton,
                    [this] { chooseBoard(kind_, level_ == 1 ? kLevelBoards : level_ - 1); });
    overlay::label(level, "Name", {120, 0, 580, 80}, "", 44, kInk).bold = true;
    overlay::button(level, "Next", {700, 0, 120, 80}, ">", kButton,
                    [this] { chooseBoard(kind_, level_ == kLevelBoards ? 1 : level_ + 1); });
    Text& status = overlay::label(card, "Status", {0, 350, 900, 60}, "Loading…", 38, kInk);
    status.richText = false;  // it may quote the server
    overlay::panel(card, "Rows", {40, 420, 820, kRowsPerPage * 100});
    Ref<SceneObject> self = &root;
    // Both page buttons may ask for a page that does not exist; showPage clamps it, so they do no
    // harm at the ends.
    overlay::button(card, "Previous", {40, 1240, 200, 110}, "<", kButton, [this] { showPage(page_ - 1); });
    overlay::button(card, "Next", {660, 1240, 200, 110}, ">", kButton, [this] { showPage(page_ + 1); });
    overlay::button(card, "Close", {280, 1240, 340, 110}, "Close", kAccent, [this, self] {
        editing_ = false;
        if (SceneObject* o = self.get()) engine().scene().destroy(o);
    });
    Text& me = overlay::label(card, "Me", {60, 1370, 540, 90}, "", 44, kInk);
    me.richText = false;
    me.horizontal = HorizontalAlign::Left;
    overlay::button(card, "Rename", {620, 1370, 240, 90}, "Rename", kButton, [this] {
        // Without an account there is no name to change yet.
        if (account_.empty()) return;
        editing_ = true;
        draft_.clear();
        showName("Type a name, Enter keeps it, Escape cancels");
    });
    overlay::label(card, "Hint", {0, 1475, 900, 40}, "", 30, kInk);
    editing_ = false;
    showName("");
}

void BoardGameServices::showBoardChoice() {
    SceneObject* root = screen_.get();
    SceneObject* tabs = root ? root->find("Card/Tabs") : nullptr;
    if (!tabs) return;
    // A copy of the list, because destroying a child may change the one being walked. The tabs are
    // rebuilt each time to move the accent colour to the chosen one.
    const std::vector<SceneObject*> old = tabs->children();
    for (SceneObject* child : old) engine().scene().destroy(child);
    struct Tab {
        const char* name;
        const char* label;
        BoardKind kind;
    };
    constexpr Tab kTabs[] = {{"Highest", "Highest", BoardKind::Highest},
                             {"Score", "Score", BoardKind::Score},
                             {"Diamonds", "Diamonds", BoardKind::Diamonds}};
    float x = 0;
    for (const Tab& tab : kTabs) {
        const BoardKind kind = tab.kind;
        overlay::button(*tabs, tab.name, {x, 0, 260, 100}, tab.label, kind == kind_ ? kAccent : kButton,
                        [this, kind] { chooseBoard(kind, level_); });
        // Tabs of 260 with gaps of 20 start at 0, 280 and 560 and end at 820, the width of the
        // panel.
        x += 280;
    }
    if (SceneObject* level = root->find("Card/Level")) {
        level->setActive(kind_ != BoardKind::Highest);
        if (SceneObject* name = level->find("Name"))
            name->getComponent<Text>()->setText("Level " + std::to_string(level_));
    }
}

void BoardGameServices::setStatus(const std::string& text) {
    SceneObject* root = screen_.get();
    SceneObject* status = root ? root->find("Card/Status") : nullptr;
    if (Text* t = status ? status->getComponent<Text>() : nullptr) t->setText(text);
}

// While a name is typed, the line shows the draft with "_" as its cursor; otherwise the name or
// "Not signed in". An empty hint clears the old one.
void BoardGameServices::showName(const std::string& hint) {
    SceneObject* root = screen_.get();
    if (!root) return;
    if (SceneObject* me = root->find("Card/Me"))
        me->getComponent<Text>()->setText(editing_           ? draft_ + "_"
                                          : account_.empty() ? "Not signed in"
                                                             : "You: " + name_);
    if (SceneObject* h = root->find("Card/Hint")) h->getComponent<Text>()->setText(hint);
}

// Applies one frame's keys in order. Enter and Escape end the editing and drop the keys after
// them.
void BoardGameServices::editName(const std::vector<std::string>& keys) {
    constexpr size_t kMaxName = 20;
    for (const std::string& key : keys) {
        if (key == "escape") {
            editing_ = false;
            showName("");
            return;
        }
        if (key == "return" || key == "keypad enter") {
            editing_ = false;
            std::string wanted = draft_;
            while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
            showName("Saving…");
            Ref<SceneObject> screen = screen_;
            rename(wanted, [this, screen](bool ok, std::string message) {
                if (screen.get()) showName(ok ? "Saved" : message);
            });
            return;
        }
        if (key == "backspace") {
            if (!draft_.empty()) draft_.pop_back();
        } else if (draft_.size() < kMaxName) {
            // Keys come without case: each word starts with a capital.
            const bool wordStart = draft_.empty() || draft_.back() == ' ';
            // A space at the start or after another space is ignored, so the keys a, n, n, space,
            // space, b give "Ann B". At most one space can then be left at the end, which Enter
            // removes.
            if (key == "space" && !wordStart)
                draft_ += ' ';
            else if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])))
                draft_ +=
                    wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))) : key[0];
            else if (key == "-" || key == "." || key == "_")
                draft_ += key;
        }
    }
    showName("Type a name, Enter keeps it, Escape cancels");
}

void BoardGameServices::fillScreen(bool reached, std::vector<BoardScreenRow> top,
                                   std::vector<BoardScreenRow> mine) {
    SceneObject* root = screen_.get();
    if (!root) return;
    if (!reached)
        setStatus("offline");
    else if (top.empty())
        setStatus("No runs on the board yet");
    else
        setStatus(kind_ == BoardKind::Highest ? "Highest level"
                  : kind_ == BoardKind::Score ? "Best score"
                                              : "Most diamonds");
    shownRows_ = std::move(top);
    // Beyond the top: the player's own row closes the list.
    if (!mine.empty() && std::none_of(shownRows_.begin(), shownRows_.end(),
                                      [&](const BoardScreenRow& r) { return r.account == account_; }))
        shownRows_.push_back(mine.front());
    // Opens on the page with the player's row: at 8 rows to a page, index 17 is on page 17 / 8 =
    // 2, the third. Without such a row it is the first page.
    page_ = 0;
    for (size_t i = 0; i < shownRows_.size(); ++i)
        if (shownRows_[i].account == account_) page_ = static_cast<int>(i) / kRowsPerPage;
    showPage(page_);
}

void BoardGameServices::showPage(int page) {
    SceneObject* root = screen_.get();
    SceneObject* rows = root ? root->find("Card/Rows") : nullptr;
    if (!rows) return;
    // Rounds up: 17 rows at 8 to a page make (17 + 7) / 8 = 3 pages. An empty list still counts as
    // one page, which keeps the clamp's upper bound from falling below 0.
    const int pages = std::max(1, static_cast<int>((shownRows_.size() + kRowsPerPage - 1) / kRowsPerPage));
    page_ = std::clamp(page, 0, pages - 1);
    const std::vector<SceneObject*> old = rows->children();
    for (SceneObject* child : old) engine().scene().destroy(child);
    constexpr float kRowHeight = 100;
    for (int i = 0; i < kRowsPerPage; ++i) {
        const size_t index = static_cast<size_t>(page_ * kRowsPerPage + i);
        if (index >= shownRows_.size()) break;
        const BoardScreenRow& row = shownRows_[index];
        const bool mineRow = row.account == account_;
        const float h = kRowHeight - 8;
        SceneObject& line = overlay::block(*rows, mineRow ? "Mine" : "Row", {0, i * kRowHeight, 820, h},
                                           mineRow ? kAccent : (i % 2 ? kCard : kStripe));
        overlay::label(line, "Rank", {0, 0, 100, h}, std::to_string(row.rank) + ".", 44, kInk).bold = true;
        Text& name = overlay::label(line, "Name", {110, 0, 380, h}, row.name, 44, kInk);
        name.richText = false;  // names are shown as they are
        name.horizontal = HorizontalAlign::Left;
        overlay::label(line, "Value", {490, 0, 150, h}, std::to_string(row.value), 44, kInk).bold = true;
        // The button keeps its own copy of the row, as shownRows_ may be refilled while the button
        // is still there.
        if (!row.replay.empty())
            overlay::button(line, "Watch", {656, 8, 156, h - 16}, "Watch", kButton,
                            [this, row] { watch(row); });
    }
}

}  // namespace engine
