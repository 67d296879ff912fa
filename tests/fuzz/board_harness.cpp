// The board server's request parsing and routing, fed whole requests: the real API on a real (in-memory)
// SQLite board, with uploaded bodies played by the real replay check.

#include <memory>
#include <string>

#include "board/api.hpp"
#include "board/board_store.hpp"
#include "board/database.hpp"
#include "board/replay_check.hpp"
#include "engine/engine.hpp"
#include "fuzz/harnesses.hpp"

namespace engine::fuzz {

namespace {

class InProcessCheck : public board::RunChecker {
  public:
    board::Verdict check(std::string_view replay) override {
        return board::playReplay(replay, shippedAssetsDir());
    }
};

struct Board {
    board::ConnectionPool pool{[] { return board::openSqlite({}); }, 1};
    board::BoardStore store{pool};
    InProcessCheck checker;
    // One signed-in account, so inputs that carry its credentials reach the signed-in paths.
    board::Credentials account = store.createAccount(1);
};

Board& board() {
    static Board b;
    return b;
}

}  // namespace

void boardRequest(const uint8_t* data, size_t size) {
    // Line 1: "METHOD PATH [k=v&…]"; line 2: the Authorization header, where "$" stands for the known
    // account's credentials; the rest: the body.
    const std::string input(reinterpret_cast<const char*>(data), size);
    auto line = [&](size_t& at) {
        const size_t end = input.find('\n', at);
        std::string text = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? input.size() : end + 1;
        return text;
    };
    size_t at = 0;
    const std::string first = line(at);
    std::string auth = line(at);
    board::ApiRequest request;
    const size_t space = first.find(' ');
    request.method = first.substr(0, space);
    std::string target = space == std::string::npos ? "" : first.substr(space + 1);
    if (const size_t query = target.find(' '); query != std::string::npos) {
        std::string pairs = target.substr(query + 1);
        target.resize(query);
        size_t p = 0;
        while (p <= pairs.size()) {
            const size_t amp = pairs.find('&', p);
            const std::string pair = pairs.substr(p, amp == std::string::npos ? std::string::npos : amp - p);
            const size_t eq = pair.find('=');
            request.query[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
            if (amp == std::string::npos) break;
            p = amp + 1;
        }
    }
    request.path = target;
    Board& b = board();
    if (const size_t dollar = auth.find('$'); dollar != std::string::npos)
        auth.replace(dollar, 1, b.account.account + "." + b.account.token);
    request.authorization = auth;
    request.body = input.substr(at);
    request.address = "127.0.0.1";
    board::BoardApi api(b.store, b.checker);  // fresh allowances for each input
    (void)api.handle(request, 1000);
}

}  // namespace engine::fuzz
