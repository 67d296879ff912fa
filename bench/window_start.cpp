// The windowed game's start beside a bare SDL window (bare_window/): from starting the program to its first
// presented frame, and the peak memory of the process, each start a fresh process on the display in DISPLAY
// (run the program under `xvfb-run -a`) with the dummy sound driver. The two programs start in turn, pair
// after pair, so a busy machine weighs on both alike (with a third, the bare window drawing one sprite). The
// game runs on for a few seconds of its first scene so its peak takes in what it does after the first frame
// (the sounds it decodes one a frame).
#include <benchmark/benchmark.h>

#include <algorithm>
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
    double seconds = -1;    // to the line that says the first frame was presented
    double cpuSeconds = 0;  // of the program's main thread by then: what a busy machine does not change
    double peakMegabytes = 0;
};

// The time the main thread of `pid` has run so far (Linux's scheduler statistics), 0 when it cannot be read.
double mainThreadCpuSeconds(pid_t pid) {
    const std::string file = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
    unsigned long long nanoseconds = 0;
    FILE* in = std::fopen(file.c_str(), "r");
    if (!in) return 0;
    const bool read = std::fscanf(in, "%llu", &nanoseconds) == 1;
    std::fclose(in);
    return read ? static_cast<double>(nanoseconds) / 1e9 : 0;
}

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
        if (start.seconds < 0 && seen.find(kPresented) != std::string::npos) {
            start.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            start.cpuSeconds = mainThreadCpuSeconds(pid);
        }
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    start.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024;
    return start;
}

constexpr int kStarts = 10;
constexpr const char* kGameSeconds = "2.5";

struct Pair {
    Start game;
    Start bare;
    Start bareSprite;  // the bare window drawing one sprite: the floor of a frame that draws
};

// One start of each first, not counted: it fills the disk caches and makes the game's data folder, which a
// player's every start after the first finds.
std::vector<Pair> startPairs() {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "arrowdash-bench-start";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    // ARROWDASH_BENCH_GAME measures another build of the game beside the same yardstick (the one before a
    // change, say).
    const char* other = std::getenv("ARROWDASH_BENCH_GAME");
    const std::vector<std::string> game = {other ? other : ARROWDASH_BINARY, "--quit-after", kGameSeconds,
                                           "--data-dir", data.string()};
    const std::vector<std::string> bare = {ARROWDASH_BARE_WINDOW};
    const std::vector<std::string> bareSprite = {ARROWDASH_BARE_SPRITE, ARROWDASH_SPRITE};
    const std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
    std::vector<Pair> pairs;
    for (int i = 0; i <= kStarts; ++i) {
        Pair pair{timeStart(game, env), timeStart(bare, env), timeStart(bareSprite, env)};
        if (i > 0) pairs.push_back(pair);
    }
    std::filesystem::remove_all(data);
    return pairs;
}

const std::vector<Pair>& pairs() {
    static const std::vector<Pair> made = startPairs();
    return made;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

void report(benchmark::State& state, Start Pair::*which) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs a display: run under xvfb-run -a");
        return;
    }
    std::vector<double> seconds, cpu;
    double peak = 0;
    for (const Pair& pair : pairs()) {
        const Start& start = pair.*which;
        if (start.seconds < 0) {
            state.SkipWithError("the program showed no frame");
            return;
        }
        seconds.push_back(start.seconds);
        cpu.push_back(start.cpuSeconds);
        peak = std::max(peak, start.peakMegabytes);
    }
    size_t next = 0;
    for (auto _ : state) state.SetIterationTime(seconds[next++ % seconds.size()]);
    state.counters["median ms"] = 1000 * median(seconds);
    state.counters["CPU ms"] = 1000 * median(cpu);
    state.counters["peak MB"] = peak;
}

void BM_WindowedStart(benchmark::State& state) {
    report(state, &Pair::game);
}
BENCHMARK(BM_WindowedStart)->UseManualTime()->Iterations(kStarts)->Unit(benchmark::kMillisecond);

void BM_BareWindowStart(benchmark::State& state) {
    report(state, &Pair::bare);
}
BENCHMARK(BM_BareWindowStart)->UseManualTime()->Iterations(kStarts)->Unit(benchmark::kMillisecond);

void BM_BareSpriteStart(benchmark::State& state) {
    report(state, &Pair::bareSprite);
}
BENCHMARK(BM_BareSpriteStart)->UseManualTime()->Iterations(kStarts)->Unit(benchmark::kMillisecond);

ARROWDASH_YARDSTICK_OF("BM_WindowedStart/iterations:10/manual_time",
                       "BM_BareWindowStart/iterations:10/manual_time", "wall");
ARROWDASH_YARDSTICK_OF("BM_WindowedStart/iterations:10/manual_time",
                       "BM_BareWindowStart/iterations:10/manual_time", "median ms");
ARROWDASH_YARDSTICK_OF("BM_WindowedStart/iterations:10/manual_time",
                       "BM_BareWindowStart/iterations:10/manual_time", "CPU ms");
ARROWDASH_YARDSTICK_OF("BM_WindowedStart/iterations:10/manual_time",
                       "BM_BareWindowStart/iterations:10/manual_time", "peak MB");

ARROWDASH_YARDSTICK_OF("BM_WindowedStart/iterations:10/manual_time",
                       "BM_BareSpriteStart/iterations:10/manual_time", "median ms");
ARROWDASH_YARDSTICK_OF("BM_WindowedStart/iterations:10/manual_time",
                       "BM_BareSpriteStart/iterations:10/manual_time", "CPU ms");
ARROWDASH_YARDSTICK_OF("BM_WindowedStart/iterations:10/manual_time",
                       "BM_BareSpriteStart/iterations:10/manual_time", "peak MB");

}  // namespace
