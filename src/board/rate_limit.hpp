#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine::board {

/// Token buckets by key (an account or an address): each key may make `burst` requests at once and then
/// `perSecond` a second. Memory is bounded: past `maxKeys` keys, the buckets that are full again are
/// forgotten (a full bucket is the same as none). Thread-safe. Each server process keeps its own buckets.
class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double perSecond, double burst, size_t maxKeys = 100000);

    /// Takes one request from `key`'s bucket; false when it is empty.
    bool allow(std::string_view key, Clock::time_point now = Clock::now());

  private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    void forgetFull(Clock::time_point now);

    double perSecond_, burst_;
    size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace engine::board
