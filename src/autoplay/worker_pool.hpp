#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

/// What one task of `runInWorkers` gave back: its text, or nothing when its worker died while on it (with
/// how it died, for the report).
struct WorkerResult {
    std::optional<std::string> text;
    std::string death;
};

/// Runs `work(task)` for tasks 0..count-1 in `jobs` child processes of this one (forked, so each child starts
/// from this process's state and keeps its own: engines, `_instance` slots and the log stay per worker).
/// Tasks are handed out in order, one at a time, to whichever worker is free; a worker that dies loses only
/// the task it was on and is replaced. `done(task, result)` runs here, in task order, as soon as every
/// earlier task is done. With `jobs` <= 1, runs every task in this process. POSIX only; call it with no other
/// thread running.
void runInWorkers(int count, int jobs, const std::function<std::string(int task)>& work,
                  const std::function<void(int task, const WorkerResult& result)>& done);

}  // namespace engine
