/*
 * Checks replays in separate worker processes, so a replay that crashes or hangs the engine costs
 * one worker and not the server. Each worker is tied to the pool by a socket pair, over which a
 * message is a 4-byte length followed by its bytes. check() takes an idle worker, sends it the
 * replay, waits a limited time for a JSON verdict and puts the slot back; serveChecks() is the
 * loop at the worker's end. Messages carry no number to match answers to requests, so a worker
 * serves one check at a time and is replaced after a failed exchange.
 */
#include "board/check_pool.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace engine::board {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kMaxMessage = 64 * 1024 * 1024;

// Both directions use these names: verdictToText writes them and verdictFromText compares against
// them, so the server and its workers must agree on them.
const char* kindName(Verdict::Kind kind) {
    switch (kind) {
        case Verdict::Kind::Proven:
            return "proven";
        case Verdict::Kind::Malformed:
            return "malformed";
        case Verdict::Kind::UnknownContent:
            return "unknown_content";
        case Verdict::Kind::ClaimMismatch:
            return "claim_mismatch";
        case Verdict::Kind::Unavailable:
            return "unavailable";
    }
    return "malformed";
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // send() may take just a part, hence the loop. MSG_NOSIGNAL turns a write to a dead peer
        // into an error instead of a SIGPIPE, which would end the process by default.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly `size` bytes, waiting until `deadline` at most (no deadline when it is max()).
bool readAll(int fd, char* data, size_t size, Clock::time_point deadline) {
    while (size > 0) {
        if (deadline != Clock::time_point::max()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // The time left is worked out anew in each pass, so a peer sending byte by byte cannot
            // stretch the wait. Less than a millisecond rounds down to 0 and counts as over; a
            // negative value must not reach poll(), which would wait without limit.
            if (left <= 0) return false;
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
        }
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 means the peer closed its end, which is a failure even when part of the
        // data has arrived.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool sendMessage(int fd, std::string_view text) {
    // The length goes out in the machine's own byte order, which works because both ends run on
    // the same host.
    const uint32_t size = static_cast<uint32_t>(text.size());
    char header[4];
    std::memcpy(header, &size, 4);
    return writeAll(fd, header, 4) && writeAll(fd, text.data(), text.size());
}

bool receiveMessage(int fd, std::string& text, Clock::time_point deadline) {
    char header[4];
    if (!readAll(fd, header, 4, deadline)) return false;
    uint32_t size = 0;
    std::memcpy(&size, header, 4);
    // Checked before the resize, so a garbled length cannot ask for up to 4 GiB.
    if (size > kMaxMessage) return false;
    text.resize(size);
    return readAll(fd, text.data(), size, deadline);
}

}  // namespace

// A finished level becomes an array in the order level, score, diamonds, such as [3,1200,14]. The
// replace handler keeps dump() from throwing when `why` holds invalid UTF-8.
std::string verdictToText(const Verdict& verdict) {
    json levels = json::array();
    for (const LevelResult& l : verdict.run.finished) levels.push_back({l.level, l.score, l.diamonds});
    return json{{"kind", kindName(verdict.kind)},
                {"why", verdict.why},
                {"assisted", verdict.run.assisted},
                {"finished", levels}}
        .dump(-1, ' ', false, json::error_handler_t::replace);
}

Verdict verdictFromText(std::string_view text) {
    Verdict v;
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        v.why = "the worker's answer was unreadable";
        return v;
    }
    const std::string kind = parsed.value("kind", "");
    v.why = parsed.value("why", "");
    v.run.assisted = parsed.value("assisted", false);
    // A kind that matches no name leaves the default of Verdict in place.
    for (Verdict::Kind k : {Verdict::Kind::Proven, Verdict::Kind::Malformed, Verdict::Kind::UnknownContent,
                            Verdict::Kind::ClaimMismatch, Verdict::Kind::Unavailable})
        if (kind == kindName(k)) v.kind = k;
    if (const auto found = parsed.find("finished"); found != parsed.end() && found->is_array())
        for (const json& l : *found)
            if (l.is_array() && l.size() == 3 && l[0].is_number_integer() && l[1].is_number_integer() &&
                l[2].is_number_integer())
                v.run.finished.push_back({l[0].get<int>(), l[1].get<int64_t>(), l[2].get<int>()});
    return v;
}

// ---------------------------------------------------------------------------------------------------------

CheckPool::CheckPool(std::filesystem::path program, std::vector<std::string> arguments, int workers,
                     std::chrono::milliseconds timeout)
    : program_(std::move(program)), arguments_(std::move(arguments)), timeout_(timeout) {
    // At least one slot is made, since check() would wait forever on an empty pool.
    for (int i = 0; i < std::max(workers, 1); ++i) idle_.push_back(spawn());
    all_ = idle_.size();
}

CheckPool::~CheckPool() {
    std::lock_guard lock(mutex_);
    for (Worker& w : idle_) stop(w);
}

CheckPool::Worker CheckPool::spawn() {
    // Close-on-exec keeps these descriptors out of workers started later. A stray copy of the
    // worker's end would hide its death, as the stream ends just when the last copy is closed.
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        throw std::runtime_error(std::string("socketpair: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy: the child keeps descriptor 3 and nothing else of ours.
    posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
    std::vector<std::string> args{program_.string()};
    args.insert(args.end(), arguments_.begin(), arguments_.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pair[1]);
    // posix_spawn returns its error code instead of setting errno.
    if (rc != 0) {
        ::close(pair[0]);
        throw std::runtime_error("cannot start a replay worker " + program_.string() + ": " +
                                 std::strerror(rc));
    }
    return {pid, pair[0]};
}

// SIGKILL also ends a worker that hangs and would not notice the closed socket; waitpid then
// collects it, so no zombie stays behind.
void CheckPool::stop(Worker& worker) {
    if (worker.fd >= 0) ::close(worker.fd);
    if (worker.pid > 0) {
        ::kill(worker.pid, SIGKILL);
        ::waitpid(worker.pid, nullptr, 0);
    }
    worker = {};
}

bool CheckPool::exchange(Worker& worker, std::string_view request, std::string& reply) {
    // The timeout starts once the request has been sent, as the right side of && is evaluated
    // after the left.
    return sendMessage(worker.fd, request) && receiveMessage(worker.fd, reply, Clock::now() + timeout_);
}

Verdict CheckPool::check(std::string_view replay) {
    Worker worker;
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty(); });
        // Off the list, the worker belongs to this call alone, so the exchange needs no lock and
        // other checks run meanwhile.
        worker = idle_.back();
        idle_.pop_back();
    }
    Verdict verdict;
    verdict.kind = Verdict::Kind::Unavailable;
    // A slot whose worker could not be started last time tries again now.
    if (worker.pid < 0) try {
            worker = spawn();
        } catch (const std::exception& e) {
            verdict.why = e.what();
        }
    if (worker.pid > 0) {
        std::string reply;
        if (exchange(worker, replay, reply)) {
            verdict = verdictFromText(reply);
        } else {
            verdict.kind = Verdict::Kind::Malformed;
            verdict.why = "the engine could not play it to an end";
            // A worker that is merely late could still answer, and that answer would be read as
            // the verdict on the next replay.
            stop(worker);
            try {
                worker = spawn();
            } catch (const std::exception&) {
                // The empty slot still returns to the list, so the pool keeps its size and a later
                // check tries to start a worker again.
                worker = {};
            }
        }
    }
    std::lock_guard lock(mutex_);
    idle_.push_back(worker);
    freed_.notify_one();
    return verdict;
}

int serveChecks(int fd, const std::function<Verdict(std::string_view replay)>& play) {
    std::string replay;
    while (receiveMessage(fd, replay, Clock::time_point::max())) {
        Verdict verdict;
        try {
            verdict = play(replay);
        } catch (const std::exception& e) {
            // An exception from `play` becomes a verdict, so the worker lives on for the next
            // replay.
            verdict.kind = Verdict::Kind::Malformed;
            verdict.why = e.what();
        }
        if (!sendMessage(fd, verdictToText(verdict))) return 1;
    }
    // Reached when no further message can be read, normally because the pool closed its end.
    return 0;
}

}  // namespace engine::board
