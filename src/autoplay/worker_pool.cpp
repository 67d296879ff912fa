#include "autoplay/worker_pool.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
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
    int id = 0;     // 1 up, in the order the workers were started
    int task = -1;  // the task it is on, or -1 when idle
    int run = -1;   // the run of TaskRuns it walks, or -1 for none yet
    std::string inbox;
};

struct Header {
    int32_t task;
    uint32_t length;
    int64_t startedNs;
    int64_t endedNs;
    int64_t cpuNs;
};

int64_t cpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

/// Runs the task and notes when and for how much CPU.
WorkerResult timed(const std::function<std::string(int)>& work, int task, int worker) {
    WorkerResult result;
    result.worker = worker;
    result.startedNs = monotonicNs();
    const int64_t cpuBefore = cpuNs();
    result.text = work(task);
    result.cpuNs = cpuNs() - cpuBefore;
    result.endedNs = monotonicNs();
    return result;
}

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
        const WorkerResult result = timed(work, task, 0);
        const std::string& text = *result.text;
        const Header header{task, static_cast<uint32_t>(text.size()), result.startedNs, result.endedNs,
                            result.cpuNs};
        if (!writeAll(up, &header, sizeof header) || !writeAll(up, text.data(), text.size())) break;
    }
    std::cout.flush();
    std::fflush(nullptr);
    // No exit handlers or static destructors: they belong to the parent's state.
    ::_exit(0);
}

/// Forks a worker; nullopt (and a log line) when the system refuses.
std::optional<Worker> spawn(const std::function<std::string(int)>& work, const std::vector<Worker>& others,
                            int id) {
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
    worker.id = id;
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

/// The tasks not handed out yet, as runs of consecutive tasks, one per worker to begin with. Each worker
/// walks its own run upwards, since a task often leaves the next one's work warm in the worker's process (a
/// level of the campaign check reads the next level at its finish); a worker whose run is done takes the
/// upper half of the longest run left, so that the workers end within a task of each other.
class TaskRuns {
  public:
    TaskRuns(int count, int runs) {
        for (int i = 0; i < runs; ++i) runs_.push_back({i * count / runs, (i + 1) * count / runs});
    }

    /// The next task of run `run`, or, when that one is done (or -1), of half the longest run left, which
    /// `run` then names; -1 when no task is left.
    int take(int& run) {
        if (run < 0 || runs_[static_cast<size_t>(run)].next >= runs_[static_cast<size_t>(run)].end) {
            const auto longest = std::max_element(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
                return a.end - a.next < b.end - b.next;
            });
            if (longest == runs_.end() || longest->next >= longest->end) {
                run = -1;
                return -1;
            }
            const int middle = longest->next + (longest->end - longest->next) / 2;
            const int end = longest->end;
            longest->end = middle;
            runs_.push_back({middle, end});
            run = static_cast<int>(runs_.size()) - 1;
        }
        return runs_[static_cast<size_t>(run)].next++;
    }

    /// Puts back the task just taken from run `run` (its worker could not be given it).
    void putBack(int run) { --runs_[static_cast<size_t>(run)].next; }

    bool empty() const {
        return std::all_of(runs_.begin(), runs_.end(), [](const Run& r) { return r.next >= r.end; });
    }

  private:
    struct Run {
        int next;
        int end;
    };
    std::vector<Run> runs_;
};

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
        const int runs = std::min(jobs, count_);
        tasks_ = TaskRuns(count_, runs);
        for (int i = 0; i < runs; ++i) {
            auto worker = spawn(work_, workers_, ++started_);
            if (!worker) break;
            worker->run = i;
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

    /// Gives the worker its next task, or lets it go when there is none.
    void assign(Worker& worker) {
        worker.task = -1;
        const int32_t task = tasks_.take(worker.run);
        if (task < 0) {
            closeFd(worker.down);
            return;
        }
        if (!writeAll(worker.down, &task, sizeof task)) {
            tasks_.putBack(worker.run);  // it died: its end of the pipe says so
            return;
        }
        worker.task = task;
    }

    /// No worker is busy but tasks remain (every worker died): starts one, or runs a task here.
    bool replaceOrRunHere() {
        if (tasks_.empty()) return false;
        std::erase_if(workers_, [](const Worker& w) { return w.pid < 0; });
        if (auto worker = spawn(work_, workers_, ++started_)) {
            workers_.push_back(std::move(*worker));
            assign(workers_.back());
            if (workers_.back().task >= 0) return true;
        }
        int run = -1;
        const int task = tasks_.take(run);
        results_[static_cast<size_t>(task)] = timed(work_, task, 0);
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
            WorkerResult result;
            result.text = inbox.substr(sizeof header, header.length);
            result.worker = workers_[index].id;
            result.startedNs = header.startedNs;
            result.endedNs = header.endedNs;
            result.cpuNs = header.cpuNs;
            results_[static_cast<size_t>(header.task)] = std::move(result);
            inbox.erase(0, sizeof header + header.length);
            assign(workers_[index]);
        }
    }

    /// The worker died on its task: the task is reported lost and a new worker takes the next one.
    void lose(size_t index) {
        const int task = workers_[index].task;
        const int run = workers_[index].run;
        const std::string how = reap(workers_[index]);
        workers_[index].task = -1;
        if (task >= 0) {
            WorkerResult lost;
            lost.death = "the worker " + how;
            results_[static_cast<size_t>(task)] = std::move(lost);
        }
        if (tasks_.empty()) return;
        if (auto worker = spawn(work_, workers_, ++started_)) {
            worker->run = run;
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
    TaskRuns tasks_{0, 0};
    int printed_ = 0;
    int started_ = 0;
};

}  // namespace

int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void runInWorkers(int count, int jobs, const std::function<std::string(int task)>& work,
                  const std::function<void(int task, const WorkerResult& result)>& done) {
    if (jobs <= 1 || count <= 1) {
        for (int task = 0; task < count; ++task) done(task, timed(work, task, 0));
        return;
    }
    IgnoreBrokenPipes guard;
    Pool(count, work, done).run(jobs);
}

}  // namespace engine
