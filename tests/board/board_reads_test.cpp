// The reads that dominate a board (the top, a player's rank) as the server answers them from its copy of
// the board, on SQLite and on PostgreSQL, with two server processes on one database: the same rows as the
// database's, a change made through a server shown by that server at once and by the other within the
// copy's age, and the tokens a rank read believes without asking the database.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "board/api.hpp"
#include "board/board_cache.hpp"
#include "board/checked_tokens.hpp"
#include "board/secrets.hpp"
#include "board_fixture.hpp"
#include "board_process.hpp"

namespace engine::test {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The rows as the database holds them, written by nlohmann::json the way the server once wrote each answer.
json expectedRows(const std::vector<board::BoardRow>& rows) {
    json list = json::array();
    for (const board::BoardRow& r : rows)
        list.push_back({{"rank", r.rank},
                        {"account", r.account},
                        {"name", r.name},
                        {"value", r.value},
                        {"replay", r.replay}});
    return list;
}

class BoardReadsTest : public ::testing::TestWithParam<std::string> {
  protected:
    BoardDatabase db{GetParam(), 2};

    std::vector<std::string> serverArgs() {
        std::vector<std::string> args;
        if (GetParam() == "postgres")
            args = {"--database", db.url()};
        else
            args = {"--data-dir", db.dir().path().string()};
        args.insert(args.end(), {"--workers", "1", "--threads", "4", "--rate-scale", "100"});
        return args;
    }

    /// A player with a proven chain of `levels` levels, booked straight in the database (as another
    /// server would), finished at `at`.
    board::Credentials player(int levels, int64_t at) {
        const board::Credentials c = db.store().createAccount(at);
        board::ProvenRun run;
        for (int l = 1; l <= levels; ++l) run.finished.push_back({l, 10 * l, l});
        db.store().book(c.account, board::sha256Hex("run of " + c.account), "replay", run, at);
        return c;
    }

    static json get(httplib::Client& c, const std::string& path, const httplib::Headers& headers = {}) {
        const auto r = c.Get(path, headers);
        if (!r) return json();
        EXPECT_EQ(r->status, 200) << path << ": " << r->body;
        return json::parse(r->body, nullptr, false);
    }
    static httplib::Headers bearer(const board::Credentials& c) {
        return {{"Authorization", "Bearer " + c.account + "." + c.token}};
    }
};

TEST_P(BoardReadsTest, TheTopAndMyRankAreTheDatabasesRows) {
    REQUIRE_DATABASE(db);
    // Ties on the value go to the earlier entry, then to the account.
    std::vector<board::Credentials> players;
    for (int i = 0; i < 12; ++i) players.push_back(player(1 + i % 5, 1000 + i / 3));
    const board::Credentials nobody = db.store().createAccount(2000);  // no entry on any board
    BoardProcess server(serverArgs());
    ASSERT_TRUE(server.running());
    httplib::Client c = server.client();
    const board::BoardKey highest{"highest", false}, diamonds{"diamonds-3", false};

    struct TopCase {
        std::string query;
        board::BoardKey board;
        int count;
    };
    for (const TopCase& t : std::vector<TopCase>{{"highest", highest, 50},
                                                 {"highest?top=1", highest, 1},
                                                 {"highest?top=12", highest, 12},
                                                 {"highest?top=100", highest, 100},
                                                 {"diamonds-3?top=3", diamonds, 3},
                                                 {"highest?assisted=1", {"highest", true}, 50}}) {
        const json answer = get(c, "/v1/boards/" + t.query);
        EXPECT_EQ(answer["rows"], expectedRows(db.store().top(t.board, t.count))) << t.query;
        EXPECT_EQ(answer["board"], t.board.name) << t.query;
        EXPECT_EQ(answer["assisted"], t.board.assisted) << t.query;
    }

    struct RankCase {
        size_t player;  // index in `players`
        int neighbours;
        board::BoardKey board;
    };
    // The first and the last of the board, the middle, no neighbours and the most.
    const size_t first = 4, last = 10;
    for (const RankCase& r : std::vector<RankCase>{
             {first, 3, highest}, {last, 3, highest}, {6, 0, highest}, {6, 10, highest}, {2, 2, diamonds}}) {
        const board::Credentials& p = players[r.player];
        const std::string what = p.account + " neighbours " + std::to_string(r.neighbours);
        const json answer = get(
            c, "/v1/boards/" + r.board.name + "/me?neighbours=" + std::to_string(r.neighbours), bearer(p));
        EXPECT_EQ(answer["rows"], expectedRows(db.store().around(r.board, p.account, r.neighbours))) << what;
        EXPECT_EQ(answer["account"], p.account) << what;
    }
    ASSERT_EQ(get(c, "/v1/boards/highest")["rows"][0]["account"], players[first].account);
    ASSERT_EQ(get(c, "/v1/boards/highest")["rows"][11]["account"], players[last].account);
    // Not on the board: no rows; not on a board of that level: none either.
    EXPECT_EQ(get(c, "/v1/boards/highest/me", bearer(nobody))["rows"], json::array());
    EXPECT_EQ(get(c, "/v1/boards/score-5/me", bearer(players[0]))["rows"], json::array());
}

TEST_P(BoardReadsTest, ChangesMadeHereLaidOverTheCopyAnswerAsTheDatabase) {
    REQUIRE_DATABASE(db);
    std::vector<board::Credentials> players;
    for (int i = 0; i < 10; ++i) players.push_back(player(2 + i % 4, 1000 + i));
    const board::BoardKey highest{"highest", false};
    // Copies live long here: every answer below comes from the copy read first, with the changes over it.
    board::BoardCache cache(db.store(), std::chrono::minutes(10));
    cache.top(highest, 1);
    const Clock::time_point start = Clock::now();
    while (!cache.holds(highest) && Clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(cache.holds(highest));

    auto expectAsTheDatabase = [&](const std::string& after) {
        for (int count : {1, 4, 50})
            EXPECT_EQ(json::parse(cache.top(highest, count)), expectedRows(db.store().top(highest, count)))
                << after << ", top " << count;
        for (const board::Credentials& p : players)
            for (int k : {0, 2})
                EXPECT_EQ(json::parse(cache.around(highest, p.account, k)),
                          expectedRows(db.store().around(highest, p.account, k)))
                    << after << ", around " << p.name << " by " << k;
    };
    auto book = [&](const board::Credentials& who, int levels, int64_t at) {
        board::ProvenRun run;
        for (int l = 1; l <= levels; ++l) run.finished.push_back({l, 1, 1});
        db.store().book(who.account, board::sha256Hex("again " + std::to_string(at)), "replay", run, at);
        cache.changed(who.account, {highest});
    };
    struct Step {
        std::string what;
        std::function<void()> change;
    };
    const board::Credentials newcomer = db.store().createAccount(2000);
    players.push_back(newcomer);
    for (const Step& step : std::vector<Step>{
             {"the last goes first", [&] { book(players[0], 9, 3000); }},
             {"one moves into the middle", [&] { book(players[5], 4, 3001); }},
             {"a newcomer enters at the bottom", [&] { book(newcomer, 1, 3002); }},
             {"the same one moves again", [&] { book(players[5], 8, 3003); }},
             {"a rename",
              [&] {
                  ASSERT_EQ(db.store().setName(players[3].account, "Renamed Here"), board::NameChange::Done);
                  cache.changed(players[3].account);
              }},
         }) {
        step.change();
        ASSERT_TRUE(cache.holds(highest)) << step.what;
        expectAsTheDatabase(step.what);
    }
    EXPECT_EQ(json::parse(cache.top(highest, 50))[0]["account"], players[0].account);
    // The answers came from the copy: a change made elsewhere is not in them until the copy is read again.
    ASSERT_EQ(db.store().setName(players[4].account, "Renamed There"), board::NameChange::Done);
    const json stillOld = json::parse(cache.around(highest, players[4].account, 0));
    ASSERT_EQ(stillOld.size(), 1u);
    EXPECT_EQ(stillOld[0]["name"], players[4].name);
}

TEST_P(BoardReadsTest, AChangeShowsAtOnceOnItsServerAndSoonOnTheOthers) {
    REQUIRE_DATABASE(db);
    const board::Credentials runner = player(3, 1000);
    BoardProcess here(serverArgs()), there(serverArgs());
    ASSERT_TRUE(here.running());
    ASSERT_TRUE(there.running());
    httplib::Client a = here.client(), b = there.client();
    // Both servers hold the board now.
    ASSERT_EQ(get(a, "/v1/boards/highest")["rows"][0]["name"], runner.name);
    ASSERT_EQ(get(b, "/v1/boards/highest")["rows"][0]["name"], runner.name);
    ASSERT_EQ(get(b, "/v1/boards/highest/me", bearer(runner))["rows"][0]["name"], runner.name);

    // A rename through one server: its very next reads show it.
    const auto renamed = a.Put("/v1/me/name", bearer(runner), R"({"name":"Fresh Name"})", "application/json");
    ASSERT_TRUE(renamed);
    ASSERT_EQ(renamed->status, 200);
    EXPECT_EQ(get(a, "/v1/boards/highest")["rows"][0]["name"], "Fresh Name");
    EXPECT_EQ(get(a, "/v1/boards/highest/me", bearer(runner))["rows"][0]["name"], "Fresh Name");

    // The other server, and a booking made elsewhere: within the age of a copy (with room for a slow
    // machine), and never later.
    const board::Credentials better = player(7, 1001);
    auto shown = [&](httplib::Client& c) {
        const json rows = get(c, "/v1/boards/highest")["rows"];
        return rows.size() == 2 && rows[0]["account"] == better.account && rows[1]["name"] == "Fresh Name";
    };
    const Clock::time_point changed = Clock::now();
    const auto bound = board::BoardApi::kBoardMaxAge + std::chrono::seconds(2);
    for (httplib::Client* c : {&a, &b}) {
        while (!shown(*c) && Clock::now() - changed < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(shown(*c)) << "not shown " << (c == &a ? "here" : "there");
    }
    const json rank = get(b, "/v1/boards/highest/me?neighbours=1", bearer(runner))["rows"];
    ASSERT_EQ(rank.size(), 2u);
    EXPECT_EQ(rank[1]["rank"], 2);
    EXPECT_EQ(rank[1]["name"], "Fresh Name");
}

TEST_P(BoardReadsTest, ARankReadBelievesOnlyATokenTheDatabaseHeld) {
    REQUIRE_DATABASE(db);
    const board::Credentials one = player(2, 1000), other = player(1, 1001);
    BoardProcess server(serverArgs());
    ASSERT_TRUE(server.running());
    httplib::Client c = server.client();
    ASSERT_EQ(get(c, "/v1/boards/highest/me", bearer(one))["rows"].size(), 2u);  // believed from now on

    auto status = [&](const std::string& path, const std::string& authorization) {
        const auto r = c.Get(path, {{"Authorization", authorization}});
        return r ? r->status : -1;
    };
    std::string flipped = one.token;
    flipped[5] = flipped[5] == 'a' ? 'b' : 'a';
    struct Case {
        std::string what, authorization;
    };
    // A believed token opens its own account only, and only in full.
    for (const Case& k :
         std::vector<Case>{{"another token", "Bearer " + one.account + "." + other.token},
                           {"one digit changed", "Bearer " + one.account + "." + flipped},
                           {"another account", "Bearer " + other.account + "." + one.token}}) {
        EXPECT_EQ(status("/v1/boards/highest/me", k.authorization), 401) << k.what;
        EXPECT_EQ(status("/v1/me", k.authorization), 401) << k.what;
    }

    // Tokens taken out of the database: every request but a rank read is refused at once; a rank read
    // follows within the time a token is believed, unless the token was not believed yet.
    const board::Credentials unread = player(1, 1002);
    {
        auto conn = db.pool().borrow();
        for (const board::Credentials* p : {&one, &unread})
            conn->run("DELETE FROM tokens WHERE account = $1", {board::SqlValue::string(p->account)});
    }
    const std::string gone = "Bearer " + one.account + "." + one.token;
    EXPECT_EQ(status("/v1/me", gone), 401);
    const auto code = c.Post("/v1/me/code", {{"Authorization", gone}}, "{}", "application/json");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->status, 401);
    const auto rename =
        c.Put("/v1/me/name", {{"Authorization", gone}}, R"({"name":"Not Mine"})", "application/json");
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->status, 401);
    EXPECT_EQ(status("/v1/boards/diamonds-1/me", gone), 200);
    EXPECT_EQ(status("/v1/boards/highest/me", "Bearer " + unread.account + "." + unread.token), 401);
}

TEST_P(BoardReadsTest, MoreClientsThanThreadsAllGetTheirTurn) {
    REQUIRE_DATABASE(db);
    player(3, 1000);
    // Four threads (serverArgs); four clients keep their connections busy, four more come while they do.
    BoardProcess server(serverArgs());
    ASSERT_TRUE(server.running());
    std::atomic<bool> busy{true};
    std::vector<std::thread> loops;
    for (int i = 0; i < 4; ++i)
        loops.emplace_back([&] {
            httplib::Client c = server.client();
            c.set_keep_alive(true);
            const Clock::time_point end = Clock::now() + std::chrono::seconds(2);
            while (Clock::now() < end) c.Get("/v1/boards/highest");
            busy = false;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<std::thread> late;
    std::atomic<int> servedWhileBusy{0};
    for (int i = 0; i < 4; ++i)
        late.emplace_back([&] {
            httplib::Client c = server.client();
            const auto r = c.Get("/v1/boards/highest");
            if (r && r->status == 200 && busy) ++servedWhileBusy;
        });
    for (std::thread& t : late) t.join();
    for (std::thread& t : loops) t.join();
    EXPECT_EQ(servedWhileBusy, 4);
}

TEST(CheckedTokens, BelieveATokenForItsTimeAndForgetTheOldestPastTheirBound) {
    using board::CheckedTokens;
    const CheckedTokens::Clock::time_point t0{};
    const std::string a = board::sha256Hex("token a"), b = board::sha256Hex("token b");
    CheckedTokens tokens(std::chrono::seconds(60), 3);
    tokens.remember("one", a, t0);
    EXPECT_TRUE(tokens.knows("one", a, t0 + std::chrono::seconds(59)));
    EXPECT_FALSE(tokens.knows("one", a, t0 + std::chrono::seconds(60)));
    EXPECT_FALSE(tokens.knows("one", b, t0));
    EXPECT_FALSE(tokens.knows("two", a, t0));
    // Checked again: believed again from then on; a second device's token beside the first.
    tokens.remember("one", a, t0 + std::chrono::seconds(100));
    tokens.remember("one", b, t0 + std::chrono::seconds(101));
    EXPECT_TRUE(tokens.knows("one", a, t0 + std::chrono::seconds(150)));
    EXPECT_TRUE(tokens.knows("one", b, t0 + std::chrono::seconds(150)));
    // Three accounts at most: a fourth makes room by forgetting the ones checked longest ago.
    for (const char* account : {"two", "three", "four"})
        tokens.remember(account, a, t0 + std::chrono::seconds(102));
    EXPECT_FALSE(tokens.knows("one", a, t0 + std::chrono::seconds(103)));
    EXPECT_TRUE(tokens.knows("four", a, t0 + std::chrono::seconds(103)));
}

INSTANTIATE_TEST_SUITE_P(Databases, BoardReadsTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace engine::test
