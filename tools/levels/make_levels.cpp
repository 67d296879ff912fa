// Writes the campaign: the level texts "Levels/Level1/Level<N>" and the templates "Prefabs/Level<N>" for
// N = 1..144, plus "Prefabs/Level145" (the end of the game), laid end to end in world space. Each level is
// checked by playing it in the real game with the autoplay player, and again tapping every tile on its
// first and on its last green frame; a level that is not finished with every diamond, or whose green cue
// would lie, is laid out again with the next seed. Deterministic for a given seed.
//
//     make_levels ASSETS_DIR [--seed N] [--no-check]

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/campaign_check.hpp"
#include "autoplay/green_truth.hpp"
#include "autoplay/worker_pool.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/player_controller.hpp"
#include "game/rules/names.hpp"
#include "levels/difficulty.hpp"
#include "levels/level_layout.hpp"
#include "scenes/scenes.hpp"

namespace fs = std::filesystem;
using engine::levelgen::CastGeometry;
using engine::levelgen::Cell;
using engine::levelgen::LevelPlan;

namespace {

constexpr int kLevels = engine::names::kLevelCount;
constexpr int kAttempts = 12;
// Colour tiles by the scheme they apply: the tables of speed by level belong to schemes 0 to 6.
const char* const kSchemeTags[] = {"Green", "Orange", "CamSam", "PinkBlur", "Violet", "BlueBlur", "Blue"};
// The first levels bring the tiles and camera modes in one at a time.
const char* const kOpening[] = {"", "", "Green", "Orange", "PinkBlur", "Violet", "Green", "BlueBlur", "Blue"};
// What a character carries into a level before its first turn, at most (a fresh one runs at 2.9; after a
// finish the slow-down has brought it near 2.6).
constexpr float kEntrySpeed = 3.0f;

struct Band {
    bool applies = false;
    float speed = 0;
    float animSpeed = 0;
};

std::optional<nlohmann::json> readJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

/// Writes a template with one object a line: objects with children open up, everything else stays on its
/// line, so a change to a level reads as a change to its pieces.
void writeObject(std::ostream& out, const nlohmann::json& node, int depth) {
    const auto children = node.find("children");
    if (children == node.end() || children->empty()) {
        out << node.dump();
        return;
    }
    nlohmann::json rest = node;
    rest.erase("children");
    std::string head = rest.dump();
    head.pop_back();  // the closing brace
    out << head << (rest.empty() ? "" : ",") << "\"children\": [\n";
    for (size_t i = 0; i < children->size(); ++i) {
        out << std::string(static_cast<size_t>(depth + 1), ' ');
        writeObject(out, (*children)[i], depth + 1);
        out << (i + 1 < children->size() ? ",\n" : "\n");
    }
    out << std::string(static_cast<size_t>(depth), ' ') << "]}";
}

bool writeJson(const fs::path& file, const nlohmann::json& json) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file);
    if (json.contains("children")) {
        writeObject(out, json, 0);
        out << '\n';
    } else {
        out << json.dump(1) << '\n';
    }
    return static_cast<bool>(out);
}

engine::Engine::Options quietOptions(const fs::path& assets) {
    engine::Engine::Options options;
    options.assetsDir = assets;
    return options;
}

/// Reads the speed every colour scheme gives at every level index from the game itself: the character's
/// speed and animation speed after the scheme, from 2.9 and 1.
class SpeedProbe {
  public:
    explicit SpeedProbe(const fs::path& assets) : engine_(quietOptions(assets)) {
        engine::installDesktopServices(engine_);
        engine::registerGame(engine_);
        engine_.loadSceneNow("LevelGame");
        engine_.frame(1.0f / 60);
        const engine::Template* character = engine_.resources().loadTemplate("Prefabs/Character/0");
        if (character) engine_.instantiate(character, {0, -1000, 0});
        engine_.frame(1.0f / 60);
    }

    bool ready() const { return engine::PlayerController::_instance && engine::ChangeColorCamera::_instance; }

    Band band(int levelIndex, int scheme) {
        engine::PlayerController& player = *engine::PlayerController::_instance.get();
        engine::ChangeColorCamera& colours = *engine::ChangeColorCamera::_instance.get();
        engine_.settings().setInt(engine::progress::kValuePlayLevel, levelIndex);
        player.SpeedUp = 2.9f;
        if (player.Anim) player.Anim->setSpeed(1);
        colours.SnailColor = false;
        colours.SwitchColor(scheme);
        const float animSpeed = player.Anim ? player.Anim->speed() : 1;
        return {player.SpeedUp != 2.9f || animSpeed != 1, player.SpeedUp, animSpeed};
    }

  private:
    engine::Engine engine_;
};

struct Campaign {
    fs::path assets;
    uint32_t seed = 1;
    bool check = true;
    int jobs = 8;
    /// --report: the difficulty curve of the levels in place, with this many noisy plays per level and model.
    bool report = false;
    int tries = 0;
    fs::path docs = "docs";
    /// --verify A-B: the full check of the levels in place, nothing written.
    int verifyFirst = 0;
    int verifyLast = 0;
    float jumpSeconds = 0.75f;
    CastGeometry cast;
    std::vector<std::array<Band, 7>> bands;  // by level index, by scheme
};

LevelPlan planFor(const Campaign& campaign, int number, std::mt19937& rng, std::string& previousTag) {
    LevelPlan plan;
    plan.number = number;
    const int index = number - 1;
    plan.difficulty = static_cast<float>(index) / (kLevels - 1);
    plan.minWindowFrames = engine::levelgen::fairWindowFrames(number);
    plan.jumpSeconds = campaign.jumpSeconds;
    plan.entrySpeed = kEntrySpeed;

    std::string tag;
    if (index < static_cast<int>(std::size(kOpening))) {
        tag = kOpening[index];
    } else if (index % 12 == 5) {
        tag = "Violet";  // a breather: slow, with the view easing out
    } else {
        std::vector<int> candidates;
        for (int scheme : {0, 1, 2, 3, 5, 6}) {
            if (campaign.bands[index][scheme].applies && kSchemeTags[scheme] != previousTag)
                candidates.push_back(scheme);
        }
        if (!candidates.empty()) {
            tag =
                kSchemeTags[candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(rng)]];
        }
    }
    plan.colourTag = tag;
    plan.cameraMode = tag.empty() ? engine::names::kCameraStill : engine::names::colorTile(tag)->mode;
    plan.speed = kEntrySpeed;
    plan.speedKnown = false;
    for (int scheme = 0; scheme < 7; ++scheme) {
        if (tag != kSchemeTags[scheme]) continue;
        const Band& band = campaign.bands[index][scheme];
        if (scheme == 4) {
            plan.speed = 2.6f;  // the purple mode: speed known, animation speed carried in
        } else if (band.applies) {
            plan.speed = band.speed;
            plan.animSpeed = band.animSpeed;
            plan.speedKnown = true;
        }
    }
    plan.slowDown =
        index >= 12 && tag != "Violet" && std::uniform_real_distribution<float>(0, 1)(rng) < 0.18f;
    previousTag = tag;
    return plan;
}

fs::path textPath(const fs::path& assets, int number) {
    return assets / "resources" / "Levels" / "Level1" / ("Level" + std::to_string(number) + ".json");
}
fs::path templatePath(const fs::path& assets, int number) {
    return assets / "resources" / "Prefabs" / ("Level" + std::to_string(number) + ".json");
}

nlohmann::json levelText(int number, float x, float y) {
    nlohmann::json spawns = nlohmann::json::array();
    spawns.push_back(
        {{"PrefabType", "Level" + std::to_string(number)}, {"PosX", x}, {"PosY", y}, {"PosZ", 0}});
    return {{"Name", "Level" + std::to_string(number)}, {"ObjectsToSpawn", spawns}};
}

/// Plays `number` from the map in a fresh engine; true when it was finished with every diamond.
bool playable(const fs::path& assets, int number, std::string& report) {
    engine::Engine engine(quietOptions(assets));
    engine::installDesktopServices(engine);
    engine::registerGame(engine);
    std::ostringstream out;
    const bool finished = engine::checkCampaign(engine, number, number, out);
    report = out.str().substr(0, out.str().find('\n'));
    const auto slash = report.find('/');
    const auto space = report.rfind(' ', slash);
    const bool allDiamonds = slash != std::string::npos && space != std::string::npos &&
                             report.substr(space + 1, slash - space - 1) ==
                                 report.substr(slash + 1, report.find(',', slash) - slash - 1);
    return finished && allDiamonds;
}

engine::EngineMaker engines(const fs::path& assets) {
    return [assets] {
        auto engine = std::make_unique<engine::Engine>(quietOptions(assets));
        engine::installDesktopServices(*engine);
        engine::registerGame(*engine);
        return engine;
    };
}

/// Taps every tile of `number` at both edges of its green span in every physics phase and leaves each tap
/// out once, each run in a fresh engine: the cue must tell the truth, every span be at least
/// `minWindowFrames` long, and every tap be needed.
engine::GreenTruth greenTruth(const fs::path& assets, int number, float minWindowFrames, int jobs) {
    return engine::checkGreenTruth(engines(assets), number, minWindowFrames, jobs);
}

/// The full check of levels `first` to `last` as they are: one line per level; true when all pass.
bool verify(const Campaign& campaign, int first, int last) {
    int passed = 0, shortcuts = 0, tiles = 0, spread = 0;
    for (int number = first; number <= last; ++number) {
        const engine::GreenTruth truth =
            greenTruth(campaign.assets, number, engine::levelgen::fairWindowFrames(number), campaign.jobs);
        std::printf("level %3d  %s\n", number, truth.summary().c_str());
        for (size_t i = 1; i < truth.faults.size(); ++i)
            std::printf("           %s\n", truth.faults[i].c_str());
        std::fflush(stdout);
        passed += truth.truthful ? 1 : 0;
        shortcuts += truth.shortcuts;
        tiles += truth.leftOut;
        spread = std::max(spread, truth.phaseSpread);
    }
    std::printf(
        "%d of %d levels pass; %d of %d left-out taps did not lose the run; windows vary by up to %d "
        "frames between phases\n",
        passed, last - first + 1, shortcuts, tiles, spread);
    return passed == last - first + 1;
}

/// The felt difficulty curve of the levels in place: each level's windows measured in every physics phase,
/// the one-try chance of each model player, and `campaign.tries` noisy plays per level and model through
/// the game; written to docs/difficulty.csv and docs/difficulty.png.
bool report(const Campaign& campaign) {
    using engine::levelgen::CurveRow;
    const std::vector<engine::levelgen::PlayerModel> models = engine::levelgen::curveModels();
    const engine::EngineMaker makeEngine = engines(campaign.assets);
    std::vector<CurveRow> rows;
    for (int number = 1; number <= kLevels; ++number) {
        const std::vector<engine::TileWindow> windows =
            engine::measureWindows(makeEngine, number, campaign.jobs);
        CurveRow row;
        row.level = number;
        row.taps = static_cast<int>(windows.size());
        std::vector<std::array<int, engine::kPhysicsPhases>> frames;
        std::vector<int> all;
        for (const engine::TileWindow& w : windows) {
            frames.push_back(w.frames);
            all.push_back(w.shortest());
            row.phaseSpread = std::max(row.phaseSpread, w.longest() - w.shortest());
        }
        std::sort(all.begin(), all.end());
        row.narrowest = all.empty() ? 0 : all.front();
        row.medianWindow = all.empty() ? 0 : all[all.size() / 2];
        for (const auto& model : models) row.model.push_back(engine::levelgen::levelSuccess(model, frames));
        row.measured.assign(models.size(), -1);
        if (campaign.tries > 0) {
            const int tasks = static_cast<int>(models.size()) * campaign.tries;
            std::vector<int> wins(models.size(), 0);
            engine::runInWorkers(
                tasks, campaign.jobs,
                [&](int task) {
                    const auto& model = models[static_cast<size_t>(task / campaign.tries)];
                    std::mt19937 rng(static_cast<uint32_t>(number * 1000003 + task));
                    const int phase = std::uniform_int_distribution<int>(0, engine::kPhysicsPhases - 1)(rng);
                    auto engine = makeEngine();
                    const bool anticipating = model.kind == engine::levelgen::PlayerModel::Kind::Anticipating;
                    const bool won = engine::playPlanned(
                        *engine, number, phase,
                        anticipating ? engine::TapTiming::Anticipated : engine::TapTiming::Planned,
                        [&](const engine::TileSight& tile) {
                            const double offset = model.drawOffset(rng);
                            return anticipating ? tile.toMiddle + offset : offset;
                        });
                    return std::string(won ? "1" : "0");
                },
                [&](int task, const engine::WorkerResult& result) {
                    if (result.text && *result.text == "1")
                        ++wins[static_cast<size_t>(task / campaign.tries)];
                });
            for (size_t m = 0; m < models.size(); ++m)
                row.measured[m] = static_cast<double>(wins[m]) / campaign.tries;
            row.tries = campaign.tries;
        }
        std::printf("level %3d  taps %3d  windows %2d..%4.1f  spread %d ", number, row.taps, row.narrowest,
                    row.medianWindow, row.phaseSpread);
        for (size_t m = 0; m < models.size(); ++m) {
            if (row.measured[m] >= 0) {
                std::printf(" %.3f(%.2f)", row.model[m], row.measured[m]);
            } else {
                std::printf(" %.3f", row.model[m]);
            }
        }
        std::printf("\n");
        std::fflush(stdout);
        rows.push_back(std::move(row));
    }
    fs::create_directories(campaign.docs);
    const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string fontFile = font.string();
    if (auto settings = readJson(campaign.assets / "settings.json"))
        fontFile = settings->value("font", fontFile);
    const bool written =
        engine::levelgen::writeCurveCsv(campaign.docs / "difficulty.csv", models, rows) &&
        engine::levelgen::writeCurvePlot(campaign.docs / "difficulty.png", fontFile, models, rows);
    if (!written) std::cerr << "make_levels: cannot write the curve under " << campaign.docs << '\n';
    return written;
}

// ----- the felt curve the campaign is laid out for -----

constexpr int kTunes = 6;
// The longest a level may be planned to last, seconds.
constexpr float kLongestLevel = 56;
// How far the practised player's measured chance may fall below the aim, or rise above it.
constexpr double kBelowAim = 0.03;
constexpr double kAboveAim = 0.05;
// The most the aim may fall or rise from one level's measured chance to the next's.
constexpr double kStepDown = 0.10;
constexpr double kStepUp = 0.05;
// A level at its narrowest fair windows that rises more than this over the one before gets more taps.
constexpr double kRise = 0.08;
const engine::levelgen::PlayerModel kPractised = engine::levelgen::PlayerModel::anticipating(0.040);
const engine::levelgen::PlayerModel kNewcomer = engine::levelgen::PlayerModel::reacting(0.050);

/// The one-try chances a level is laid out for: the practised player's (40 ms) falls slowly and steadily
/// from all but certain to 0.3 at the last level, a little higher on the slow breather levels; the first
/// five levels are for a newcomer who waits for green, too.
struct Aim {
    double practised = 1;
    double newcomer = 0;
};

Aim aimFor(int number, bool breather) {
    const double t = static_cast<double>(number - 1) / (kLevels - 1);
    Aim aim;
    aim.practised = std::min(0.99, 1 - 0.70 * std::pow(t, 1.3) + (breather && number > 6 ? 0.05 : 0));
    aim.newcomer = number <= 5 ? 0.5 : 0;
    return aim;
}

/// The chance of one try from the layout's designed windows, each `bias` frames shorter.
double predicted(const engine::levelgen::Layout& layout, const engine::levelgen::PlayerModel& model,
                 double bias) {
    double p = 1;
    for (const auto& tap : layout.taps) p *= model.tapSuccess(tap.windowFrames() - bias);
    return p;
}

/// The bias that makes the prediction of `layout` for `model` come out at `measured`.
double biasFor(const engine::levelgen::Layout& layout, const engine::levelgen::PlayerModel& model,
               double measured) {
    double lo = -6, hi = 8;  // the prediction falls as the bias grows
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (predicted(layout, model, mid) > measured ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

/// The narrowest turn window (in quarter frames, from the level's fair window up) whose layout is
/// predicted to meet `aim`; the same `rng` state lays out each try, so only the windows differ.
std::optional<engine::levelgen::Layout> layoutForAim(LevelPlan& plan, const CastGeometry& cast,
                                                     const std::mt19937& rng, const Aim& aim, double bias,
                                                     double newcomerBias) {
    for (float window = plan.minWindowFrames; window <= 40; window += 0.25f) {
        plan.windowFrames = window;
        std::mt19937 copy = rng;
        engine::levelgen::Layout layout = engine::levelgen::buildLayout(plan, cast, copy);
        const bool practised = predicted(layout, kPractised, bias) >= aim.practised;
        const bool newcomer =
            aim.newcomer <= 0 || predicted(layout, kNewcomer, newcomerBias) >= aim.newcomer + 0.05;
        if (practised && newcomer) return layout;
    }
    return std::nullopt;
}

struct Felt {
    double practised = 0;
    double newcomer = 0;
};

/// The one-try chances from the windows the check measured in every physics phase.
Felt feltChance(const engine::GreenTruth& truth) {
    std::vector<std::array<int, engine::kPhysicsPhases>> frames;
    for (const engine::TileWindow& w : truth.windows) frames.push_back(w.frames);
    return {engine::levelgen::levelSuccess(kPractised, frames),
            engine::levelgen::levelSuccess(kNewcomer, frames)};
}

int run(Campaign& campaign) {
    const fs::path& assets = campaign.assets;
    if (campaign.report) return report(campaign) ? 0 : 1;
    if (campaign.verifyFirst > 0) return verify(campaign, campaign.verifyFirst, campaign.verifyLast) ? 0 : 1;
    // What the character's data says about its look-ahead and its jumps.
    if (auto character = readJson(assets / "resources" / "Prefabs" / "Character" / "0.json")) {
        for (const auto& child : (*character)["children"]) {
            const float y = child.value("position", nlohmann::json::array({0, 0}))[1].get<float>();
            if (child.value("name", "") == "CastStart") campaign.cast.start = y;
            if (child.value("name", "") == "CastEnd") campaign.cast.end = y;
        }
    }
    if (auto controller = readJson(assets / "resources" / "Animations" / "Character.json")) {
        float shortest = 1e9f;
        for (const auto& layer : (*controller)["layers"]) {
            for (const auto& state : layer["states"]) {
                if (state.value("tag", "").starts_with("Fly"))
                    shortest = std::min(shortest, state.value("length", 1.0f));
            }
        }
        if (shortest < 1e9f) campaign.jumpSeconds = shortest;
    }
    {
        SpeedProbe probe(assets);
        if (!probe.ready()) {
            std::cerr << "make_levels: the game scene or the character template is missing under " << assets
                      << '\n';
            return 1;
        }
        campaign.bands.resize(kLevels);
        for (int index = 0; index < kLevels; ++index)
            for (int scheme = 0; scheme < 7; ++scheme)
                campaign.bands[index][scheme] = probe.band(index, scheme);
    }

    // Level texts of an earlier campaign would be brought in by each new level's trigger while it is checked,
    // at places that no longer fit: start from none.
    for (int number = 1; number <= kLevels; ++number) {
        std::error_code ignored;
        fs::remove(textPath(assets, number), ignored);
    }

    std::string previousTag;
    double previousFelt = 1;
    float originX = 0;
    float originY = 0;
    int laidOut = 0;
    for (int number = 1; number <= kLevels; ++number) {
        bool accepted = false;
        for (int attempt = 0; attempt < kAttempts && !accepted; ++attempt) {
            std::mt19937 rng(campaign.seed * 7919u + static_cast<uint32_t>(number) * 104729u +
                             static_cast<uint32_t>(attempt));
            std::string tag = previousTag;
            LevelPlan plan = planFor(campaign, number, rng, tag);
            Aim aim = aimFor(number, plan.colourTag == "Violet");
            // A steady climb: no level much harder or easier than the one before.
            if (number > 1)
                aim.practised = std::clamp(aim.practised, previousFelt - kStepDown, previousFelt + kStepUp);
            // What the model predicts from the layout's own windows is a little off what the game then
            // measures; each check moves these biases so the next layout meets the aim.
            double bias = 0.7, newcomerBias = 0.7;
            for (int tune = 0; tune < kTunes && !accepted; ++tune) {
                const std::optional<engine::levelgen::Layout> chosen =
                    layoutForAim(plan, campaign.cast, rng, aim, bias, newcomerBias);
                if (!chosen) {
                    std::printf("level %3d  no window meets the aim; shorter\n", number);
                    plan.lengthScale *= 0.85f;
                    continue;
                }
                const engine::levelgen::Layout& layout = *chosen;
                if (!layout.shortcuts.empty()) {
                    std::printf("level %3d  a missed turn at (%d, %d) would not be fatal  (again)\n", number,
                                layout.shortcuts.front().x, layout.shortcuts.front().y);
                    break;
                }
                nlohmann::json text = levelText(number, originX, originY);
                const Cell finish = layout.finish;
                if (number == kLevels) {
                    text["ObjectsToSpawn"].push_back({{"PrefabType", "Level145"},
                                                      {"PosX", originX + finish.x},
                                                      {"PosY", originY + finish.y + 3},
                                                      {"PosZ", 0}});
                }
                if (!writeJson(templatePath(assets, number), engine::levelgen::levelTemplate(plan, layout)) ||
                    !writeJson(textPath(assets, number), text)) {
                    std::cerr << "make_levels: cannot write level " << number << " under " << assets << '\n';
                    return 1;
                }
                std::string report = "not checked";
                std::string cue;
                bool checked = !campaign.check || playable(assets, number, report);
                bool retune = false;
                Felt felt;
                if (checked && campaign.check) {
                    const engine::GreenTruth truth =
                        greenTruth(assets, number, plan.minWindowFrames, campaign.jobs);
                    checked = truth.truthful;
                    cue = "; " + truth.summary();
                    if (checked) {
                        felt = feltChance(truth);
                        char line[120];
                        std::snprintf(line, sizeof line,
                                      "; window %.2f, P(40 ms) %.3f (aim %.3f), newcomer %.3f",
                                      static_cast<double>(plan.windowFrames), felt.practised, aim.practised,
                                      felt.newcomer);
                        cue += line;
                        const bool floorBound = plan.windowFrames <= plan.minWindowFrames + 0.01f;
                        const bool tooHard = felt.practised < aim.practised - kBelowAim;
                        const bool tooEasy = felt.practised > aim.practised + kAboveAim && !floorBound;
                        const bool newcomerLost = felt.newcomer < aim.newcomer;
                        // At its narrowest fair windows a level with few taps can still be much easier than
                        // the one before: more of them.
                        const bool rising = number > 1 && felt.practised > previousFelt + kRise;
                        const bool longer = rising && floorBound && layout.seconds * 1.15f < kLongestLevel;
                        if (longer) plan.lengthScale *= 1.15f;
                        if (tooHard || tooEasy) bias = biasFor(layout, kPractised, felt.practised);
                        if (newcomerLost) newcomerBias = biasFor(layout, kNewcomer, felt.newcomer) + 0.5;
                        retune = tooHard || tooEasy || longer || newcomerLost;
                    }
                }
                accepted = checked && !retune;
                std::printf(
                    "level %3d  %-9s mode %d  speed %.2f  turns %3zu  jumps %zu  diamonds %2zu  %5.1f s  "
                    "%s%s%s\n",
                    number, plan.colourTag.empty() ? "-" : plan.colourTag.c_str(), plan.cameraMode,
                    plan.speed, layout.arrows.size(), layout.jumps.size(), layout.diamonds.size(),
                    layout.seconds, report.c_str(), cue.c_str(),
                    accepted ? ""
                    : retune ? "  (tuned again)"
                             : "  (again)");
                std::fflush(stdout);
                if (accepted) {
                    previousTag = tag;
                    previousFelt = felt.practised;
                    originX += static_cast<float>(finish.x);
                    originY += static_cast<float>(finish.y + 3);
                }
                if (!checked) break;
            }
        }
        if (!accepted) {
            std::cerr << "make_levels: level " << number << " could not be laid out playably\n";
            return 1;
        }
        ++laidOut;
    }
    if (!writeJson(templatePath(assets, 145), engine::levelgen::endTemplate())) return 1;
    std::printf("%d levels written under %s\n", laidOut, assets.string().c_str());
    return 0;
}

}  // namespace

constexpr const char* kUsage =
    "usage: make_levels ASSETS_DIR [--seed N] [--no-check] [--jobs N]\n"
    "       make_levels ASSETS_DIR --report [--tries N] [--docs DIR] [--jobs N]\n"
    "       make_levels ASSETS_DIR --verify A-B [--jobs N]\n";

int main(int argc, char** argv) {
    Campaign campaign;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--no-check") {
            campaign.check = false;
        } else if (args[i] == "--report") {
            campaign.report = true;
        } else if ((args[i] == "--tries" || args[i] == "--jobs") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            int& target = args[i - 1] == "--tries" ? campaign.tries : campaign.jobs;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), target);
            if (ec != std::errc() || end != v.data() + v.size() || target < 0 || target > 10000) {
                std::cerr << "make_levels: " << args[i - 1] << " needs a whole number\n";
                return 2;
            }
        } else if (args[i] == "--docs" && i + 1 < args.size()) {
            campaign.docs = args[++i];
        } else if (args[i] == "--verify" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (std::sscanf(v.c_str(), "%d-%d", &campaign.verifyFirst, &campaign.verifyLast) != 2 ||
                campaign.verifyFirst < 1 || campaign.verifyLast > kLevels ||
                campaign.verifyFirst > campaign.verifyLast) {
                std::cerr << "make_levels: --verify needs levels A-B between 1 and " << kLevels << "\n";
                return 2;
            }
        } else if (args[i] == "--seed" && i + 1 < args.size()) {
            const std::string& v = args[++i];
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), campaign.seed);
            if (ec != std::errc() || end != v.data() + v.size()) {
                std::cerr << "make_levels: --seed needs a whole number\n";
                return 2;
            }
        } else if (campaign.assets.empty() && !args[i].starts_with("--")) {
            campaign.assets = args[i];
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (campaign.assets.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    engine::log().setEcho(false);
    return run(campaign);
}
