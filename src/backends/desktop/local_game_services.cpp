/*
 * Keeps a leaderboard and a single player profile in SQLite on this device, and draws the scores
 * as an overlay screen. The constructor opens the database, and after damage moves the file aside
 * and tries once more. `authenticate` then fills `player_` from the profile, and a score report is
 * refused until that has happened. Where `db_` is null, sign-in still succeeds under a default
 * name, while storing fails and score lists come back empty.
 */
#include "backends/desktop/local_game_services.hpp"

#include <sqlite3.h>

#include <cstdlib>
#include <system_error>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/overlay_widgets.hpp"
#include "engine/scene_object.hpp"
#include "engine/sqlite_file.hpp"
#include "engine/ui/back_target.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The CHECK allows one profile row only. The (leaderboard, player) key gives a player one row per
// leaderboard, and is also the conflict target that `kReport` names: without it that statement
// would not even prepare.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS profile(id INTEGER PRIMARY KEY CHECK(id = 1), name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores(leaderboard TEXT NOT NULL, player TEXT NOT NULL, "
    "score INTEGER NOT NULL, PRIMARY KEY(leaderboard, player));";
// A player keeps their best score.
constexpr const char* kReport =
    "INSERT INTO scores(leaderboard, player, score) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(leaderboard, player) DO UPDATE SET score = max(score, excluded.score)";
// Equal scores are ordered by name, so the list doesn't shuffle between reads: B 50, A 50, C 70
// comes out as C, A, B. SQLite takes a negative limit as no limit.
constexpr const char* kTop =
    "SELECT player, score FROM scores WHERE leaderboard = ?1 ORDER BY score DESC, player LIMIT ?2";
constexpr size_t kMaxNameLength = 32;

// The local profile takes the account's name; anything unusual becomes "Player".
std::string defaultPlayerName() {
    const char* user = std::getenv("USER");
    std::string name = user ? user : "";
    // Cut by bytes, before the check below. A multi-byte character split here does no harm, as its
    // remaining bytes are 0x80 or above and turn the whole name into "Player".
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return "Player";
    return name.empty() ? "Player" : name;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

LocalGameServices::LocalGameServices(Engine& engine, fs::path file)
    : GameServices(engine), file_(std::move(file)) {
    if (open()) return;
    // `open` can fail with the connection already made, for instance when a table probe fails. It
    // has to be let go before the file is moved and before the second `open` sets `db_` again.
    closeSqliteKeepingWal(db_);
    // Only a damaged file is set aside: a full disk, a read-only folder or another copy of the game holding
    // it leave the scores where they are for a later start.
    if (!damaged_) {
        log().error("leaderboard: cannot open " + file_.string() + " (" + problem_ +
                    "); scores will not be kept this session");
        return;
    }
    moveAside(problem_);
    if (open()) return;
    log().error("leaderboard: cannot create " + file_.string() + " (" + problem_ +
                "); scores will not be kept this session");
    // Leaves `db_` null, which the other methods test before they touch the database.
    close();
}

LocalGameServices::~LocalGameServices() {
    close();
}

bool LocalGameServices::open() {
    // Cleared on each attempt, so the second one is not judged by what the first one found.
    problem_.clear();
    damaged_ = false;
    if (!file_.empty() && file_.has_parent_path()) {
        std::error_code ec;
        createPrivateFolders(file_.parent_path(), ec);
    }
    const SqliteOpenResult opened = openSqliteFile(file_, db_);
    if (!opened.ok) {
        problem_ = opened.problem;
        damaged_ = opened.damaged;
        return false;
    }
    // Call it straight after the failing SQLite call: the code and message are read from the
    // connection, which remembers only its latest error. `wrongShape` marks the file damaged
    // whatever the code, since a missing column is an ordinary SQL error and not a sign of
    // corruption.
    auto fail = [&](const std::string& what, bool wrongShape) {
        const int code = sqlite3_extended_errcode(db_);
        problem_ = what + ": " + sqlite3_errmsg(db_);
        damaged_ = wrongShape || sqliteDamaged(code);
        return false;
    };
    if (sqlite3_exec(db_, kCreate, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("create tables", false);
    // CREATE TABLE IF NOT EXISTS keeps a table of another shape: make sure ours can be used.
    for (const char* probe : {kReport, kTop, "SELECT name FROM profile WHERE id = 1"}) {
        // Preparing checks the tables and columns against the real schema without running
        // anything, so probing with `kReport` writes no score.
        SqliteStatement s;
        if (sqlite3_prepare_v2(db_, probe, -1, &s.handle, nullptr) != SQLITE_OK) return fail("tables", true);
    }
    return true;
}

void LocalGameServices::close() {
    // Nulling the pointer makes a second call harmless: the destructor closes again after a
    // constructor that already did.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void LocalGameServices::moveAside(const std::string& why) {
    if (file_.empty()) return;
    const std::string target = moveSqliteFileAside(file_, "leaderboard");
    if (target.empty()) return;
    log().error("leaderboard: " + file_.string() + " is unusable (" + why + "); moved it to " + target +
                " and starting a fresh one");
}

// Gives the saved name, or the default one after trying to save it. The result is never empty,
// which lets an empty `player_` stand for "not signed in". A failed save is only logged, so the
// name still serves for this session.
std::string LocalGameServices::loadOrCreateProfile() {
    const std::string fallback = defaultPlayerName();
    if (!db_) return fallback;
    {
        SqliteStatement read;
        if (sqlite3_prepare_v2(db_, "SELECT name FROM profile WHERE id = 1", -1, &read.handle, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(read.handle) == SQLITE_ROW) {
            std::string name = sqliteColumnText(read.handle, 0);
            if (!name.empty()) return name;
        }
    }
    SqliteStatement write;
    // REPLACE matters when row 1 exists with an empty name: a plain INSERT would hit the primary
    // key. The chain stops at the first failure, so the logged message belongs to that step.
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO profile(id, name) VALUES(1, ?1)", -1, &write.handle,
                           nullptr) != SQLITE_OK ||
        sqlite3_bind_text(write.handle, 1, fallback.data(), static_cast<int>(fallback.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK ||
        sqlite3_step(write.handle) != SQLITE_DONE)
        log().error(std::string("leaderboard: cannot save the local profile (") + sqlite3_errmsg(db_) + ")");
    return fallback;
}

void LocalGameServices::authenticate(Completion done) {
    if (!activated_) {
        log().error("leaderboard: sign-in asked before the game services were activated");
        complete(std::move(done), false);
        return;
    }
    // Read once; later sign-ins keep the same name and don't go back to the database.
    if (player_.empty()) player_ = loadOrCreateProfile();
    complete(std::move(done), true);
}

// True means the statement ran, not that the score rose: with 120 kept, a report of 90 leaves 120
// and still returns true. `reportScore` has already checked the id and the player.
bool LocalGameServices::store(int64_t score, std::string_view leaderboardId) {
    if (!db_) {
        log().error("leaderboard: no database; the score is not kept");
        return false;
    }
    SqliteStatement put;
    int rc = sqlite3_prepare_v2(db_, kReport, -1, &put.handle, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(put.handle, 1, leaderboardId.data(), static_cast<int>(leaderboardId.size()),
                               SQLITE_TRANSIENT);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(put.handle, 2, player_.data(), static_cast<int>(player_.size()),
                               SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(put.handle, 3, score);
    if (rc == SQLITE_OK) rc = sqlite3_step(put.handle);
    // Each step above runs only if the one before gave SQLITE_OK, so one test covers them all. A
    // write that returns no rows ends in SQLITE_DONE.
    if (rc != SQLITE_DONE) {
        log().error(std::string("leaderboard: cannot store a score (") + sqlite3_errmsg(db_) + ")");
        return false;
    }
    return true;
}

void LocalGameServices::reportScore(int64_t score, std::string_view leaderboardId, Completion done) {
    bool ok = false;
    if (leaderboardId.empty())
        log().error("leaderboard: a score report needs a leaderboard id; none given");
    else if (!activated_)
        log().error("leaderboard: score report before the game services were activated");
    else if (player_.empty())
        log().warning("leaderboard: score report while nobody is signed in; not kept");
    else
        ok = store(score, leaderboardId);
    // Accepted or refused, every report reaches this one completion.
    complete(std::move(done), ok);
}

std::vector<LeaderboardEntry> LocalGameServices::scores(std::string_view leaderboardId, int limit) const {
    std::vector<LeaderboardEntry> rows;
    if (!db_) return rows;
    SqliteStatement top;
    int rc = sqlite3_prepare_v2(db_, kTop, -1, &top.handle, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(top.handle, 1, leaderboardId.data(), static_cast<int>(leaderboardId.size()),
                               SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(top.handle, 2, limit);
    while (rc == SQLITE_OK && (rc = sqlite3_step(top.handle)) == SQLITE_ROW) {
        rows.push_back({sqliteColumnText(top.handle, 0), sqlite3_column_int64(top.handle, 1)});
        // Reset so the loop condition lets the next step run; left at SQLITE_ROW, the loop would
        // stop after one row and be taken for an error. Two rows give ROW, ROW, then DONE.
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) {
        log().error(std::string("leaderboard: cannot read the scores (") + sqlite3_errmsg(db_) + ")");
        // A read that breaks off midway gives an empty list, not a partial ranking.
        rows.clear();
    }
    return rows;
}

void LocalGameServices::showLeaderboardUI(std::string_view leaderboardId) {
    if (leaderboardId.empty()) {
        log().error("leaderboard: the leaderboard screen needs a leaderboard id; none given");
        return;
    }
    // Opening the screen again replaces the one still up, so the scores are read afresh and two
    // don't stack.
    if (SceneObject* old = screen_.get()) engine().scene().destroy(old);

    std::string list;
    int rank = 0;
    // Rank is the position in the list, so two players tied on 50 at the top show as 1 and 2.
    for (const LeaderboardEntry& row : scores(leaderboardId))
        list += std::to_string(++rank) + ".  " + row.player + "   " + std::to_string(row.score) + "\n";
    if (list.empty()) list = "No scores yet";

    SceneObject& root = overlay::root(engine(), kScreenName, kScreenSortOrder);
    screen_ = &root;
    overlay::block(root, "Backdrop", {0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight},
                   {0.08f, 0.10f, 0.16f, 0.96f});
    overlay::label(root, "Title", {60, 160, Canvas::kReferenceWidth - 120, 160}, "Leaderboard", 80);
    Text& rows = overlay::label(root, "List", {100, 380, Canvas::kReferenceWidth - 200, 1200}, list, 56);
    rows.richText = false;  // player names are shown as they are
    rows.vertical = VerticalAlign::Top;
    // The handler holds a reference to its own screen, not `screen_`: it does nothing once that
    // screen is gone, and cannot close one opened later.
    Ref<SceneObject> self = &root;
    auto close = [this, self] {
        if (SceneObject* o = self.get()) engine().scene().destroy(o);
    };
    overlay::button(root, "Close", {340, 1640, 400, 140}, "Close", {0.25f, 0.45f, 0.85f, 1}, close);
    // Back closes the screen, and only the screen (not the menu under it).
    root.addComponent<BackTarget>().onBack = [close] {
        close();
        return true;
    };
}

}  // namespace engine
