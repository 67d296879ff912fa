// Every input a fuzz target once crashed on (tests/fixtures/fuzz/TARGET/), and every seed, replayed through
// the same harness: none may crash, hang or trip a sanitizer again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "fuzz/harnesses.hpp"

namespace engine::fuzz {
namespace {

namespace fs = std::filesystem;

// Collects the regular files lying directly in the target's fixture folder and seed folder;
// subfolders are not entered.
std::vector<fs::path> inputsOf(const std::string& target) {
    std::vector<fs::path> found;
    for (const fs::path& folder :
         {fs::path(ARROWDASH_TEST_FIXTURES) / "fuzz" / target, fs::path(ARROWDASH_FUZZ_SEEDS) / target}) {
        // With the error_code overload a folder that does not exist simply yields no entries. The
        // throwing form would fail each target that has only seeds or only fixtures.
        std::error_code missing;
        for (const auto& entry : fs::directory_iterator(folder, missing))
            if (entry.is_regular_file()) found.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting keeps the replay order the same from run to run.
    std::sort(found.begin(), found.end());
    return found;
}

class FuzzRegression : public ::testing::TestWithParam<const char*> {
  protected:
    // Runs even after a failed assertion, so the next test starts with the log echo on.
    ~FuzzRegression() override { log().setEcho(true); }
};

TEST_P(FuzzRegression, EveryKnownInputRunsThroughItsHarness) {
    const Harness run = harness(GetParam());
    ASSERT_NE(run, nullptr);
    const std::vector<fs::path> inputs = inputsOf(GetParam());
    // Without this check a wrong folder would pass, since the loop would replay nothing.
    ASSERT_FALSE(inputs.empty()) << "no seeds for " << GetParam();
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        std::ifstream in(input, std::ios::binary);
        // Stream-buffer iterators copy raw bytes without skipping whitespace; an empty file
        // becomes a zero-size input.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        run(bytes.data(), bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzRegression,
                         ::testing::Values("level_text", "template", "animation", "settings", "script",
                                           "replay", "board_request"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace engine::fuzz
