// The felt difficulty model against the game: a level's one-try chance computed from its tap windows
// measured in every physics phase agrees with noisy plays of a model person through the real game (taps
// drawn early and late around the middle of each span, or a reaction after green), and the committed
// campaign meets the curve it is laid out for.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "autoplay/green_truth.hpp"
#include "engine/log.hpp"
#include "levels/difficulty.hpp"
#include "support/engines.hpp"

namespace engine {
namespace {

using levelgen::PlayerModel;

class Difficulty : public ::testing::Test {
  protected:
    Difficulty() { log().setEcho(false); }
    ~Difficulty() override { log().setEcho(true); }

    static std::vector<std::array<int, kPhysicsPhases>> frames(int level) {
        std::vector<std::array<int, kPhysicsPhases>> out;
        for (const TileWindow& w : measureWindows(test::gameEngines(), level)) out.push_back(w.frames);
        return out;
    }
};

TEST_F(Difficulty, TheModelAgreesWithNoisyPlaysThroughTheGame) {
    struct Case {
        int level;
        PlayerModel model;
    };
    constexpr int kTries = 60;
    for (const Case& c : {Case{8, PlayerModel::reacting(0.05)}, Case{90, PlayerModel::anticipating(0.06)},
                          Case{144, PlayerModel::anticipating(0.04)}}) {
        const double predicted = levelgen::levelSuccess(c.model, frames(c.level));
        std::mt19937 rng(static_cast<uint32_t>(c.level));
        int finished = 0;
        for (int i = 0; i < kTries; ++i) {
            const bool anticipating = c.model.kind == PlayerModel::Kind::Anticipating;
            auto engine = test::gameEngines()();
            finished += playPlanned(*engine, c.level, i % kPhysicsPhases,
                                    anticipating ? TapTiming::Anticipated : TapTiming::Planned,
                                    [&](const TileSight& tile) {
                                        const double offset = c.model.drawOffset(rng);
                                        return anticipating ? tile.toMiddle + offset : offset;
                                    })
                            ? 1
                            : 0;
        }
        const double played = static_cast<double>(finished) / kTries;
        // Three standard deviations of a share of kTries.
        const double spread = 3 * std::sqrt(std::max(predicted * (1 - predicted), 0.05) / kTries);
        EXPECT_NEAR(played, predicted, spread) << "level " << c.level << ", " << c.model.name;
        EXPECT_GT(predicted, 0.05) << "level " << c.level << ": a case that says little";
        EXPECT_LT(predicted, 0.95) << "level " << c.level << ": a case that says little";
    }
}

// Every tap matters to a player who waits for green: a reaction of 0.25 s and 50 ms of latency fit a span
// of 20 frames (0.33 s) about two times in three, 28 frames nearly always; to one who anticipates, the
// spread of the timing counts.
TEST_F(Difficulty, ATapsChanceGrowsWithItsSpanAndShrinksWithTheTimingError) {
    const PlayerModel newcomer = PlayerModel::reacting(0.05);
    EXPECT_NEAR(newcomer.tapSuccess(20), 0.67, 0.03);
    EXPECT_GT(newcomer.tapSuccess(28), 0.98);
    EXPECT_EQ(newcomer.tapSuccess(3), 0);
    double last = 1;
    for (const double sigma : {0.025, 0.04, 0.06}) {
        const double p = PlayerModel::anticipating(sigma).tapSuccess(12);
        EXPECT_LT(p, last) << sigma;
        last = p;
    }
    // Half a span each side is one standard deviation when the span is 2 sigma long: erf(1 / sqrt 2).
    EXPECT_NEAR(PlayerModel::anticipating(0.05).tapSuccess(6), 0.6827, 0.001);
}

class DifficultyCurve : public Difficulty, public ::testing::WithParamInterface<int> {};

// In parallel shards of 18 levels, each starting from the level before it.
TEST_P(DifficultyCurve, TheCampaignIsACurvePeopleCanClimb) {
    constexpr int kShard = 18;
    const PlayerModel newcomer = PlayerModel::reacting(0.05);
    const PlayerModel practised = PlayerModel::anticipating(0.04);
    const int first = GetParam();
    double previous = first > 1 ? levelgen::levelSuccess(practised, frames(first - 1)) : 1;
    for (int level = first; level < first + kShard && level <= 144; ++level) {
        const auto windows = frames(level);
        const double p = levelgen::levelSuccess(practised, windows);
        if (level <= 5) {
            EXPECT_GE(levelgen::levelSuccess(newcomer, windows), 0.5) << "level " << level;
        }
        EXPECT_GE(p - previous, -0.15) << "level " << level;
        EXPECT_LE(p - previous, 0.10) << "level " << level;
        if (level == 144) {
            EXPECT_GE(p, 0.2);
        }
        previous = p;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, DifficultyCurve, ::testing::Range(1, 145, 18));

}  // namespace
}  // namespace engine
