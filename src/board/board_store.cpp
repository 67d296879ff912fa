/*
 * Keeps accounts, sign-in tokens, one-time codes, replays and ranked entries in SQL, and answers
 * the ranking queries over them. The constructor creates the tables, so later calls can count on
 * them. Account changes and bookings run inside transaction(), while the reads borrow a connection
 * for the length of one call. A booking feeds the boards: it stores the replay, records the
 * finished levels, then raises the account's entries where the new value is better. The reading
 * side ranks those entries by value, then earlier time, then account, and works out rank numbers
 * itself, as none are stored.
 */
#include "board/board_store.hpp"

#include <algorithm>
#include <cctype>
#include <set>

#include "board/secrets.hpp"

namespace engine::board {

namespace {

using V = SqlValue;

// The two dialects differ only in the blob type. IF NOT EXISTS lets the script run at every start,
// but also means that a column changed here does not reach a table that already exists. The keys
// carry rules the code relies on: the unique name_key settles races for a name, and the primary
// key of entries is the conflict target of upsertEntry. The entries_rank index has the same order
// as the ranking queries, so the two must change together.
std::string schemaSql(SqlDialect dialect) {
    const std::string blob = dialect == SqlDialect::Postgres ? "BYTEA" : "BLOB";
    return "CREATE TABLE IF NOT EXISTS accounts(id TEXT PRIMARY KEY, name TEXT NOT NULL, "
           "name_key TEXT NOT NULL UNIQUE, created BIGINT NOT NULL);"
           "CREATE TABLE IF NOT EXISTS tokens(hash TEXT PRIMARY KEY, account TEXT NOT NULL REFERENCES "
           "accounts(id));"
           "CREATE INDEX IF NOT EXISTS tokens_account ON tokens(account);"
           "CREATE TABLE IF NOT EXISTS codes(hash TEXT PRIMARY KEY, account TEXT NOT NULL REFERENCES "
           "accounts(id), "
           "expires BIGINT NOT NULL);"
           "CREATE TABLE IF NOT EXISTS replays(hash TEXT PRIMARY KEY, account TEXT NOT NULL REFERENCES "
           "accounts(id), "
           "body " +
           blob +
           " NOT NULL, booked BIGINT NOT NULL);"
           "CREATE TABLE IF NOT EXISTS finishes(account TEXT NOT NULL REFERENCES accounts(id), level BIGINT "
           "NOT NULL, "
           "assisted BIGINT NOT NULL, PRIMARY KEY(account, level, assisted));"
           "CREATE TABLE IF NOT EXISTS entries(board TEXT NOT NULL, assisted BIGINT NOT NULL, "
           "account TEXT NOT NULL REFERENCES accounts(id), value BIGINT NOT NULL, replay TEXT NOT NULL, "
           "at BIGINT NOT NULL, PRIMARY KEY(board, assisted, account));"
           "CREATE INDEX IF NOT EXISTS entries_rank ON entries(board, assisted, value DESC, at, account);";
}

// Makes the form in which names are compared, so "Runner 12" and "runner 12" share one key. The
// cast matters because std::tolower is undefined for negative char values.
std::string lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Ranks come from a row's position in the result: with firstRank 1, the third row gets 1 + 2 = 3.
// The columns are read by index, so the query must select account, name, value, replay and at in
// that order.
std::vector<BoardRow> rowsOf(const SqlResult& result, int64_t firstRank) {
    std::vector<BoardRow> rows;
    rows.reserve(result.rows.size());
    for (size_t r = 0; r < result.rows.size(); ++r)
        rows.push_back({firstRank + static_cast<int64_t>(r), result.text(r, 0), result.text(r, 1),
                        result.integer(r, 2), result.text(r, 3), result.integer(r, 4)});
    return rows;
}

// The account as last sort key makes the order total: entries equal in value and time still keep a
// fixed order from one query to the next.
constexpr const char* kTop =
    "SELECT e.account, a.name, e.value, e.replay, e.at FROM entries e JOIN accounts a ON a.id = e.account "
    "WHERE e.board = $1 AND e.assisted = $2 ORDER BY e.value DESC, e.at, e.account LIMIT $3 OFFSET $4";

// The primary key of entries allows at most one match. The rank stays 0 because a single row does
// not tell its place; around() fills it in afterwards.
std::optional<BoardRow> entryOf(Database& db, const BoardKey& board, const std::string& account) {
    const SqlResult found = db.run(
        "SELECT e.value, e.at, a.name, e.replay FROM entries e JOIN accounts a ON a.id = e.account "
        "WHERE e.board = $1 AND e.assisted = $2 AND e.account = $3",
        {V::string(board.name), V::integer(board.assisted), V::string(account)});
    if (found.rows.empty()) return std::nullopt;
    return BoardRow{0, account, found.text(0, 2), found.integer(0, 0), found.text(0, 3), found.integer(0, 1)};
}

}  // namespace

BoardStore::BoardStore(ConnectionPool& pool) : pool_(pool) {
    schema();
}

// The advisory lock belongs to the database session, so locking, creating and unlocking must all
// go through the one borrowed connection.
void BoardStore::schema() {
    ConnectionPool::Lease db = pool_.borrow();
    if (db->dialect() == SqlDialect::Postgres) {
        // Several servers may start at once on one database: one of them creates the tables at a time.
        db->script("SELECT pg_advisory_lock(28028)");
        try {
            db->script(schemaSql(SqlDialect::Postgres));
        } catch (...) {
            // A failed script does not release a session lock. Without this the connection would
            // go on holding it, and another server would wait at its own lock call.
            db->script("SELECT pg_advisory_unlock(28028)");
            throw;
        }
        db->script("SELECT pg_advisory_unlock(28028)");
    } else {
        db->script(schemaSql(SqlDialect::Sqlite));
    }
}

bool BoardStore::validName(std::string_view name) {
    if (name.size() < kMinName || name.size() > kMaxName) return false;
    auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    // The length check above guarantees a non-empty name, which front() and back() need.
    if (!alnum(name.front()) || !alnum(name.back())) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Bytes outside ASCII are refused before isalnum is asked about them here, since its
        // answer for them depends on the locale.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        if (!alnum(c) && c != ' ' && c != '-' && c != '_' && c != '.') return false;
        // The index i - 1 is in range: the first character is a letter or digit, so a space is
        // found at index 1 at the earliest.
        if (c == ' ' && name[i - 1] == ' ') return false;
    }
    return true;
}

// Sorting lets one pass do: a repeat is below `next` and is skipped, and after a gap nothing
// matches any more. For {3, 1, 2, 2, 5}, `next` goes 1, 2, 3, 4 and stops there, as 4 is not in
// the list. An empty list gives 1.
int64_t BoardStore::chainFromLevelOne(std::vector<int64_t> levels) {
    std::sort(levels.begin(), levels.end());
    int64_t next = 1;
    for (int64_t level : levels)
        if (level == next) ++next;
    return next;
}

Credentials BoardStore::createAccount(int64_t now) {
    // Another server may give the same generated name away between the check and the write: try again.
    for (int round = 0;; ++round) {
        // The account id and token are drawn anew in each round, so a retry does not repeat a
        // collision on either.
        Credentials made{"a" + randomHex(12), randomHex(32), {}};
        try {
            return transaction(pool_, [&](Database& db) {
                // A generated name that nobody holds yet; after a few tries the number grows.
                for (int attempt = 0;; ++attempt) {
                    // The first four attempts ask for 4 characters and later ones for 6, which
                    // widens the range of names once short ones are often taken.
                    const std::string digits = randomCode(attempt < 4 ? 4 : 6);
                    std::string name = "Runner ";
                    // Each character becomes a digit through its byte value modulo 10, whatever
                    // character it is: 'K' is byte 75 and gives '5'.
                    for (char c : digits) name += static_cast<char>('0' + static_cast<unsigned char>(c) % 10);
                    if (db.run("SELECT 1 FROM accounts WHERE name_key = $1", {V::string(lowercase(name))})
                            .rows.empty()) {
                        made.name = name;
                        break;
                    }
                }
                // The account row goes first because tokens.account references it.
                db.run("INSERT INTO accounts(id, name, name_key, created) VALUES($1, $2, $3, $4)",
                       {V::string(made.account), V::string(made.name), V::string(lowercase(made.name)),
                        V::integer(now)});
                db.run("INSERT INTO tokens(hash, account) VALUES($1, $2)",
                       {V::string(sha256Hex(made.token)), V::string(made.account)});
                return made;
            });
        } catch (const DatabaseError&) {
            // Any database error leads to another round, not just a taken name. The fifth failure
            // (round 4) is passed on, so a lasting error reaches the caller instead of looping.
            if (round >= 4) throw;
        }
    }
}

std::optional<std::string> BoardStore::authenticate(std::string_view account, std::string_view token) {
    ConnectionPool::Lease db = pool_.borrow();
    const SqlResult found = db->run(
        "SELECT t.hash, a.name FROM tokens t JOIN accounts a ON a.id = t.account WHERE t.account = $1",
        {V::string(std::string(account))});
    const std::string presented = sha256Hex(token);
    bool match = false;
    // Every stored hash is compared, each in constant time, so the time says nothing about which matched.
    for (size_t r = 0; r < found.rows.size(); ++r) match |= constantTimeEqual(found.text(r, 0), presented);
    // Past this point there is at least one row, so row 0 can be read. The rows all belong to one
    // account and carry the same name. An unknown account has no rows and gets the same answer as
    // a wrong token.
    if (!match) return std::nullopt;
    return found.text(0, 1);
}

NameChange BoardStore::setName(std::string_view account, std::string_view name) {
    if (!validName(name)) return NameChange::Invalid;
    const std::string key = lowercase(name);
    // The account's own row is left out, so a player may change just the case of their name, from
    // "bob" to "Bob".
    auto taken = [&](Database& db) {
        return !db.run("SELECT 1 FROM accounts WHERE name_key = $1 AND id <> $2",
                       {V::string(key), V::string(std::string(account))})
                    .rows.empty();
    };
    try {
        return transaction(pool_, [&](Database& db) {
            if (taken(db)) return NameChange::Taken;
            db.run("UPDATE accounts SET name = $2, name_key = $3 WHERE id = $1",
                   {V::string(std::string(account)), V::string(std::string(name)), V::string(key)});
            return NameChange::Done;
        });
    } catch (const DatabaseError&) {
        // Another server gave the same name away between the check and the write.
        ConnectionPool::Lease db = pool_.borrow();
        // The error itself does not say what failed, so the name is looked up again. If another
        // account holds it now, the unique key was the cause; otherwise the error had a different
        // reason and goes on to the caller.
        if (taken(*db)) return NameChange::Taken;
        throw;
    }
}

std::string BoardStore::issueCode(std::string_view account, int64_t now) {
    const std::string code = randomCode(8);
    transaction(pool_, [&](Database& db) {
        // Clears the expired codes of every account and any earlier code of this one, so a new
        // code replaces the old.
        db.run("DELETE FROM codes WHERE expires < $1 OR account = $2",
               {V::integer(now), V::string(std::string(account))});
        db.run("INSERT INTO codes(hash, account, expires) VALUES($1, $2, $3)",
               {V::string(sha256Hex(code)), V::string(std::string(account)),
                V::integer(now + kCodeLifetimeSeconds)});
        return 0;
    });
    // The table holds just the hash, so the code cannot be read back later.
    return code;
}

// The count of deleted rows decides between two devices that redeem the same code at once: the one
// whose DELETE removed the row goes on, and the other gets nothing.
std::optional<Credentials> BoardStore::redeemCode(std::string_view code, int64_t now) {
    const std::string hash = sha256Hex(code);
    return transaction(pool_, [&](Database& db) -> std::optional<Credentials> {
        const SqlResult found = db.run(
            "SELECT c.account, c.expires, a.name FROM codes c JOIN accounts a ON a.id = c.account WHERE "
            "c.hash = $1",
            {V::string(hash)});
        if (found.rows.empty()) return std::nullopt;
        // One use, whether in time or not.
        if (db.run("DELETE FROM codes WHERE hash = $1", {V::string(hash)}).changed != 1) return std::nullopt;
        // The expiry second itself still counts: a code issued at 1000 expires at 1600, works at
        // 1600 and fails at 1601.
        if (found.integer(0, 1) < now) return std::nullopt;
        Credentials made{found.text(0, 0), randomHex(32), found.text(0, 2)};
        db.run("INSERT INTO tokens(hash, account) VALUES($1, $2)",
               {V::string(sha256Hex(made.token)), V::string(made.account)});
        return made;
    });
}

// Value, replay and time change together or not at all, so an entry's replay is the one that
// earned its value. An equal value changes nothing: 500 reached at time 10 and again at time 20
// keeps time 10, and with it the better place among ties. It runs on the caller's connection and
// so inside the caller's transaction.
void BoardStore::upsertEntry(Database& db, const BoardKey& board, std::string_view account, int64_t value,
                             std::string_view replay, int64_t now) {
    db.run(
        "INSERT INTO entries(board, assisted, account, value, replay, at) VALUES($1, $2, $3, $4, $5, $6) "
        "ON CONFLICT(board, assisted, account) DO UPDATE SET value = excluded.value, replay = "
        "excluded.replay, "
        "at = excluded.at WHERE excluded.value > entries.value",
        {V::string(board.name), V::integer(board.assisted), V::string(std::string(account)),
         V::integer(value), V::string(std::string(replay)), V::integer(now)});
}

Booking BoardStore::book(std::string_view account, std::string_view replayHash, std::string_view replay,
                         const ProvenRun& run, int64_t now) {
    const std::string who(account), hash(replayHash);
    return transaction(pool_, [&](Database& db) {
        // Bookings of one account follow each other, so each sees the finishes of the one before.
        if (db.dialect() == SqlDialect::Postgres)
            db.run("SELECT id FROM accounts WHERE id = $1 FOR UPDATE", {V::string(who)});
        // The insert doubles as the check for a known replay: the primary key on the hash lets one
        // booking through, with no gap between looking and writing.
        const SqlResult stored = db.run(
            "INSERT INTO replays(hash, account, body, booked) VALUES($1, $2, $3, $4) ON CONFLICT(hash) DO "
            "NOTHING",
            {V::string(hash), V::string(who), V::blob(std::string(replay)), V::integer(now)});
        // A replay already stored returns here, before finishes or entries are touched, so sending
        // it again has no effect on the boards.
        if (stored.changed == 0) {
            const SqlResult owner = db.run("SELECT account FROM replays WHERE hash = $1", {V::string(hash)});
            return !owner.rows.empty() && owner.text(0, 0) == who ? Booking::AlreadyYours
                                                                  : Booking::SomeoneElses;
        }
        for (const LevelResult& level : run.finished) {
            db.run("INSERT INTO finishes(account, level, assisted) VALUES($1, $2, $3) ON CONFLICT DO NOTHING",
                   {V::string(who), V::integer(level.level), V::integer(run.assisted)});
            // Level 7 feeds the boards "score-7" and "diamonds-7". Each keeps its own best, so the
            // two entries of an account may rest on different replays.
            const std::string n = std::to_string(level.level);
            upsertEntry(db, {"score-" + n, run.assisted}, who, level.score, hash, now);
            upsertEntry(db, {"diamonds-" + n, run.assisted}, who, level.diamonds, hash, now);
        }
        // A run without a finished level keeps its replay but has nothing to put on a board.
        if (run.finished.empty()) return Booking::Booked;
        // Read after the inserts above and in the same transaction, so this run's finishes are
        // included.
        const SqlResult finished =
            db.run("SELECT level, assisted FROM finishes WHERE account = $1", {V::string(who)});
        std::vector<int64_t> alone, helped;
        bool anyHelp = false;
        for (size_t r = 0; r < finished.rows.size(); ++r) {
            const bool assisted = finished.integer(r, 1) != 0;
            anyHelp |= assisted;
            (assisted ? helped : alone).push_back(finished.integer(r, 0));
            // An unassisted finish counts for both chains, an assisted one just for the assisted
            // chain. With levels 1 and 2 done alone and 3 with help, the unassisted value is 3 and
            // the assisted one 4.
            if (!assisted) helped.push_back(finished.integer(r, 0));
        }
        if (!alone.empty()) upsertEntry(db, {"highest", false}, who, chainFromLevelOne(alone), hash, now);
        // The assisted entry needs at least one assisted finish; without one it would merely
        // repeat the unassisted entry.
        if (anyHelp) upsertEntry(db, {"highest", true}, who, chainFromLevelOne(helped), hash, now);
        return Booking::Booked;
    });
}

std::vector<BoardRow> BoardStore::top(const BoardKey& board, int count) {
    ConnectionPool::Lease db = pool_.borrow();
    return rowsOf(
        db->run(kTop, {V::string(board.name), V::integer(board.assisted), V::integer(count), V::integer(0)}),
        1);
}

std::vector<BoardRow> BoardStore::around(const BoardKey& board, std::string_view account, int neighbours) {
    ConnectionPool::Lease db = pool_.borrow();
    const std::string who(account);
    const std::optional<BoardRow> mine = entryOf(*db, board, who);
    if (!mine) return {};
    const int64_t value = mine->value, at = mine->at;
    // Every query below is a range of the rank index (ties go to the earlier entry, then the account), so
    // none reads more of the board than it returns, except the counts.
    // PostgreSQL wants each statement's parameters exactly: the board with the value (and the limit), or the
    // board with the whole position (and the limit).
    const std::vector<SqlValue> byValue{V::string(board.name), V::integer(board.assisted), V::integer(value)};
    std::vector<SqlValue> byPlace = byValue;
    byPlace.push_back(V::integer(at));
    byPlace.push_back(V::string(who));
    // Takes its list by value, so the limit lands on a copy: as $6 after the whole position, as $4
    // after the value alone.
    auto limited = [&](std::vector<SqlValue> params) {
        params.push_back(V::integer(neighbours));
        return params;
    };
    constexpr const char* kRows =
        "SELECT e.account, a.name, e.value, e.replay FROM entries e "
        "JOIN accounts a ON a.id = e.account WHERE e.board = $1 AND e.assisted = $2 AND ";
    // Counts the entries ranked ahead: those with a higher value, plus those with the same value
    // and an earlier (at, account). The row comparison looks at the account just when the times
    // are equal.
    const int64_t better =
        db->run("SELECT COUNT(*) FROM entries WHERE board = $1 AND assisted = $2 AND value > $3", byValue)
            .integer(0, 0) +
        db->run(
              "SELECT COUNT(*) FROM entries WHERE board = $1 AND assisted = $2 AND value = $3 AND "
              "(at, account) < ($4, $5)",
              byPlace)
            .integer(0, 0);
    auto rowsFrom = [](const SqlResult& r) {
        std::vector<BoardRow> rows;
        for (size_t i = 0; i < r.rows.size(); ++i)
            rows.push_back({0, r.text(i, 0), r.text(i, 1), r.integer(i, 2), r.text(i, 3)});
        return rows;
    };
    // Both queries may return up to `neighbours` rows, so the joined list is cut back. With 3
    // neighbours, 2 ties and 3 other values found, the ties and the nearest other value remain.
    // The ties must come first for this to keep the nearest rows.
    auto nearest = [&](const char* sameValue, const char* otherValues) {
        std::vector<BoardRow> rows = rowsFrom(db->run(std::string(kRows) + sameValue, limited(byPlace)));
        for (BoardRow& r : rowsFrom(db->run(std::string(kRows) + otherValues, limited(byValue))))
            rows.push_back(std::move(r));
        rows.resize(std::min(rows.size(), static_cast<size_t>(neighbours)));
        return rows;
    };
    // Above: the nearest first (the same value and earlier, then the higher values from the lowest up);
    // below likewise.
    const std::vector<BoardRow> above =
        nearest("e.value = $3 AND (e.at, e.account) < ($4, $5) ORDER BY e.at DESC, e.account DESC LIMIT $6",
                "e.value > $3 ORDER BY e.value, e.at DESC, e.account DESC LIMIT $4");
    const std::vector<BoardRow> below =
        nearest("e.value = $3 AND (e.at, e.account) > ($4, $5) ORDER BY e.at, e.account LIMIT $6",
                "e.value < $3 ORDER BY e.value DESC, e.at, e.account LIMIT $4");

    // `above` runs from the nearest row outwards, so it is reversed to put the best rank first.
    std::vector<BoardRow> rows(above.rbegin(), above.rend());
    rows.push_back(*mine);
    rows.insert(rows.end(), below.begin(), below.end());
    // With 10 entries ahead and 3 of them shown, the first row gets rank 10 + 1 - 3 = 8 and the
    // account's own row, at index 3, gets 11.
    const int64_t first = better + 1 - static_cast<int64_t>(above.size());
    for (size_t i = 0; i < rows.size(); ++i) rows[i].rank = first + static_cast<int64_t>(i);
    return rows;
}

std::optional<BoardRow> BoardStore::entry(const BoardKey& board, std::string_view account) {
    ConnectionPool::Lease db = pool_.borrow();
    return entryOf(*db, board, std::string(account));
}

std::optional<std::string> BoardStore::replay(std::string_view hash) {
    ConnectionPool::Lease db = pool_.borrow();
    const SqlResult found =
        db->run("SELECT body FROM replays WHERE hash = $1", {V::string(std::string(hash))});
    if (found.rows.empty()) return std::nullopt;
    return found.text(0, 0);
}

int64_t BoardStore::highest(std::string_view account) {
    ConnectionPool::Lease db = pool_.borrow();
    const SqlResult found =
        db->run("SELECT value FROM entries WHERE board = 'highest' AND assisted = 0 AND account = $1",
                {V::string(std::string(account))});
    // An account without an entry is at level 1, the same value chainFromLevelOne gives for an
    // empty list.
    return found.rows.empty() ? 1 : found.integer(0, 0);
}

}  // namespace engine::board
