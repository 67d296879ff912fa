#include "autoplay/worker_pool.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/log.hpp"

namespace engine {

namespace {

/// A child process and the two pipes to it: task numbers go down, results come up, each result as a
/// header (task, length) and the text.
struct Worker {
    pid_t pid = -1;
    int down = -1;
    int up = -1;
    int task = -1;  // the task it is on, or -1 when idle
    std::string inbox;
};

struct Header {
    int32_t task;
    uint32_t length;
};

bool writeAll(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

/// False at the end of the pipe or on an error.
bool readAll(int fd, void* data, size_t size) {
    char* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

/// The child's loop: a task in, its result out, until the parent closes the pipe.
[[noreturn]] void serve(int down, int up, const std::function<std::string(int)>& work) {
    int32_t task = 0;
    while (readAll(down, &task, sizeof task)) {
        const std::string text = work(task);
        const Header header{task, static_cast<uint32_t>(text.size())};
        if (!writeAll(up, &header, sizeof header) || !writeAll(up, text.data(), text.size())) break;
    }
    std::cout.flush();
    std::fflush(nullptr);
    // No exit handlers or static destructors: they belong to the parent's state.
    ::_exit(0);
}

/// Forks a worker; nullopt (and a log line) when the system refuses.
std::optional<Worker> spawn(const std::function<std::string(int)>& work, const std::vector<Worker>& others) {
    int down[2];
    int up[2];
    if (::pipe2(down, O_CLOEXEC) != 0) {
        log().error(std::string("worker pool: no pipe: ") + std::strerror(errno));
        return std::nullopt;
    }
    if (::pipe2(up, O_CLOEXEC) != 0) {
        log().error(std::string("worker pool: no pipe: ") + std::strerror(errno));
        ::close(down[0]);
        ::close(down[1]);
        return std::nullopt;
    }
    // Whatever is buffered would be written twice, once by each process.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        // The siblings' pipes stay the parent's, so that each worker sees its own end when it is closed.
        for (const Worker& w : others) {
            if (w.down >= 0) ::close(w.down);
            if (w.up >= 0) ::close(w.up);
        }
        serve(down[0], up[1], work);
    }
    ::close(down[0]);
    ::close(up[1]);
    if (pid < 0) {
        log().error(std::string("worker pool: cannot start a worker: ") + std::strerror(errno));
        ::close(down[1]);
        ::close(up[0]);
        return std::nullopt;
    }
    Worker worker;
    worker.pid = pid;
    worker.down = down[1];
    worker.up = up[0];
    return worker;
}

/// Waits for the worker to end and says how it ended.
std::string reap(Worker& worker) {
    int status = 0;
    std::string how = "ended";
    if (worker.pid > 0 && ::waitpid(worker.pid, &status, 0) == worker.pid) {
        if (WIFSIGNALED(status)) {
            how = "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                  strsignal(WTERMSIG(status)) + ")";
        } else if (WIFEXITED(status)) {
            how = "exited with status " + std::to_string(WEXITSTATUS(status));
        }
    }
    worker.pid = -1;
    closeFd(worker.down);
    closeFd(worker.up);
    return how;
}

/// Ignores SIGPIPE while alive: a worker that dies must not take the parent with it on the next write.
class IgnoreBrokenPipes {
  public:
    IgnoreBrokenPipes() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &saved_);
    }
    ~IgnoreBrokenPipes() { ::sigaction(SIGPIPE, &saved_, nullptr); }
    IgnoreBrokenPipes(const IgnoreBrokenPipes&) = delete;
    IgnoreBrokenPipes& operator=(const IgnoreBrokenPipes&) = delete;

  private:
    struct sigaction saved_ {};
};

class Pool {
  public:
    Pool(int count, const std::function<std::string(int)>& work,
         const std::function<void(int, const WorkerResult&)>& done)
        : count_(count), work_(work), done_(done), results_(static_cast<size_t>(count)) {}

    void run(int jobs) {
        for (int i = 0; i < std::min(jobs, count_); ++i) {
            auto worker = spawn(work_, workers_);
            if (!worker) break;
            workers_.push_back(std::move(*worker));
            assign(workers_.back());
        }
        while (printed_ < count_) {
            if (busyWorkers() == 0 && !replaceOrRunHere()) break;
            waitForResults();
            report();
        }
        for (Worker& w : workers_) reap(w);
    }

  private:
    int busyWorkers() const {
        return static_cast<int>(
            std::count_if(workers_.begin(), workers_.end(), [](const Worker& w) { return w.task >= 0; }));
    }

    /// Gives the worker the next task, or lets it go when there is none.
    void assign(Worker& worker) {
        worker.task = -1;
        if (next_ >= count_) {
            closeFd(worker.down);
            return;
        }
        const int32_t task = next_;
        if (!writeAll(worker.down, &task, sizeof task)) return;  // it died: its end of the pipe says so
        worker.task = next_++;
    }

    /// No worker is busy but tasks remain (every worker died): starts one, or runs a task here.
    bool replaceOrRunHere() {
        if (next_ >= count_) return false;
        std::erase_if(workers_, [](const Worker& w) { return w.pid < 0; });
        if (auto worker = spawn(work_, workers_)) {
            workers_.push_back(std::move(*worker));
            assign(workers_.back());
            if (workers_.back().task >= 0) return true;
        }
        const int task = next_++;
        results_[static_cast<size_t>(task)] = WorkerResult{work_(task), {}};
        report();
        return true;
    }

    void waitForResults() {
        std::vector<pollfd> fds;
        std::vector<size_t> owners;
        for (size_t i = 0; i < workers_.size(); ++i) {
            if (workers_[i].task < 0 || workers_[i].up < 0) continue;
            fds.push_back({workers_[i].up, POLLIN, 0});
            owners.push_back(i);
        }
        if (fds.empty()) return;
        if (::poll(fds.data(), fds.size(), -1) < 0) return;  // EINTR: look again
        for (size_t k = 0; k < fds.size(); ++k)
            if (fds[k].revents != 0) receive(owners[k]);
    }

    void receive(size_t index) {
        char buffer[1 << 16];
        const ssize_t n = ::read(workers_[index].up, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) return;
        if (n <= 0) {
            lose(index);
            return;
        }
        workers_[index].inbox.append(buffer, static_cast<size_t>(n));
        while (workers_[index].task >= 0) {
            std::string& inbox = workers_[index].inbox;
            if (inbox.size() < sizeof(Header)) break;
            Header header{};
            std::memcpy(&header, inbox.data(), sizeof header);
            if (inbox.size() < sizeof header + header.length) break;
            if (header.task != workers_[index].task) {
                log().error("worker pool: a worker answered task " + std::to_string(header.task) +
                            " while on task " + std::to_string(workers_[index].task));
                lose(index);
                return;
            }
            results_[static_cast<size_t>(header.task)] =
                WorkerResult{inbox.substr(sizeof header, header.length), {}};
            inbox.erase(0, sizeof header + header.length);
            assign(workers_[index]);
        }
    }

    /// The worker died on its task: the task is reported lost and a new worker takes the next one.
    void lose(size_t index) {
        const int task = workers_[index].task;
        const std::string how = reap(workers_[index]);
        workers_[index].task = -1;
        if (task >= 0) results_[static_cast<size_t>(task)] = WorkerResult{std::nullopt, "the worker " + how};
        if (next_ >= count_) return;
        if (auto worker = spawn(work_, workers_)) {
            workers_[index] = std::move(*worker);
            assign(workers_[index]);
        }
    }

    /// Hands on every result whose earlier tasks are all done.
    void report() {
        while (printed_ < count_ && results_[static_cast<size_t>(printed_)]) {
            done_(printed_, *results_[static_cast<size_t>(printed_)]);
            ++printed_;
        }
    }

    int count_;
    const std::function<std::string(int)>& work_;
    const std::function<void(int, const WorkerResult&)>& done_;
    std::vector<std::optional<WorkerResult>> results_;
    std::vector<Worker> workers_;
    int next_ = 0;
    int printed_ = 0;
};

}  // namespace

void runInWorkers(int count, int jobs, const std::function<std::string(int task)>& work,
                  const std::function<void(int task, const WorkerResult& result)>& done) {
    if (jobs <= 1 || count <= 1) {
        for (int task = 0; task < count; ++task) done(task, WorkerResult{work(task), {}});
        return;
    }
    IgnoreBrokenPipes guard;
    Pool(count, work, done).run(jobs);
}

}  // namespace engine
