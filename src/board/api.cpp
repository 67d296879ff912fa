/*
 * Turns one HTTP request into one response for a leaderboard: accounts, sign-in codes, uploaded
 * replays and ranked boards. The entry point charges the address's allowance, caps the body and
 * turns exceptions into JSON refusals, then routing picks a handler by method and path, with open
 * paths first and the token check after them. An uploaded replay goes to the checker, and only a
 * proven run is booked in the store. The row cache is told after a booking or a name change,
 * because board reads go through it and would otherwise show older rows.
 */
#include "board/api.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>

#include "board/page.hpp"
#include "board/secrets.hpp"
#include "game/rules/progress.hpp"

namespace engine::board {

namespace {

using nlohmann::json;

// dump() throws on a string that is not valid UTF-8; handle() turns that into a 500.
ApiResponse answer(int status, const json& body) {
    return {status, "application/json", body.dump()};
}

ApiResponse refuse(int status, std::string_view code, std::string_view message) {
    return answer(status, {{"error", code}, {"message", message}});
}

// Lower case only, and an empty text passes, so callers check the length as well.
bool isHex(std::string_view text) {
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// An id is 'a' and 24 hex digits. The size is tested first, so id[0] is never read from an empty
// text.
bool validAccountId(std::string_view id) {
    return id.size() == 25 && id[0] == 'a' && isHex(id.substr(1));
}

std::optional<int64_t> number(std::string_view text, int64_t low, int64_t high) {
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number within the bounds: "12x" stops before the end, an empty
    // text or "+5" does not parse, and a value too big for int64_t sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// A JSON object body, or nothing when the body is not one.
std::optional<json> objectBody(const std::string& body) {
    // With exceptions off, a syntax error comes back as a discarded value instead of a throw, so a
    // bad body leads to a 400 and not to the 500 in handle().
    json parsed = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

json credentialsJson(const Credentials& c) {
    return {{"account", c.account}, {"token", c.token}, {"name", c.name}};
}

}  // namespace

// "score-12" is split into its prefix and "12", which must lie in 1 to kLevelCount. A bare
// "score-" leaves an empty number and is refused.
bool validBoardName(std::string_view name) {
    if (name == "highest") return true;
    for (std::string_view prefix : {std::string_view("score-"), std::string_view("diamonds-")})
        if (name.starts_with(prefix))
            return number(name.substr(prefix.size()), 1, progress::kLevelCount).has_value();
    return false;
}

// The store must outlive this object: the cache's background thread reads from it until the
// cache's destructor has joined that thread.
BoardApi::BoardApi(BoardStore& store, RunChecker& checker, const RateLimits& limits)
    : store_(store),
      checker_(checker),
      cache_(store, kBoardMaxAge),
      checkedTokens_(kTokenBelief),
      byAddress_(limits.addressPerSecond, limits.addressBurst),
      byAccount_(limits.accountPerSecond, limits.accountBurst),
      signups_(limits.signupsPerSecond, limits.signupsBurst),
      runs_(limits.runsPerSecond, limits.runsBurst) {}

ApiResponse BoardApi::handle(const ApiRequest& request, int64_t now) {
    try {
        // Charged before anything else, so an oversized or unroutable request also uses up the
        // address's allowance.
        if (!byAddress_.allow(request.address))
            return refuse(429, "rate_limited", "too many requests from this address; try again shortly");
        if (request.body.size() > kMaxBody) return refuse(413, "too_large", "the body is too large");
        return route(request, now);
    } catch (const DatabaseError& e) {
        // The details go to stderr only; the client gets a fixed text.
        std::fprintf(stderr, "arrowdash-board: storage: %s\n", e.what());
        return refuse(503, "storage_unavailable", "the board cannot reach its storage; try again later");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "arrowdash-board: %s\n", e.what());
        return refuse(500, "internal", "the board failed on this request");
    }
}

ApiResponse BoardApi::route(const ApiRequest& request, int64_t now) {
    const std::string_view path = request.path, method = request.method;
    if (method == "GET" && (path == "/" || path == "/index.html"))
        return {200, "text/html; charset=utf-8", boardPage()};
    if (method == "GET" && path == "/v1/health") return answer(200, {{"ok", true}});
    if (method == "POST" && path == "/v1/accounts") return createAccount(request, now);
    if (method == "POST" && path == "/v1/sessions") return redeemCode(request, now);
    if (method == "GET" && path.starts_with("/v1/replays/")) {
        // 12 is the length of "/v1/replays/"; the 11 used for boards below is that of
        // "/v1/boards/".
        const std::string_view hash = path.substr(12);
        if (hash.size() != 64 || !isHex(hash))
            return refuse(400, "bad_replay_id", "a replay is named by its 64-hex hash");
        std::optional<std::string> body = store_.replay(hash);
        if (!body) return refuse(404, "no_such_replay", "no board entry rests on that replay");
        return {200, "application/octet-stream", std::move(*body)};
    }
    const bool boardPath = path.starts_with("/v1/boards/");
    // A null account asks for the top of the board. A path ending in "/me" asks for the rows
    // around the player and needs a token, so it goes on to the sign-in part.
    if (method == "GET" && boardPath && !path.ends_with("/me"))
        return board(request, path.substr(11), nullptr);

    const bool signedIn =
        path.starts_with("/v1/me") || path == "/v1/runs" || (boardPath && path.ends_with("/me"));
    // Unknown paths are refused before the token is looked at, so they answer 404 and not 401. An
    // unknown path that begins with "/v1/me" does need a token first and gets its 404 at the end.
    if (!signedIn) return refuse(404, "not_found", "no such path");

    // Signed in: "Bearer <account>.<token>".
    const std::string_view auth = request.authorization;
    if (!auth.starts_with("Bearer ")) return refuse(401, "no_token", "this needs the account's token");
    const std::string_view credentials = auth.substr(7);
    // Without a dot the whole text becomes the account and the token stays empty, which the length
    // check below refuses.
    const size_t dot = credentials.find('.');
    const std::string_view account = credentials.substr(0, dot),
                           token = dot == std::string_view::npos ? "" : credentials.substr(dot + 1);
    if (!validAccountId(account) || token.size() != 64 || !isHex(token))
        return refuse(401, "bad_token", "the account or token is not valid");
    const std::string who(account);
    if (!byAccount_.allow(who))
        return refuse(429, "rate_limited", "too many requests for this account; try again shortly");
    const bool boardRead = method == "GET" && boardPath;
    const std::string tokenHash = sha256Hex(token);
    // A player's rank is read again and again: a token checked lately is believed without the database.
    std::optional<std::string> name;
    // Only board reads may skip the store. Every other signed-in request authenticates here, and
    // that is also what fills in the name.
    if (!boardRead || !checkedTokens_.knows(who, tokenHash)) {
        name = store_.authenticate(account, token);
        if (!name) return refuse(401, "bad_token", "the account or token is not valid");
        checkedTokens_.remember(who, tokenHash);
    }
    if (boardRead) {
        std::string_view boardName = path.substr(11);
        boardName.remove_suffix(3);
        return board(request, boardName, &who);
    }

    // The name is set by now: the requests that can skip authenticate() have returned with their
    // board above.
    if (method == "GET" && path == "/v1/me")
        return answer(200, {{"account", who}, {"name", *name}, {"highest", store_.highest(who)}});
    if (method == "PUT" && path == "/v1/me/name") {
        const std::optional<json> body = objectBody(request.body);
        // The type is checked before get<std::string>(), which throws on anything but a string and
        // would make a client's mistake a 500.
        if (!body || !body->contains("name") || !(*body)["name"].is_string())
            return refuse(400, "malformed", "expected {\"name\": \"...\"}");
        const std::string wanted = (*body)["name"].get<std::string>();
        switch (store_.setName(who, wanted)) {
            case NameChange::Invalid:
                return refuse(
                    400, "invalid_name",
                    "a name has 3 to 20 letters, digits, spaces, '-', '_' or '.', and starts and ends with "
                    "a letter or digit");
            case NameChange::Taken:
                return refuse(409, "name_taken", "another player has that name");
            case NameChange::Done:
                // Rows carry the player's name. With no boards listed, the cache reads the
                // account's row again on each board it holds that has the account.
                cache_.changed(who);
                break;
        }
        return answer(200, {{"account", who}, {"name", wanted}});
    }
    if (method == "POST" && path == "/v1/me/code")
        return answer(
            201, {{"code", store_.issueCode(who, now)}, {"expiresIn", BoardStore::kCodeLifetimeSeconds}});
    if (method == "POST" && path == "/v1/me/highest") {
        // The game's own report of its highest level: answered with what the board holds as proven; only
        // replays are booked.
        const std::optional<json> body = objectBody(request.body);
        // Only a JSON integer passes: 12 does, while 12.0 and "12" are malformed.
        if (!body || !body->contains("level") || !(*body)["level"].is_number_integer())
            return refuse(400, "malformed", "expected {\"level\": N}");
        return answer(200, {{"reported", (*body)["level"]}, {"proven", store_.highest(who)}});
    }
    if (method == "POST" && path == "/v1/runs") return uploadRun(who, request, now);
    return refuse(404, "not_found", "no such path");
}

ApiResponse BoardApi::createAccount(const ApiRequest& request, int64_t now) {
    // A second limit on top of the one in handle(), shared with redeemCode().
    if (!signups_.allow(request.address))
        return refuse(429, "rate_limited", "too many new accounts from this address; try again later");
    return answer(201, credentialsJson(store_.createAccount(now)));
}

ApiResponse BoardApi::redeemCode(const ApiRequest& request, int64_t now) {
    // Codes are short: guesses count against the address's sign-up allowance.
    if (!signups_.allow(request.address))
        return refuse(429, "rate_limited", "too many sign-in attempts from this address; try again later");
    const std::optional<json> body = objectBody(request.body);
    if (!body || !body->contains("code") || !(*body)["code"].is_string())
        return refuse(400, "malformed", "expected {\"code\": \"...\"}");
    std::string code = (*body)["code"].get<std::string>();
    // Codes are matched in upper case, so "ab12cd34" is looked up as "AB12CD34". The cast matters
    // because toupper is undefined for negative char values.
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A code of the wrong length gets the same answer as an unknown one, without asking the store.
    if (code.size() != 8) return refuse(401, "bad_code", "that code is unknown, used or expired");
    const std::optional<Credentials> made = store_.redeemCode(code, now);
    if (!made) return refuse(401, "bad_code", "that code is unknown, used or expired");
    return answer(201, credentialsJson(*made));
}

ApiResponse BoardApi::uploadRun(const std::string& account, const ApiRequest& request, int64_t now) {
    // Checked before the hashing and the replay check, so a refused upload costs neither.
    if (!runs_.allow(account))
        return refuse(429, "rate_limited", "too many runs for this account; try again shortly");
    if (request.body.empty()) return refuse(400, "malformed", "the body must be a replay");
    // The replay's id is the hash of its exact bytes, in the 64-hex form that /v1/replays/ takes.
    const std::string hash = sha256Hex(request.body);
    const Verdict verdict = checker_.check(request.body);
    switch (verdict.kind) {
        case Verdict::Kind::Malformed:
            return refuse(400, "malformed_replay", "not a replay: " + verdict.why);
        case Verdict::Kind::UnknownContent:
            return refuse(422, "unknown_content",
                          "the replay was recorded on level content this board does not know");
        case Verdict::Kind::ClaimMismatch:
            return refuse(422, "outcome_differs",
                          "the engine played the replay to another outcome: " + verdict.why);
        // This says nothing about the replay itself, so it is a 503 that invites a retry, unlike
        // the 400 and 422 answers above.
        case Verdict::Kind::Unavailable:
            return refuse(503, "checker_unavailable", "the replay could not be played now; try again later");
        case Verdict::Kind::Proven:
            break;
    }
    // Every verdict but Proven has returned by now. What is booked is the checker's run, not
    // figures taken from the request.
    const Booking booking = store_.book(account, hash, request.body, verdict.run, now);
    if (booking == Booking::Booked) {
        // The boards a booking can touch: the levels' own and the highest level, of its kind.
        std::vector<BoardKey> touched{{"highest", false}, {"highest", true}};
        // An unassisted run that finished levels 3 and 4 lists six boards: both "highest" ones,
        // then score-3, diamonds-3, score-4 and diamonds-4 of the unassisted kind.
        for (const LevelResult& l : verdict.run.finished)
            for (const char* kind : {"score-", "diamonds-"})
                touched.push_back({kind + std::to_string(l.level), verdict.run.assisted});
        // This must follow book(), since the cache reads the new rows back from the store. The
        // boards are named because an empty list reaches only those that already have the account,
        // and a player's first entry would be missed.
        cache_.changed(account, touched);
    }
    if (booking == Booking::SomeoneElses)
        return refuse(409, "replay_taken", "this replay is already booked by another account");
    json levels = json::array();
    for (const LevelResult& l : verdict.run.finished)
        levels.push_back({{"level", l.level}, {"score", l.score}, {"diamonds", l.diamonds}});
    // 201 marks a new booking. An outcome that is neither Booked nor SomeoneElses still succeeds,
    // with 200 and "booked" false. The highest level is read after the booking, so it can reflect
    // this run.
    return answer(booking == Booking::Booked ? 201 : 200, {{"replay", hash},
                                                           {"booked", booking == Booking::Booked},
                                                           {"assisted", verdict.run.assisted},
                                                           {"finished", levels},
                                                           {"highest", store_.highest(account)}});
}

// With an account in `mine` the answer holds the rows around that player, otherwise the top rows.
ApiResponse BoardApi::board(const ApiRequest& request, std::string_view name, const std::string* mine) {
    if (!validBoardName(name))
        return refuse(404, "no_such_board", "boards are highest, score-N and diamonds-N");
    bool assisted = false;
    if (auto a = request.query.find("assisted"); a != request.query.end()) {
        // Left out, the flag means unassisted; anything but a number equal to 0 or 1 is refused,
        // "true" included.
        const std::optional<int64_t> flag = number(a->second, 0, 1);
        if (!flag) return refuse(400, "bad_query", "assisted is 0 or 1");
        assisted = *flag == 1;
    }
    int64_t neighbours = 3, count = 50;
    // "neighbours" counts only with an account and "top" only without one; the one that does not
    // apply is ignored, even when its value is bad. The limits are written out in the messages
    // too, so change them together with the constants.
    if (auto n = request.query.find("neighbours"); mine && n != request.query.end()) {
        const std::optional<int64_t> k = number(n->second, 0, kMaxNeighbours);
        if (!k) return refuse(400, "bad_query", "neighbours is 0 to 10");
        neighbours = *k;
    }
    if (auto t = request.query.find("top"); !mine && t != request.query.end()) {
        const std::optional<int64_t> n = number(t->second, 1, kMaxTop);
        if (!n) return refuse(400, "bad_query", "top is 1 to 100");
        count = *n;
    }
    const BoardKey key{std::string(name), assisted};
    // The rows come written already (see BoardCache); the answer around them is written the way
    // nlohmann::json would write it, its keys in order.
    std::string body = "{";
    // The keys must stay in alphabetical order, as nlohmann::json sorts them: account, assisted,
    // board, rows.
    if (mine) {
        body += "\"account\":";
        appendJsonString(body, *mine);
        body += ',';
    }
    body += assisted ? "\"assisted\":true,\"board\":" : "\"assisted\":false,\"board\":";
    appendJsonString(body, key.name);
    body += ",\"rows\":";
    // Both calls return a finished JSON array, brackets included, so it goes in unescaped. From a
    // cached copy, 3 neighbours around the player in first place give ranks 1 to 4, and 0 gives
    // the player's row alone.
    body += mine ? cache_.around(key, *mine, static_cast<int>(neighbours))
                 : cache_.top(key, static_cast<int>(count));
    body += '}';
    return {200, "application/json", std::move(body)};
}

}  // namespace engine::board
