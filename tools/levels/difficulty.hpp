#pragma once

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace engine::levelgen {

/// A model of a person playing: how their taps fall against a tile's green span.
struct PlayerModel {
    enum class Kind {
        /// Knows the level's rhythm and aims at the middle of each span, off by a normal timing error.
        Anticipating,
        /// Waits for green, then taps after a log-normal reaction time plus the screen's and input's latency.
        Reacting,
    };
    Kind kind = Kind::Anticipating;
    /// Anticipating: the standard deviation of the timing error, seconds.
    double sigma = 0.04;
    /// Reacting: mean and standard deviation of the reaction time and the fixed latency, seconds.
    double reactionMean = 0.25;
    double reactionSd = 0.05;
    double latency = 0.05;
    std::string name;

    static PlayerModel anticipating(double sigmaSeconds);
    static PlayerModel reacting(double latencySeconds);

    /// The chance that one tap lands on a span `frames` long (frames at 60 per second): a tap at time t
    /// counts on the first frame at or after t, so the span holds the taps of `frames` / 60 seconds.
    double tapSuccess(double frames) const;
    /// Seconds from the first green frame to this player's tap, drawn at random (Reacting), or from the
    /// middle of the span (Anticipating).
    double drawOffset(std::mt19937& rng) const;
};

/// The models the difficulty curve is drawn for: anticipating at 25, 40 and 60 ms, and the reacting
/// newcomer with 50 ms of latency.
std::vector<PlayerModel> curveModels();

/// The chance of finishing a level in one try: the product over its tiles of the tap's chance, each tile's
/// averaged over the physics phases in which it was measured (`framesByPhase`, 0 where not measured).
template <size_t Phases>
double levelSuccess(const PlayerModel& model, const std::vector<std::array<int, Phases>>& framesByPhase) {
    double p = 1;
    for (const auto& tile : framesByPhase) {
        double sum = 0;
        int phases = 0;
        for (const int frames : tile) {
            if (frames <= 0) continue;
            sum += model.tapSuccess(frames);
            ++phases;
        }
        if (phases > 0) p *= sum / phases;
    }
    return p;
}

/// One level's row of the curve: its tiles and window sizes, the model's one-try chances by player, and,
/// where measured, the share of noisy plays through the engine that finished (-1 where not).
struct CurveRow {
    int level = 0;
    int taps = 0;
    int narrowest = 0;  // frames
    double medianWindow = 0;
    int phaseSpread = 0;
    std::vector<double> model;     // by curveModels()
    std::vector<double> measured;  // by curveModels(), -1 where not played
    int tries = 0;
};

bool writeCurveCsv(const std::filesystem::path& file, const std::vector<PlayerModel>& models,
                   const std::vector<CurveRow>& rows);
/// Draws the curves (one per model, measured plays as dots) into a PNG with `fontFile` for the labels.
bool writeCurvePlot(const std::filesystem::path& file, const std::filesystem::path& fontFile,
                    const std::vector<PlayerModel>& models, const std::vector<CurveRow>& rows);

}  // namespace engine::levelgen
