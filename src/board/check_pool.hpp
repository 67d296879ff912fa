#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "board/run_checker.hpp"

namespace engine::board {

/// A verdict as one line of JSON between a worker and the server, and back.
std::string verdictToText(const Verdict& verdict);
Verdict verdictFromText(std::string_view text);

/// Plays replays in a fixed number of worker processes: copies of `program` started with `arguments`, each
/// talking over a socket pair on its descriptor 3 (see `serveChecks`). A replay waits for a free worker; one
/// that kills its worker or outruns `timeout` is refused as unplayable and the worker replaced, so no upload
/// can take the server down with it.
class CheckPool : public RunChecker {
  public:
    CheckPool(std::filesystem::path program, std::vector<std::string> arguments, int workers,
              std::chrono::milliseconds timeout);
    ~CheckPool() override;
    CheckPool(const CheckPool&) = delete;
    CheckPool& operator=(const CheckPool&) = delete;

    Verdict check(std::string_view replay) override;
    int size() const { return static_cast<int>(all_); }

  private:
    struct Worker {
        pid_t pid = -1;
        int fd = -1;
    };
    Worker spawn();
    static void stop(Worker& worker);
    bool exchange(Worker& worker, std::string_view request, std::string& reply);

    std::filesystem::path program_;
    std::vector<std::string> arguments_;
    std::chrono::milliseconds timeout_;
    size_t all_ = 0;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Worker> idle_;
};

/// The worker's side: answers each replay read from descriptor `fd` with `play(replay)` until the other end
/// closes. Returns the process's exit status.
int serveChecks(int fd, const std::function<Verdict(std::string_view replay)>& play);

}  // namespace engine::board
