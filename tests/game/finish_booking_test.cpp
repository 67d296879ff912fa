// The finish booking of the saved progress, written to a store on disk and read back after a reopen.

#include <climits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/settings_store.hpp"
#include "game/rules/progress.hpp"
#include "support/headless.hpp"

namespace engine::test {
namespace {

// Books one finish per case into a store on disk, then opens the folder with a second store and
// compares what was saved. Each row gives the state before, the diamonds taken and held, and the
// state expected after. The total may grow only by the gain over the level's best count, and a
// completion mark once "True" stays so.
struct Booking {
    const char* name;
    std::optional<int> bestBefore;  // the level's recorded count, if it was finished before
    const char* markBefore;         // "ItemsLevel" before, or nullptr
    int totalBefore;
    int taken;
    int held;
    const char* markAfter;
    int bestAfter;
    int totalAfter;
};

// Lets GoogleTest show the case's name in a failure.
void PrintTo(const Booking& b, std::ostream* out) {
    *out << b.name;
}

class FinishBookingTest : public ::testing::TestWithParam<Booking> {
  protected:
    FinishBookingTest() { log().setEcho(false); }
    ~FinishBookingTest() override { log().setEcho(true); }
    TempDir dir;
};

TEST_P(FinishBookingTest, BooksTheMarkTheBestCountAndTheTotalDurably) {
    const Booking& b = GetParam();
    constexpr int kLevel = 12;
    {
        SettingsStore store(dir.path());
        store.setInt(progress::kDiamondTotal, b.totalBefore);
        // An empty optional or a null mark writes no key, which is how a level never finished
        // before looks.
        if (b.bestBefore) store.setInt(progress::itemsCountLevel(kLevel), *b.bestBefore);
        if (b.markBefore) store.setString(progress::itemsLevel(kLevel), b.markBefore);
        // Puts the starting state on disk first, so the booking works on progress that is already
        // saved.
        store.flush();
        progress::bookFinish(store, kLevel, b.taken, b.held);
        store.flush();
    }
    // The first store has gone out of scope by now, so these values can come only from the files.
    SettingsStore reopened(dir.path());
    EXPECT_EQ(reopened.getString(progress::itemsLevel(kLevel)), b.markAfter);
    EXPECT_EQ(reopened.getInt(progress::itemsCountLevel(kLevel)), b.bestAfter);
    EXPECT_EQ(reopened.getInt(progress::kDiamondTotal), b.totalAfter);
    // Only the finished level's keys are written.
    EXPECT_FALSE(reopened.hasKey(progress::itemsLevel(kLevel + 1)));
    EXPECT_FALSE(reopened.hasKey(progress::itemsCountLevel(kLevel - 1)));
}

// Worked example: a best of 7 and a new run of 12 add 5, so the total goes from 37 to 42; a run of
// 3 after that adds nothing. In the last case the gain of 15 would pass INT_MAX, so the total
// stops there instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Finishes, FinishBookingTest,
    ::testing::Values(Booking{"FirstWithEveryDiamond", std::nullopt, nullptr, 30, 20, 20, "True", 20, 50},
                      Booking{"FirstWithSome", std::nullopt, nullptr, 30, 7, 20, "False", 7, 37},
                      Booking{"BetterLaterAddsOnlyTheGain", 7, "False", 37, 12, 20, "False", 12, 42},
                      Booking{"WorseLaterChangesNothing", 12, "False", 42, 3, 20, "False", 12, 42},
                      Booking{"CompleteLaterMarksIt", 12, "False", 42, 20, 20, "True", 20, 50},
                      Booking{"CompleteStaysCompleteAfterAPartialRun", 20, "True", 50, 4, 20, "True", 20, 50},
                      Booking{"TheTotalSaturates", 5, "False", INT_MAX - 2, 20, 20, "True", 20, INT_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::test
