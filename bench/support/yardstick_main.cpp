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

std::vector<std::pair<std::string, std::string>>& pairs() {
    static std::vector<std::pair<std::string, std::string>> list;
    return list;
}

/// The console report, keeping each run's CPU time per iteration for the table.
class YardstickReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            seconds_[run.benchmark_name()] =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    void printTable() const {
        bool header = false;
        for (const auto& [ours, yardstick] : pairs()) {
            const auto a = seconds_.find(ours), b = seconds_.find(yardstick);
            if (a == seconds_.end() || b == seconds_.end() || b->second <= 0) continue;
            if (!header) {
                std::printf("\n%-34s %12s   %-28s %12s %8s\n", "figure", "ours", "yardstick", "its time",
                            "ratio");
                header = true;
            }
            std::printf("%-34s %10.1f us   %-28s %10.1f us %7.2fx\n", ours.c_str(), a->second * 1e6,
                        yardstick.c_str(), b->second * 1e6, a->second / b->second);
        }
    }

  private:
    std::map<std::string, double> seconds_;
};

}  // namespace

bool compareWith(std::string ours, std::string yardstick) {
    pairs().emplace_back(std::move(ours), std::move(yardstick));
    return true;
}

}  // namespace engine::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    engine::bench::YardstickReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
