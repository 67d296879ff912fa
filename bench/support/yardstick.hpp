#pragma once

// Each figure beside its yardstick: a benchmark names the one it is measured against, and after the run the
// programs of bench/ print both times and their ratio in one table.
#include <string>

namespace engine::bench {

/// Prints `ours` beside `yardstick` (benchmark names as the run shows them, e.g. "BM_GameFrame/0") after the
/// run, when both ran. Call before main, from a static initialiser (see ARROWDASH_YARDSTICK).
bool compareWith(std::string ours, std::string yardstick);
/// The same, for figures that are not the benchmarks' CPU time: "wall" compares their real (or manual)
/// time, any other name compares that counter of the two runs (e.g. "peak MB").
bool compareWith(std::string ours, std::string yardstick, std::string figure);

}  // namespace engine::bench

#define ARROWDASH_YARDSTICK_CAT2(a, b) a##b
#define ARROWDASH_YARDSTICK_CAT(a, b) ARROWDASH_YARDSTICK_CAT2(a, b)
/// ARROWDASH_YARDSTICK("BM_Ours/1", "BM_Bare"): the table after the run shows BM_Ours/1 against BM_Bare.
#define ARROWDASH_YARDSTICK(ours, yardstick)                                                \
    [[maybe_unused]] static const bool ARROWDASH_YARDSTICK_CAT(yardstick_pair_, __LINE__) = \
        ::engine::bench::compareWith(ours, yardstick)
/// ARROWDASH_YARDSTICK_OF("BM_Ours", "BM_Bare", "wall"): by real time, or by the named counter.
#define ARROWDASH_YARDSTICK_OF(ours, yardstick, figure)                                     \
    [[maybe_unused]] static const bool ARROWDASH_YARDSTICK_CAT(yardstick_pair_, __LINE__) = \
        ::engine::bench::compareWith(ours, yardstick, figure)
