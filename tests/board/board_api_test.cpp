// The board server program over HTTP, on SQLite and on PostgreSQL: sign-in, names, codes, the boards, and a
// table of forged and broken requests, each refused with its error and nothing stored.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "board_fixture.hpp"
#include "board_process.hpp"

namespace engine::test {
namespace {

using nlohmann::json;

struct Account {
    std::string id, token, name;
    std::string bearer() const { return "Bearer " + id + "." + token; }
};

Account signUp(httplib::Client& c, const httplib::Headers& extra = {}) {
    const auto r = c.Post("/v1/accounts", extra, "{}", "application/json");
    EXPECT_TRUE(r);
    if (!r) return {};
    EXPECT_EQ(r->status, 201) << r->body;
    const json body = json::parse(r->body, nullptr, false);
    if (!body.is_object()) return {};
    return {body.value("account", ""), body.value("token", ""), body.value("name", "")};
}

json bodyOf(const httplib::Result& r) {
    return r ? json::parse(r->body, nullptr, false) : json();
}

class BoardApiTest : public ::testing::TestWithParam<std::string> {
  protected:
    BoardDatabase db{GetParam(), 1};
    std::vector<std::string> serverArgs(std::vector<std::string> more = {}) {
        std::vector<std::string> args;
        if (GetParam() == "postgres")
            args = {"--database", db.url()};
        else
            args = {"--data-dir", db.dir().path().string()};
        args.insert(args.end(), {"--workers", "1", "--threads", "4"});
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
};

TEST_P(BoardApiTest, SignInNamesAndCodesOverHttp) {
    REQUIRE_DATABASE(db);
    BoardProcess server(serverArgs());
    ASSERT_TRUE(server.running());
    httplib::Client c = server.client();
    const Account a = signUp(c);
    ASSERT_FALSE(a.id.empty());
    const httplib::Headers auth{{"Authorization", a.bearer()}};

    auto me = c.Get("/v1/me", auth);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);
    EXPECT_EQ(bodyOf(me)["name"], a.name);
    EXPECT_EQ(bodyOf(me)["highest"], 1);

    auto renamed = c.Put("/v1/me/name", auth, R"({"name":"Quick Fox"})", "application/json");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->status, 200);
    EXPECT_EQ(bodyOf(c.Get("/v1/me", auth))["name"], "Quick Fox");

    auto code = c.Post("/v1/me/code", auth, "{}", "application/json");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->status, 201);
    const std::string typed = bodyOf(code)["code"];
    // Typed on the other device in small letters.
    std::string lower = typed;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto second = c.Post("/v1/sessions", json{{"code", lower}}.dump(), "application/json");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 201);
    EXPECT_EQ(bodyOf(second)["account"], a.id);
    EXPECT_EQ(bodyOf(second)["name"], "Quick Fox");

    // The public page and an empty board.
    auto page = c.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("/v1/boards/"), std::string::npos);
    EXPECT_NE(page->body.find("name=\"viewport\""), std::string::npos);  // readable on a phone
    auto board = c.Get("/v1/boards/highest?top=50");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200);
    EXPECT_TRUE(bodyOf(board)["rows"].empty());
}

TEST_P(BoardApiTest, ForgedAndBrokenRequestsAreRefusedAndStoreNothing) {
    REQUIRE_DATABASE(db);
    BoardProcess server(serverArgs());
    ASSERT_TRUE(server.running());
    httplib::Client c = server.client();
    const Account a = signUp(c), b = signUp(c);
    ASSERT_FALSE(a.id.empty());
    ASSERT_FALSE(b.id.empty());
    std::string altered = a.token;
    altered[0] = altered[0] == 'f' ? 'e' : 'f';
    const std::string hash64(64, 'a');

    struct Case {
        const char* what;
        std::string method, path, authorization, body;
        int status;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no token", "GET", "/v1/me", "", "", 401, "no_token"},
        {"not a bearer", "GET", "/v1/me", "Basic " + a.token, "", 401, "no_token"},
        {"no account part", "GET", "/v1/me", "Bearer " + a.token, "", 401, "bad_token"},
        {"altered token", "GET", "/v1/me", "Bearer " + a.id + "." + altered, "", 401, "bad_token"},
        {"another account's token", "GET", "/v1/me", "Bearer " + a.id + "." + b.token, "", 401, "bad_token"},
        {"short token", "GET", "/v1/me", "Bearer " + a.id + "." + a.token.substr(1), "", 401, "bad_token"},
        {"injection in the account", "GET", "/v1/me", "Bearer a' OR '1'='1." + a.token, "", 401, "bad_token"},
        {"run without a token", "POST", "/v1/runs", "", "replay", 401, "no_token"},
        {"name: not JSON", "PUT", "/v1/me/name", a.bearer(), "{name:", 400, "malformed"},
        {"name: not a string", "PUT", "/v1/me/name", a.bearer(), R"({"name":7})", 400, "malformed"},
        {"name: mark-up", "PUT", "/v1/me/name", a.bearer(), R"({"name":"<script>x</script>"})", 400,
         "invalid_name"},
        {"name: taken", "PUT", "/v1/me/name", a.bearer(), json{{"name", b.name}}.dump(), 409, "name_taken"},
        {"run: empty", "POST", "/v1/runs", a.bearer(), "", 400, "malformed"},
        {"run: not a replay", "POST", "/v1/runs", a.bearer(), "\x01\x02garbage", 400, "malformed_replay"},
        {"run: too large", "POST", "/v1/runs", a.bearer(), std::string(300 * 1024, 'x'), 413, "too_large"},
        {"highest: not a number", "POST", "/v1/me/highest", a.bearer(), R"({"level":"12"})", 400,
         "malformed"},
        {"code: unknown", "POST", "/v1/sessions", "", R"({"code":"ABCDEFGH"})", 401, "bad_code"},
        {"code: wrong shape", "POST", "/v1/sessions", "", R"({"code":["x"]})", 400, "malformed"},
        {"board: unknown", "GET", "/v1/boards/score-0", "", "", 404, "no_such_board"},
        {"board: past the last level", "GET", "/v1/boards/diamonds-145", "", "", 404, "no_such_board"},
        {"board: injection", "GET", "/v1/boards/highest'%3B%20DROP%20TABLE%20entries%3B--", "", "", 404,
         "no_such_board"},
        {"board: top 0", "GET", "/v1/boards/highest?top=0", "", "", 400, "bad_query"},
        {"board: top not a number", "GET", "/v1/boards/highest?top=ten", "", "", 400, "bad_query"},
        {"board: assisted 2", "GET", "/v1/boards/highest?assisted=2", "", "", 400, "bad_query"},
        {"my rank without a token", "GET", "/v1/boards/highest/me", "", "", 401, "no_token"},
        {"replay: not a hash", "GET", "/v1/replays/..%2F..%2Fetc%2Fpasswd", "", "", 400, "bad_replay_id"},
        {"replay: unknown", "GET", "/v1/replays/" + hash64, "", "", 404, "no_such_replay"},
        {"unknown path", "GET", "/v2/boards/highest", "", "", 404, "not_found"},
    };
    const int64_t accounts = db.count("accounts"), tokens = db.count("tokens");
    for (const Case& k : cases) {
        httplib::Headers headers;
        if (!k.authorization.empty()) headers.emplace("Authorization", k.authorization);
        httplib::Result r = k.method == "GET"   ? c.Get(k.path, headers)
                            : k.method == "PUT" ? c.Put(k.path, headers, k.body, "application/json")
                                                : c.Post(k.path, headers, k.body, "application/json");
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, k.status) << k.what << ": " << r->body;
        EXPECT_EQ(bodyOf(r).value("error", ""), k.error) << k.what << ": " << r->body;
        EXPECT_FALSE(bodyOf(r).value("message", "").empty()) << k.what;
    }
    EXPECT_EQ(db.count("accounts"), accounts);
    EXPECT_EQ(db.count("tokens"), tokens);
    EXPECT_EQ(db.count("replays"), 0);
    EXPECT_EQ(db.count("entries"), 0);
    EXPECT_EQ(db.count("finishes"), 0);
    EXPECT_EQ(bodyOf(c.Get("/v1/me", {{"Authorization", b.bearer()}}))["name"], b.name);
}

TEST_P(BoardApiTest, RateLimitsHoldPerAddressAndPerAccount) {
    REQUIRE_DATABASE(db);
    // A tenth of the usual allowance; the test plays the load balancer that names each client's address.
    BoardProcess server(serverArgs({"--rate-scale", "0.1", "--trusted-proxy", "127.0.0.1"}));
    ASSERT_TRUE(server.running());
    httplib::Client c = server.client();
    auto from = [](const std::string& address) {
        return httplib::Headers{{"X-Forwarded-For", "10.0.0.9, " + address}};
    };

    // New accounts: one address gets its burst, then waits; another address is not held back.
    int made = 0, refused = 0;
    for (int i = 0; i < 3; ++i) {
        const auto r = c.Post("/v1/accounts", from("10.1.1.1"), "{}", "application/json");
        ASSERT_TRUE(r);
        (r->status == 201 ? made : refused) += 1;
        if (r->status != 201) {
            EXPECT_EQ(bodyOf(r)["error"], "rate_limited");
        }
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(refused, 2);
    const Account a = signUp(c, from("10.1.1.2"));
    ASSERT_FALSE(a.id.empty());

    // Signed-in requests: the account's allowance (6 at once) runs out even when spread over addresses.
    int ok = 0, limited = 0;
    for (int i = 0; i < 12; ++i) {
        httplib::Headers h = from("10.2.0." + std::to_string(i));
        h.emplace("Authorization", a.bearer());
        const auto r = c.Get("/v1/me", h);
        ASSERT_TRUE(r);
        (r->status == 200 ? ok : limited) += 1;
    }
    EXPECT_EQ(ok, 6);
    EXPECT_EQ(limited, 6);

    // Any request: one address's allowance (20 at once).
    int served = 0;
    for (int i = 0; i < 30; ++i) {
        const auto r = c.Get("/v1/boards/highest", from("10.3.3.3"));
        ASSERT_TRUE(r);
        served += r->status == 200;
    }
    EXPECT_EQ(served, 20);
    const auto other = c.Get("/v1/boards/highest", from("10.3.3.4"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
}

INSTANTIATE_TEST_SUITE_P(Databases, BoardApiTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// A second server started on a port one already serves fails to start, rather than sharing the port and
// splitting the clients between two boards.
TEST(BoardServers, ASecondServerOnATakenPortDoesNotStart) {
    BoardDatabase one("sqlite", 1), other("sqlite", 1);
    BoardProcess first({"--data-dir", one.dir().path().string(), "--workers", "1"});
    ASSERT_TRUE(first.running());
    BoardProcess second({"--data-dir", other.dir().path().string(), "--workers", "1"}, first.port());
    EXPECT_FALSE(second.running()) << "two servers on port " << first.port();
    httplib::Client c = first.client();
    const auto r = c.Get("/v1/boards/highest");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST(BoardServers, SeveralProcessesOnOnePostgresServeOneBoard) {
    BoardDatabase db("postgres", 1);
    REQUIRE_DATABASE(db);
    BoardProcess first({"--database", db.url(), "--workers", "1", "--threads", "4"});
    BoardProcess second({"--database", db.url(), "--workers", "1", "--threads", "4"});
    ASSERT_TRUE(first.running());
    ASSERT_TRUE(second.running());
    httplib::Client one = first.client(), two = second.client();
    const Account a = signUp(one);
    // What one server wrote, the other reads: the database is the only state.
    auto renamed = two.Put("/v1/me/name", {{"Authorization", a.bearer()}}, R"({"name":"Both Ways"})",
                           "application/json");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->status, 200);
    EXPECT_EQ(bodyOf(one.Get("/v1/me", {{"Authorization", a.bearer()}}))["name"], "Both Ways");
    auto code = one.Post("/v1/me/code", {{"Authorization", a.bearer()}}, "{}", "application/json");
    ASSERT_TRUE(code);
    auto redeemed = two.Post("/v1/sessions", json{{"code", bodyOf(code)["code"]}}.dump(), "application/json");
    ASSERT_TRUE(redeemed);
    EXPECT_EQ(redeemed->status, 201);
}

}  // namespace
}  // namespace engine::test
