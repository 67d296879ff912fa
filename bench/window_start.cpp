// The windowed game's start beside a bare SDL window (bare_window/): from starting the program to its first
// presented frame, and the peak memory of the process, each start a fresh process on the display in DISPLAY
// (run the program under `xvfb-run -a`) with the dummy sound driver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/yardstick.hpp"

namespace {

constexpr const char* kPresented = "first frame presented";

struct Start {
    double seconds = -1;  // to the line that says the first frame was presented
    double peakMegabytes = 0;
};

// Runs `argv` with `env` added, reading its standard error until the first-frame line.
Start timeStart(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        std::_Exit(127);
    }
    close(pipeFds[1]);
    Start start;
    std::string seen;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, static_cast<size_t>(n));
        if (start.seconds < 0 && seen.find(kPresented) != std::string::npos)
            start.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    start.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024;
    return start;
}

void run(benchmark::State& state, const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display: run under xvfb-run -a");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        const Start start = timeStart(argv, env);
        if (start.seconds < 0) {
            state.SkipWithError("the program showed no frame");
            return;
        }
        state.SetIterationTime(start.seconds);
        peak = std::max(peak, start.peakMegabytes);
    }
    state.counters["peak MB"] = peak;
}

void BM_WindowedStart(benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "arrowdash-bench-start";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    run(state, {ARROWDASH_BINARY, "--quit-after", "0.01", "--data-dir", data.string()},
        {"SDL_AUDIODRIVER=dummy"});
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_WindowedStart)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BareWindowStart(benchmark::State& state) {
    run(state, {ARROWDASH_BARE_WINDOW}, {"SDL_AUDIODRIVER=dummy"});
}
BENCHMARK(BM_BareWindowStart)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

ARROWDASH_YARDSTICK_OF("BM_WindowedStart/iterations:10/manual_time",
                       "BM_BareWindowStart/iterations:10/manual_time", "wall");
ARROWDASH_YARDSTICK_OF("BM_WindowedStart/iterations:10/manual_time",
                       "BM_BareWindowStart/iterations:10/manual_time", "peak MB");

}  // namespace
