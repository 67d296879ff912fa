#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::board {

/// The tokens this server has lately found in the database, kept as their hashes like there, so that the
/// frequent signed-in read (a player's rank) needs no database round trip. A token is believed for
/// `lifetime` after it was checked: one taken out of the database stops working on every server within it.
/// Bounded: past `maxAccounts` accounts, the ones checked longest ago are forgotten. Thread-safe.
class CheckedTokens {
  public:
    using Clock = std::chrono::steady_clock;

    CheckedTokens(std::chrono::seconds lifetime, size_t maxAccounts = 100000);

    /// True when `tokenHash` was checked for `account` less than `lifetime` ago (compared in constant time).
    bool knows(std::string_view account, std::string_view tokenHash, Clock::time_point now = Clock::now());
    /// `tokenHash` was just found to be one of `account`'s.
    void remember(std::string_view account, std::string_view tokenHash, Clock::time_point now = Clock::now());

  private:
    struct Checked {
        std::string hash;
        Clock::time_point at;
    };
    void forgetOld(Clock::time_point now);

    std::chrono::seconds lifetime_;
    size_t maxAccounts_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::vector<Checked>> accounts_;
};

}  // namespace engine::board
