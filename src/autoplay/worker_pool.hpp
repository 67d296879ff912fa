#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {

/// What one task of `runInWorkers` gave back: its text, or nothing when its worker died while on it (with
/// how it died, for the report).
struct WorkerResult {
    std::optional<std::string> text;
    std::string death;
    /// Where and when it ran, to see how the work spread: the worker (1 up; 0 when run in this process),
    /// the start and end on the monotonic clock (ns, one clock for every process of the machine) and the
    /// CPU time it took. Zero for a task whose worker died.
    int worker = 0;
    int64_t startedNs = 0;
    int64_t endedNs = 0;
    int64_t cpuNs = 0;
};

/// Now on the monotonic clock that WorkerResult's times are on, in ns.
int64_t monotonicNs();

/// Runs `work(task)` for tasks 0..count-1 in `jobs` child processes of this one (forked, so each child starts
/// from this process's state and keeps its own: engines, `_instance` slots and the log stay per worker).
/// Tasks are handed out one at a time as workers get free, each worker walking a run of consecutive tasks
/// (task k often leaves task k + 1's work warm in its process) and, once its run is done, the upper half of
/// the longest run left; a worker that dies loses only the task it was on and is replaced. `done(task,
/// result)` runs here, in task order, as soon as every earlier task is done. With `jobs` <= 1, runs every
/// task in this process. POSIX only; call it with no other thread running.
void runInWorkers(int count, int jobs, const std::function<std::string(int task)>& work,
                  const std::function<void(int task, const WorkerResult& result)>& done);

}  // namespace engine
