// The main of every program in bench/: Google Benchmark's console output, then the table of figures beside
// their yardsticks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/yardstick.hpp"

namespace engine::bench {

namespace {

// Both names must equal the run's full name, arguments included, or the pair finds no figures.
struct Pair {
    std::string ours, yardstick;
    std::string figure;  // "": CPU time; "wall": real time; else a counter
};

// The list is built on first use, so static initialisers in other source files can register pairs
// whatever order they run in.
std::vector<Pair>& pairs() {
    static std::vector<Pair> list;
    return list;
}

/// The console report, keeping each run's CPU time per iteration for the table.
class YardstickReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Leaves out aggregates such as mean and median, and failed runs. With repetitions,
            // each run overwrites the one before, so the table shows the last.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // The adjusted times are in the benchmark's own unit; dividing brings them to seconds,
            // so pairs with different units compare correctly. For 2.5 ms the multiplier is 1000,
            // giving 0.0025 s, which the table prints as 2500.0 us.
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            Figures& f = figures_[run.benchmark_name()];
            f.values[""] = run.GetAdjustedCPUTime() / unit;
            f.values["wall"] = run.GetAdjustedRealTime() / unit;
            for (const auto& [name, counter] : run.counters) f.values[name] = counter.value;
        }
    }

    void printTable() const {
        bool header = false;
        for (const Pair& pair : pairs()) {
            const double* a = value(pair.ours, pair.figure);
            const double* b = value(pair.yardstick, pair.figure);
            // A filter on the command line can leave one side of a pair without a run; such pairs
            // are skipped, as is a yardstick of zero, which cannot divide. The header waits for
            // the first pair that passes, so a run with none prints no table.
            if (!a || !b || *b <= 0) continue;
            if (!header) {
                std::printf("\n%-34s %12s   %-28s %12s %8s\n", "figure", "ours", "yardstick", "its time",
                            "ratio");
                header = true;
            }
            const bool time = pair.figure.empty() || pair.figure == "wall";
            const std::string unit = time ? "us" : pair.figure;
            const double scale = time ? 1e6 : 1;
            std::printf("%-34s %10.1f %s   %-28s %10.1f %s %7.2fx\n", pair.ours.c_str(), *a * scale,
                        unit.c_str(), pair.yardstick.c_str(), *b * scale, unit.c_str(), *a / *b);
        }
    }

  private:
    struct Figures {
        std::map<std::string, double> values;  // "" CPU seconds, "wall" real seconds, counters by name
    };
    // Null means no such run or figure, which keeps it apart from a measured zero. The pointer
    // leads into figures_ and needs no copy.
    const double* value(const std::string& run, const std::string& figure) const {
        const auto r = figures_.find(run);
        if (r == figures_.end()) return nullptr;
        const auto v = r->second.values.find(figure);
        return v == r->second.values.end() ? nullptr : &v->second;
    }
    std::map<std::string, Figures> figures_;
};

}  // namespace

bool compareWith(std::string ours, std::string yardstick) {
    return compareWith(std::move(ours), std::move(yardstick), "");
}

// The result carries no information: it gives the macro's static variable a value to be
// initialised with, which is what makes the call happen before main.
bool compareWith(std::string ours, std::string yardstick, std::string figure) {
    pairs().push_back({std::move(ours), std::move(yardstick), std::move(figure)});
    return true;
}

}  // namespace engine::bench

int main(int argc, char** argv) {
    // Initialize removes the flags it recognises from argv, so whatever is left for the next check
    // is a mistake.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    engine::bench::YardstickReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
