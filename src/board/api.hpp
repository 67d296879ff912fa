#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "board/board_cache.hpp"
#include "board/board_store.hpp"
#include "board/checked_tokens.hpp"
#include "board/rate_limit.hpp"
#include "board/run_checker.hpp"

namespace engine::board {

/// One HTTP request as the board sees it, whatever carried it.
struct ApiRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    /// The Authorization header ("Bearer <account>.<token>"), empty when absent.
    std::string authorization;
    std::string body;
    /// The client's address (the peer, or the forwarded one from a trusted proxy).
    std::string address;
};

struct ApiResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

/// How many requests a client may make: per address (every request), per account (signed-in requests),
/// new accounts per address, and runs per account.
struct RateLimits {
    double addressPerSecond = 50, addressBurst = 200;
    double accountPerSecond = 10, accountBurst = 60;
    double signupsPerSecond = 0.1, signupsBurst = 10;
    double runsPerSecond = 2, runsBurst = 30;
};

/// The board's HTTP API on /v1/, and its public page on "/". Every refusal answers a JSON body
/// {"error": code, "message": text} and stores nothing.
class BoardApi {
  public:
    /// Largest accepted body; a replay of a long run fits many times over.
    static constexpr size_t kMaxBody = 256 * 1024;
    static constexpr int kMaxTop = 100;
    static constexpr int kMaxNeighbours = 10;

    /// How long a board read from the database answers reads (this server's bookings show at once).
    static constexpr std::chrono::milliseconds kBoardMaxAge{1000};
    /// How long a token found in the database is believed for reading a rank without asking it again.
    static constexpr std::chrono::seconds kTokenBelief{60};

    BoardApi(BoardStore& store, RunChecker& checker, const RateLimits& limits = {});

    /// Answers one request; `now` is the time in seconds since 1970. Never throws.
    ApiResponse handle(const ApiRequest& request, int64_t now);

  private:
    ApiResponse route(const ApiRequest& request, int64_t now);
    ApiResponse createAccount(const ApiRequest& request, int64_t now);
    ApiResponse redeemCode(const ApiRequest& request, int64_t now);
    ApiResponse uploadRun(const std::string& account, const ApiRequest& request, int64_t now);
    ApiResponse board(const ApiRequest& request, std::string_view name, const std::string* mine);

    BoardStore& store_;
    RunChecker& checker_;
    BoardCache cache_;
    CheckedTokens checkedTokens_;
    RateLimiter byAddress_, byAccount_, signups_, runs_;
};

/// True for "highest", "score-N" and "diamonds-N" with N a level number.
bool validBoardName(std::string_view name);

}  // namespace engine::board
