// The campaign check (`arrowdash --headless --autoplay --jobs N`: every level entered from the map and played
// to its end by the autoplay player, each in a fresh engine) as the program runs it, a fresh process each
// time. Its figures: the game time played against the wall time ("x real time") and against the CPU time of
// the program and its workers ("x real per CPU"), and N jobs beside one job (the ratio is the speed-up). The
// load average at the start goes with them: on a shared machine the other work takes cores from the jobs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/yardstick.hpp"

namespace {

constexpr double kFrameSeconds = 1.0 / 60;

struct CampaignRun {
    long frames = -1;
    double wall = 0;
    double cpu = 0;  // the program's and its workers' user and system time
};

/// Runs the campaign check with `jobs` workers, reading the frame count from its summary line.
CampaignRun runCampaign(int jobs) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const std::string jobText = std::to_string(jobs);
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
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
    CampaignRun run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // "finished 144 of 144 levels, 326323 frames in ..."
    const size_t summary = seen.rfind("finished ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || summary == std::string::npos) return run;
    const size_t comma = seen.find(", ", summary);
    if (comma != std::string::npos) run.frames = std::strtol(seen.c_str() + comma + 2, nullptr, 10);
    return run;
}

void BM_Campaign(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    double load[1] = {0};
    if (getloadavg(load, 1) < 1) load[0] = -1;
    double gameSeconds = 0, wall = 0, cpu = 0;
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
    }
    state.counters["x real time"] = gameSeconds / wall;
    state.counters["x real per CPU"] = gameSeconds / cpu;
    state.counters["load"] = load[0];
}
BENCHMARK(BM_Campaign)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

ARROWDASH_YARDSTICK_OF("BM_Campaign/2/iterations:3/manual_time", "BM_Campaign/1/iterations:3/manual_time",
                       "x real time");
ARROWDASH_YARDSTICK_OF("BM_Campaign/4/iterations:3/manual_time", "BM_Campaign/1/iterations:3/manual_time",
                       "x real time");
ARROWDASH_YARDSTICK_OF("BM_Campaign/8/iterations:3/manual_time", "BM_Campaign/1/iterations:3/manual_time",
                       "x real time");

}  // namespace
