/*
 * Models how likely a player is to hit a timed tap, and writes difficulty curves as a CSV table
 * and a PNG plot. tapSuccess() gives the chance of a hit in closed form, while drawOffset() draws
 * single timings from the same distributions, so simulated plays and calculated odds rest on one
 * model. Both writers take finished rows and match models to values by index: each row needs one
 * `model` and one `measured` entry per model, in the order of the list passed in.
 */
#include "levels/difficulty.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace engine::levelgen {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

/// The log-normal's parameters (of the logarithm) for a given mean and standard deviation.
std::pair<double, double> logNormal(double mean, double sd) {
    // Inverts the log-normal's moment formulas; `mean` must be above zero. A mean of 0.25 and
    // deviation of 0.05 give s2 = ln 1.04, about 0.039, hence parameters of about -1.406 and
    // 0.198.
    const double s2 = std::log(1 + (sd * sd) / (mean * mean));
    return {std::log(mean) - s2 / 2, std::sqrt(s2)};
}

}  // namespace

PlayerModel PlayerModel::anticipating(double sigmaSeconds) {
    PlayerModel m;
    m.kind = Kind::Anticipating;
    m.sigma = sigmaSeconds;
    // Rounded rather than truncated, since a product such as seconds * 1000 can land just under
    // the whole number.
    m.name =
        "anticipating, sigma " + std::to_string(static_cast<int>(std::lround(sigmaSeconds * 1000))) + " ms";
    return m;
}

PlayerModel PlayerModel::reacting(double latencySeconds) {
    PlayerModel m;
    m.kind = Kind::Reacting;
    m.latency = latencySeconds;
    m.name = "reacting newcomer, " + std::to_string(static_cast<int>(std::lround(latencySeconds * 1000))) +
             " ms latency";
    return m;
}

double PlayerModel::tapSuccess(double frames) const {
    if (frames <= 0) return 0;
    if (kind == Kind::Anticipating) {
        // Aimed at the middle of `frames` / 60 seconds of counting taps.
        const double half = frames * kFrameSeconds / 2;
        // The chance that a normal error stays within `half` on either side. Six frames give half
        // = 0.05 s, which at sigma 0.025 is two deviations, about 95%.
        return std::erf(half / (sigma * std::sqrt(2.0)));
    }
    // Green is first shown on the span's first frame; a tap counts while it comes by its last.
    const double allowed = (frames - 1) * kFrameSeconds - latency;
    // No time is left once the latency is taken off, and the logarithm below needs a positive
    // value. With 21 frames and 50 ms latency, 0.283 s remains.
    if (allowed <= 0) return 0;
    const auto [mu, s] = logNormal(reactionMean, reactionSd);
    // The log-normal's cumulative probability: 0.5 when `allowed` equals the median reaction,
    // exp(mu). The erfc form keeps precision where the chance is tiny.
    return 0.5 * std::erfc(-(std::log(allowed) - mu) / (s * std::sqrt(2.0)));
}

// The result's meaning depends on `kind`: an anticipating player's offset is a signed error around
// the aimed moment, a reacting one's is a delay that includes the latency. The distribution
// objects are made anew per call, so `rng` carries all the state between draws.
double PlayerModel::drawOffset(std::mt19937& rng) const {
    if (kind == Kind::Anticipating) return std::normal_distribution<double>(0, sigma)(rng);
    const auto [mu, s] = logNormal(reactionMean, reactionSd);
    return latency + std::lognormal_distribution<double>(mu, s)(rng);
}

// The order matters: writeCurveCsv() names its first four columns by position, and the plot picks
// colours the same way.
std::vector<PlayerModel> curveModels() {
    return {PlayerModel::anticipating(0.025), PlayerModel::anticipating(0.040),
            PlayerModel::anticipating(0.060), PlayerModel::reacting(0.050)};
}

bool writeCurveCsv(const std::filesystem::path& file, const std::vector<PlayerModel>& models,
                   const std::vector<CurveRow>& rows) {
    std::ofstream out(file);
    out << "level,taps,narrowest_frames,median_frames,phase_spread_frames";
    static const char* const kColumns[] = {"p_sigma25", "p_sigma40", "p_sigma60", "p_newcomer50"};
    for (size_t m = 0; m < models.size(); ++m) out << ',' << (m < 4 ? kColumns[m] : models[m].name.c_str());
    // Adding 2 skips the "p_" prefix, turning p_sigma25 into played_sigma25.
    for (size_t m = 0; m < models.size(); ++m)
        out << ',' << "played_" << (m < 4 ? kColumns[m] + 2 : models[m].name.c_str());
    out << ",tries\n";
    char cell[32];
    for (const CurveRow& row : rows) {
        out << row.level << ',' << row.taps << ',' << row.narrowest << ',' << row.medianWindow << ','
            << row.phaseSpread;
        for (const double p : row.model) {
            std::snprintf(cell, sizeof cell, ",%.4f", p);
            out << cell;
        }
        for (const double p : row.measured) {
            // A negative value stands for no measurement. The cell is left empty but its comma is
            // kept, so later columns stay aligned; the plot skips such values as well.
            if (p < 0) {
                out << ',';
            } else {
                std::snprintf(cell, sizeof cell, ",%.3f", p);
                out << cell;
            }
        }
        out << ',' << row.tries << '\n';
    }
    return static_cast<bool>(out);
}

// ----- the plot -----

namespace {

constexpr int kWidth = 1400;
constexpr int kHeight = 820;
constexpr int kLeft = 90, kRight = 30, kTop = 60, kBottom = 140;

struct Colour {
    Uint8 r, g, b;
};
const Colour kSeries[] = {{46, 125, 50}, {25, 90, 200}, {230, 120, 20}, {200, 40, 60}};

class Plot {
  public:
    Plot(SDL_Surface* surface, TTF_Font* font) : s_(surface), font_(font) {}

    // Maps levels 1..144 onto the plot area: level 1 falls at pixel 90 and level 144 at 1370.
    int x(double level) const {
        return kLeft + static_cast<int>((level - 1) / 143.0 * (kWidth - kLeft - kRight));
    }
    // Flipped because pixel rows count downward: a chance of 1 lies at row 60 and 0 at row 680.
    int y(double p) const { return kTop + static_cast<int>((1 - p) * (kHeight - kTop - kBottom)); }

    void rect(int x0, int y0, int w, int h, Colour c) {
        SDL_Rect r{x0, y0, w, h};
        SDL_FillRect(s_, &r, SDL_MapRGB(s_->format, c.r, c.g, c.b));
    }
    void dot(double fx, double fy, int radius, Colour c) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (dx * dx + dy * dy <= radius * radius)
                    rect(static_cast<int>(fx) + dx, static_cast<int>(fy) + dy, 1, 1, c);
    }
    void line(int x0, int y0, int x1, int y1, int thick, Colour c) {
        // One more than the longer axis, so successive dots lie less than a pixel apart and leave
        // no gaps. It also keeps the divisor above zero when both ends coincide.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thick, c);
        }
    }
    void text(const std::string& words, int x0, int y0, Colour c, bool centred = false) {
        // Without a font the labels are dropped and the rest of the plot is still drawn.
        if (!font_) return;
        SDL_Surface* t = TTF_RenderUTF8_Blended(font_, words.c_str(), SDL_Color{c.r, c.g, c.b, 255});
        if (!t) return;
        SDL_Rect at{centred ? x0 - t->w / 2 : x0, y0, t->w, t->h};
        SDL_BlitSurface(t, nullptr, s_, &at);
        SDL_FreeSurface(t);
    }

  private:
    SDL_Surface* s_;
    TTF_Font* font_;
};

}  // namespace

bool writeCurvePlot(const std::filesystem::path& file, const std::filesystem::path& fontFile,
                    const std::vector<PlayerModel>& models, const std::vector<CurveRow>& rows) {
    // Starts the font library only if nothing has yet, and leaves it running for other users in
    // the process.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    TTF_Font* font = TTF_OpenFont(fontFile.c_str(), 18);
    Plot plot(surface, font);
    plot.rect(0, 0, kWidth, kHeight, {255, 255, 255});
    const Colour grid{225, 228, 235}, ink{40, 44, 52};
    for (int tenth = 0; tenth <= 10; ++tenth) {
        const double p = tenth / 10.0;
        // The lines at 0.2 and 0.5 are darker than the rest, as reference levels.
        plot.rect(kLeft, plot.y(p), kWidth - kLeft - kRight, 1,
                  tenth == 5 || tenth == 2 ? Colour{190, 195, 205} : grid);
        char label[8];
        std::snprintf(label, sizeof label, "%.1f", p);
        plot.text(label, kLeft - 44, plot.y(p) - 11, ink);
    }
    for (int level = 12; level <= 144; level += 12) {
        plot.rect(plot.x(level), kTop, 1, kHeight - kTop - kBottom, grid);
        plot.text(std::to_string(level), plot.x(level), kHeight - kBottom + 8, ink, true);
    }
    plot.text("1", plot.x(1), kHeight - kBottom + 8, ink, true);
    plot.rect(kLeft, kTop, 2, kHeight - kTop - kBottom, ink);
    plot.rect(kLeft, kHeight - kBottom, kWidth - kLeft - kRight, 2, ink);
    plot.text("level", kWidth / 2, kHeight - kBottom + 36, ink, true);
    plot.text(
        "chance of finishing in one try (lines: model from the measured tap windows; dots: noisy plays "
        "through the game)",
        kLeft, 18, ink);

    for (size_t m = 0; m < models.size(); ++m) {
        const Colour c = kSeries[m % std::size(kSeries)];
        // Joins neighbouring rows in the order given, so they should be sorted by level. A single
        // row draws no line, only its dot if measured.
        for (size_t i = 1; i < rows.size(); ++i) {
            plot.line(plot.x(rows[i - 1].level), plot.y(rows[i - 1].model[m]), plot.x(rows[i].level),
                      plot.y(rows[i].model[m]), 1, c);
        }
        for (const CurveRow& row : rows)
            if (row.measured[m] >= 0) plot.dot(plot.x(row.level), plot.y(row.measured[m]), 4, c);
        // The key, in two columns under the axis.
        const int keyX = kLeft + static_cast<int>(m % 2) * 560;
        // Four models fill two key rows, at 750 and 778, inside the strip below the axis; a third
        // row would need a larger kBottom.
        const int keyY = kHeight - kBottom + 70 + static_cast<int>(m / 2) * 28;
        plot.rect(keyX, keyY + 10, 34, 5, c);
        plot.dot(keyX + 17, keyY + 12, 4, c);
        plot.text(models[m].name, keyX + 44, keyY, ink);
    }
    // The outcome is stored first so that the font and surface are released whether or not saving
    // worked.
    const bool saved = IMG_SavePNG(surface, file.c_str()) == 0;
    if (font) TTF_CloseFont(font);
    SDL_FreeSurface(surface);
    return saved;
}

}  // namespace engine::levelgen
