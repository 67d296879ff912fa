// The board's storage on a real SQLite file and a real PostgreSQL server: accounts and tokens, names,
// sign-in codes, bookings, and the boards read back.

#include <gtest/gtest.h>

#include "board/secrets.hpp"
#include "board_fixture.hpp"

namespace engine::test {
namespace {

using namespace board;

// GoogleTest builds a new fixture, and so a new BoardDatabase, for each test and each parameter
// value. Times are plain integers passed in by the tests, so expiry and booking order are checked
// without waiting.
class BoardStoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    BoardDatabase db{GetParam()};
    // Gives the listed levels one common score and diamond count: finished({1, 2}, false, 500, 2)
    // yields {1, 500, 2} and {2, 500, 2}. The list is neither sorted nor cleared of repeats, so
    // tests can pass gaps and duplicates.
    static ProvenRun finished(std::vector<int> levels, bool assisted = false, int64_t score = 100,
                              int diamonds = 5) {
        ProvenRun run{{}, assisted};
        for (int l : levels) run.finished.push_back({l, score, diamonds});
        return run;
    }
    // The replay text serves as both content and identity, since its hash is the key. Passing the
    // same text twice is therefore a resend, and a run meant to be new needs a text of its own.
    Booking book(const Credentials& who, const std::string& replay, const ProvenRun& run,
                 int64_t now = 1000) {
        return db.store().book(who.account, sha256Hex(replay), replay, run, now);
    }
};

TEST_P(BoardStoreTest, TokensAreCheckedAndKeptOnlyAsHashes) {
    REQUIRE_DATABASE(db);
    const Credentials a = db.store().createAccount(1), b = db.store().createAccount(2);
    EXPECT_NE(a.account, b.account);
    EXPECT_EQ(a.token.size(), 64u);
    EXPECT_EQ(db.store().authenticate(a.account, a.token), a.name);
    EXPECT_FALSE(db.store().authenticate(a.account, b.token));  // another account's token
    EXPECT_FALSE(db.store().authenticate(b.account, a.token));
    std::string altered = a.token;
    // Swaps in a digit that differs whatever was there: '0' becomes '1', anything else becomes
    // '0'. A fixed replacement could leave the token unchanged by chance.
    altered[10] = altered[10] == '0' ? '1' : '0';
    EXPECT_FALSE(db.store().authenticate(a.account, altered));
    EXPECT_FALSE(db.store().authenticate("a000000000000000000000000", a.token));
    // Nothing in the database holds the token itself.
    auto conn = db.pool().borrow();
    const SqlResult tokens = conn->run("SELECT hash FROM tokens");
    // Must be an ASSERT, because the loop below reads rows 0 and 1.
    ASSERT_EQ(tokens.rows.size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        // The query has no ORDER BY, so either row may belong to either account; both tokens are
        // compared with both rows.
        EXPECT_NE(tokens.text(r, 0), a.token);
        EXPECT_NE(tokens.text(r, 0), b.token);
    }
}

TEST_P(BoardStoreTest, NamesAreBoundedAndUniqueWhateverTheCase) {
    REQUIRE_DATABASE(db);
    const Credentials a = db.store().createAccount(1), b = db.store().createAccount(2);
    struct Case {
        std::string name;
        NameChange expected;
    };
    // The cases run in order on one account, so a Done case renames it again. Lengths of 3 and 18
    // are accepted, 2 and 26 refused. The last case passes its length because a plain literal
    // would end at the zero byte and be refused merely as too short.
    const Case cases[] = {
        {"Zoe", NameChange::Done},
        {"Zoe Runs Fast 2027", NameChange::Done},
        {"Zo", NameChange::Invalid},  // too short
        {"A name far too long to fit", NameChange::Invalid},
        {" Zoe", NameChange::Invalid},        // starts with a space
        {"Zoe  Fast", NameChange::Invalid},   // two spaces
        {"Zoe<b>", NameChange::Invalid},      // mark-up
        {"Zo\xc3\xa9", NameChange::Invalid},  // beyond ASCII
        {"Robert'); DROP TABLE accounts;--", NameChange::Invalid},
        {std::string("Zo\0e", 4), NameChange::Invalid},
    };
    for (const Case& c : cases) EXPECT_EQ(db.store().setName(a.account, c.name), c.expected) << c.name;
    ASSERT_EQ(db.store().setName(a.account, "Night.Owl_7"), NameChange::Done);
    EXPECT_EQ(db.store().setName(b.account, "night.owl_7"), NameChange::Taken);
    // The uniqueness check has to leave out the account's own row, or a player could not change
    // the case of their own name.
    EXPECT_EQ(db.store().setName(a.account, "NIGHT.OWL_7"), NameChange::Done);  // one's own, in other letters
    EXPECT_EQ(db.store().authenticate(a.account, a.token), "NIGHT.OWL_7");
    // Renaming changes rows in place, and the refused names, the SQL text among them, left the
    // table as it was.
    EXPECT_EQ(db.count("accounts"), 2);
}

TEST_P(BoardStoreTest, ACodeSignsInOnAnotherDeviceOnceAndInTime) {
    REQUIRE_DATABASE(db);
    const Credentials a = db.store().createAccount(1);
    const std::string code = db.store().issueCode(a.account, 100);
    EXPECT_EQ(code.size(), 8u);
    // A wrong guess must not use up the pending code, which is redeemed right after this.
    EXPECT_FALSE(db.store().redeemCode("WRONGONE", 101));
    const std::optional<Credentials> second = db.store().redeemCode(code, 101);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->account, a.account);
    EXPECT_NE(second->token, a.token);
    // Both devices are signed in; the code is used up.
    EXPECT_TRUE(db.store().authenticate(a.account, a.token));
    // Redeeming adds a token beside the first one instead of replacing it, so the first device
    // stays signed in.
    EXPECT_TRUE(db.store().authenticate(a.account, second->token));
    EXPECT_FALSE(db.store().redeemCode(code, 102));
    // A code past its lifetime does nothing, and a new code replaces the old one.
    const std::string late = db.store().issueCode(a.account, 200);
    // One second past the lifetime; the exact limit is not tested here.
    EXPECT_FALSE(db.store().redeemCode(late, 200 + BoardStore::kCodeLifetimeSeconds + 1));
    // Declarators are initialized from left to right, so the code issued at 301 is the later one.
    // At 302 the first code is only two seconds old, so it fails because it was replaced and not
    // because of its age.
    const std::string first = db.store().issueCode(a.account, 300),
                      replaced = db.store().issueCode(a.account, 301);
    EXPECT_FALSE(db.store().redeemCode(first, 302));
    EXPECT_TRUE(db.store().redeemCode(replaced, 302));
}

TEST_P(BoardStoreTest, TheHighestLevelIsTheUnbrokenChainFromLevelOne) {
    REQUIRE_DATABASE(db);
    struct Case {
        std::vector<std::vector<int>> runs;  // each a booked run's finished levels
        int64_t highest;
    };
    // The value is the level after the chain: levels 1 to 3 give 4, and no chain at all gives 1.
    const Case cases[] = {
        {{{1}}, 2},
        {{{1, 2, 3}}, 4},
        {{{2, 3}}, 1},          // no level 1: no chain, no entry
        {{{1}, {3}}, 2},        // a gap
        {{{1}, {3}, {2}}, 4},   // the gap closed later
        {{{1, 2}, {1, 2}}, 3},  // repeats add nothing
    };
    for (const Case& c : cases) {
        const Credentials who = db.store().createAccount(1);
        int n = 0;
        // The account and a counter make each replay text unique. Without the counter, the second
        // {1, 2} would be a resend and would not test repeated levels.
        for (const auto& levels : c.runs) book(who, who.account + std::to_string(n++), finished(levels));
        EXPECT_EQ(db.store().highest(who.account), c.highest) << who.account;
    }
    EXPECT_EQ(BoardStore::chainFromLevelOne({}), 1);
    // Order and repeats do not matter: 1, 2 and 3 are present and 4 is missing, so the answer is 4
    // and the 5 beyond the gap does not count.
    EXPECT_EQ(BoardStore::chainFromLevelOne({3, 1, 2, 2, 5}), 4);
}

TEST_P(BoardStoreTest, AReplayIsBookedOnceAndBelongsToItsFirstAccount) {
    REQUIRE_DATABASE(db);
    const Credentials a = db.store().createAccount(1), b = db.store().createAccount(2);
    EXPECT_EQ(book(a, "replay-one", finished({1})), Booking::Booked);
    // Taken after the first booking, so the checks below show that neither the resend nor the
    // other account's attempt added a row.
    const int64_t entries = db.count("entries"), replays = db.count("replays");
    EXPECT_EQ(book(a, "replay-one", finished({1})), Booking::AlreadyYours);  // a resend
    EXPECT_EQ(book(b, "replay-one", finished({1})), Booking::SomeoneElses);
    EXPECT_EQ(db.count("entries"), entries);
    EXPECT_EQ(db.count("replays"), replays);
    // 1 is the value of an account without a chain: the refused booking gave b no credit.
    EXPECT_EQ(db.store().highest(b.account), 1);
    EXPECT_EQ(db.store().replay(sha256Hex("replay-one")), "replay-one");
    EXPECT_FALSE(db.store().replay(sha256Hex("never booked")));
}

TEST_P(BoardStoreTest, BoardsKeepTheBestRankInOrderAndKeepAssistedRunsApart) {
    REQUIRE_DATABASE(db);
    const Credentials a = db.store().createAccount(1), b = db.store().createAccount(2),
                      c = db.store().createAccount(3);
    // Binary bytes survive both databases.
    const std::string binary("\x00\x01\xff replay", 10);
    book(a, binary, finished({1}, false, 300, 4), 10);
    // The two boards keep their bests separately: a's 300 points stay from the first run, while
    // the 9 diamonds of this run replace the 4.
    book(a, "a-worse", finished({1}, false, 200, 9), 11);  // worse score, more diamonds
    book(b, "b-first", finished({1, 2}, false, 500, 2), 12);
    // With 900 points and 15 diamonds this run would lead both level 1 boards if assisted runs
    // were mixed in.
    book(c, "c-snail", finished({1, 2, 3}, true, 900, 15), 13);

    const auto scores = db.store().top({"score-1", false}, 10);
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].account, b.account);
    EXPECT_EQ(scores[0].value, 500);
    EXPECT_EQ(scores[1].account, a.account);
    EXPECT_EQ(scores[1].value, 300);
    EXPECT_EQ(scores[1].replay, sha256Hex(binary));  // the entry rests on the run that made it
    // The replay begins with a zero byte, so storage that treated it as a C string would return
    // nothing of it.
    EXPECT_EQ(db.store().replay(scores[1].replay), binary);
    const auto diamonds = db.store().top({"diamonds-1", false}, 10);
    ASSERT_EQ(diamonds.size(), 2u);
    EXPECT_EQ(diamonds[0].account, a.account);
    EXPECT_EQ(diamonds[0].value, 9);

    const auto highest = db.store().top({"highest", false}, 10);
    ASSERT_EQ(highest.size(), 2u);  // c only ran with the snail
    EXPECT_EQ(highest[0].value, 3);
    const auto assisted = db.store().top({"highest", true}, 10);
    ASSERT_EQ(assisted.size(), 1u);
    EXPECT_EQ(assisted[0].account, c.account);
    EXPECT_EQ(assisted[0].value, 4);
    // Only c finished level 3, and that run was assisted.
    EXPECT_TRUE(db.store().top({"score-3", false}, 10).empty());
}

TEST_P(BoardStoreTest, MyRankComesWithMyNeighbours) {
    REQUIRE_DATABASE(db);
    std::vector<Credentials> players;
    for (int i = 0; i < 9; ++i) {
        players.push_back(db.store().createAccount(i));
        // Player i finishes levels 1..i+1, so player 8 leads.
        std::vector<int> levels;
        for (int l = 1; l <= i + 1; ++l) levels.push_back(l);
        book(players.back(), "run" + std::to_string(i), finished(levels), 100 + i);
    }
    // Player i has the value i + 2, so there are no ties and the rank is 9 - i. Player 4 is fifth,
    // and two neighbours on either side give ranks 3 to 7.
    const auto around = db.store().around({"highest", false}, players[4].account, 2);
    ASSERT_EQ(around.size(), 5u);
    EXPECT_EQ(around[2].account, players[4].account);
    EXPECT_EQ(around[2].rank, 5);
    EXPECT_EQ(around[0].rank, 3);
    EXPECT_EQ(around[4].rank, 7);
    const auto leader = db.store().around({"highest", false}, players[8].account, 2);
    // The window is cut at the top and not filled up from below: the leader and two followers.
    ASSERT_EQ(leader.size(), 3u);  // nobody above
    EXPECT_EQ(leader[0].rank, 1);
    EXPECT_EQ(leader[0].account, players[8].account);
    const Credentials newcomer = db.store().createAccount(50);
    EXPECT_TRUE(db.store().around({"highest", false}, newcomer.account, 2).empty());
    const auto top3 = db.store().top({"highest", false}, 3);
    ASSERT_EQ(top3.size(), 3u);
    EXPECT_EQ(top3[2].rank, 3);
    // By the same rule, 9 - 6 = 3 puts player 6 third.
    EXPECT_EQ(top3[2].account, players[6].account);
}

// The lambda makes the database name the suffix of each test's name; GoogleTest wants these unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Databases, BoardStoreTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace engine::test
