// The campaign check (`arrowdash --headless --autoplay --jobs N`: every level entered from the map and played
// to its end by the autoplay player, each in a fresh engine) as the program runs it, a fresh process each
// time, its log to /dev/null. Its figures: the game time played against the wall time ("x real time") and
// against the CPU time of the program and its workers ("x real per CPU"), and N jobs beside one job (the
// ratio is the speed-up). The load average at the start goes with them: on a shared machine the other work
// takes cores from the jobs.
// What keeps N jobs from N times one job, from the timeline the program writes (ARROWDASH_CAMPAIGN_TIMELINE):
// "start ms" and "end ms", the wall time in which no level runs (from the start of the process to the first
// level's start, and from the last level's end to the exit; most of the start is the program's own, beside
// BM_ProgramStart: `arrowdash --help`, the shared libraries loaded); "tail ms", how long a worker waits on
// average at the end for the last level of another; "level CPU s", the CPU time of all levels (against one
// job's it shows what the jobs cost each other: colder caches, shared memory bandwidth). "free-core x" puts
// these together into the speed-up over one job that the same run would have had with a free core for each
// job: one job's serial time and level CPU against serial + level CPU / N + tail. It needs no free cores to
// measure, but a loaded machine still stretches the serial and tail times it counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/yardstick.hpp"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// When each level ran, as the program's timeline says (seconds on the monotonic clock).
struct Timeline {
    double firstStart = 0;
    double lastEnd = 0;
    double levelCpu = 0;
    double tail = 0;  // the mean wait of a worker from its last level's end to the last end of all
    int levels = 0;
};

std::optional<Timeline> readTimeline(const std::string& file) {
    std::ifstream in(file);
    std::map<int, double> workerEnds;
    Timeline t;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind != "level") continue;
        long long level = 0, worker = 0, started = 0, ended = 0, cpu = 0;
        std::string workerWord;
        if (!(fields >> level >> workerWord >> worker >> started >> ended >> cpu)) return std::nullopt;
        const double start = static_cast<double>(started) / 1e9, end = static_cast<double>(ended) / 1e9;
        t.firstStart = t.levels == 0 ? start : std::min(t.firstStart, start);
        t.lastEnd = std::max(t.lastEnd, end);
        t.levelCpu += static_cast<double>(cpu) / 1e9;
        double& workerEnd = workerEnds[static_cast<int>(worker)];
        workerEnd = std::max(workerEnd, end);
        ++t.levels;
    }
    if (t.levels == 0) return std::nullopt;
    for (const auto& [worker, end] : workerEnds) t.tail += t.lastEnd - end;
    t.tail /= static_cast<double>(workerEnds.size());
    return t;
}

struct CampaignRun {
    long frames = -1;
    double wall = 0;
    double cpu = 0;    // the program's and its workers' user and system time
    double start = 0;  // from the fork to the first level's start
    double end = 0;    // from the last level's end to the exit
    Timeline timeline;
};

/// Runs the campaign check with `jobs` workers, reading the frame count from its summary line.
CampaignRun runCampaign(int jobs) {
    char timelineFile[] = "/tmp/bench-campaign-timeline-XXXXXX";
    const int timelineFd = mkstemp(timelineFile);
    if (timelineFd < 0) return {};
    close(timelineFd);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const std::string jobText = std::to_string(jobs);
    const double started = nowSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDERR_FILENO);
        setenv("ARROWDASH_CAMPAIGN_TIMELINE", timelineFile, 1);
        execl(ARROWDASH_BINARY, ARROWDASH_BINARY, "--headless", "--autoplay", "--jobs", jobText.c_str(),
              static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    close(pipeFds[1]);
    std::string seen;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ended = nowSeconds();
    CampaignRun run;
    run.wall = ended - started;
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const std::optional<Timeline> timeline = readTimeline(timelineFile);
    unlink(timelineFile);
    // "finished 144 of 144 levels, 326323 frames in ..."
    const size_t summary = seen.rfind("finished ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || summary == std::string::npos || !timeline)
        return run;
    run.timeline = *timeline;
    run.start = timeline->firstStart - started;
    run.end = ended - timeline->lastEnd;
    const size_t comma = seen.find(", ", summary);
    if (comma != std::string::npos) run.frames = std::strtol(seen.c_str() + comma + 2, nullptr, 10);
    return run;
}

/// One job's serial time and level CPU (per run), for the free-core speed-up of the runs with more jobs.
struct OneJob {
    double serial = 0;
    double levelCpu = 0;
};
OneJob oneJob;

void BM_Campaign(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    double load[1] = {0};
    if (getloadavg(load, 1) < 1) load[0] = -1;
    double gameSeconds = 0, wall = 0, cpu = 0, start = 0, end = 0, tail = 0, levelCpu = 0;
    for (auto _ : state) {
        const CampaignRun run = runCampaign(jobs);
        if (run.frames <= 0) {
            state.SkipWithError("the campaign check did not finish every level");
            return;
        }
        state.SetIterationTime(run.wall);
        gameSeconds += static_cast<double>(run.frames) * kFrameSeconds;
        wall += run.wall;
        cpu += run.cpu;
        start += run.start;
        end += run.end;
        tail += run.timeline.tail;
        levelCpu += run.timeline.levelCpu;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["x real time"] = gameSeconds / wall;
    state.counters["x real per CPU"] = gameSeconds / cpu;
    state.counters["start ms"] = start / runs * 1e3;
    state.counters["end ms"] = end / runs * 1e3;
    state.counters["tail ms"] = tail / runs * 1e3;
    state.counters["level CPU s"] = levelCpu / runs;
    const double serial = start + end;
    if (jobs == 1) {
        oneJob = {serial / runs, levelCpu / runs};
    } else if (oneJob.levelCpu > 0) {
        const double freeCores = (serial + levelCpu / jobs + tail) / runs;
        state.counters["free-core x"] = (oneJob.serial + oneJob.levelCpu) / freeCores;
    }
    state.counters["load"] = load[0];
}
int cores() {
    return static_cast<int>(std::thread::hardware_concurrency());
}

/// 1, 2, 4 and 8 jobs, and one per core beyond that.
void jobCounts(benchmark::internal::Benchmark* b) {
    for (const int jobs : {1, 2, 4, 8}) b->Arg(jobs);
    if (cores() > 8) b->Arg(cores());
}
BENCHMARK(BM_Campaign)->Apply(jobCounts)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

ARROWDASH_YARDSTICK_OF("BM_Campaign/2/iterations:3/manual_time", "BM_Campaign/1/iterations:3/manual_time",
                       "x real time");
ARROWDASH_YARDSTICK_OF("BM_Campaign/4/iterations:3/manual_time", "BM_Campaign/1/iterations:3/manual_time",
                       "x real time");
ARROWDASH_YARDSTICK_OF("BM_Campaign/8/iterations:3/manual_time", "BM_Campaign/1/iterations:3/manual_time",
                       "x real time");
[[maybe_unused]] const bool coresCompared =
    cores() > 8 &&
    engine::bench::compareWith("BM_Campaign/" + std::to_string(cores()) + "/iterations:3/manual_time",
                               "BM_Campaign/1/iterations:3/manual_time", "x real time");
ARROWDASH_YARDSTICK_OF("BM_Campaign/8/iterations:3/manual_time", "BM_Campaign/1/iterations:3/manual_time",
                       "level CPU s");
ARROWDASH_YARDSTICK_OF("BM_Campaign/8/iterations:3/manual_time", "BM_ProgramStart/iterations:10/manual_time",
                       "start ms");

/// The program started and ended with nothing to do: `arrowdash --help`.
void BM_ProgramStart(benchmark::State& state) {
    double wall = 0;
    for (auto _ : state) {
        const double started = nowSeconds();
        const pid_t pid = fork();
        if (pid == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
            execl(ARROWDASH_BINARY, ARROWDASH_BINARY, "--help", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const double took = nowSeconds() - started;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("arrowdash --help failed");
            return;
        }
        state.SetIterationTime(took);
        wall += took;
    }
    state.counters["start ms"] = wall / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_ProgramStart)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
