// Writes the campaign: the level texts "Levels/Level1/Level<N>" and the templates "Prefabs/Level<N>" for
// N = 1..144, plus "Prefabs/Level145" (the end of the game), laid end to end in world space. Each level is
// checked by playing it in the real game with the autoplay player, and again tapping every tile on its
// first and on its last green frame; a level that is not finished with every diamond, or whose green cue
// would lie, is laid out again with the next seed. Deterministic for a given seed.
//
//     make_levels ASSETS_DIR [--seed N] [--no-check]

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/campaign_check.hpp"
#include "autoplay/green_truth.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "engine/animation.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/player_controller.hpp"
#include "game/rules/names.hpp"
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

/// Taps every tile of `number` at both edges of its green span, each run in a fresh engine: the cue must
/// tell the truth and every span be at least `minWindowFrames` long.
engine::GreenTruth greenTruth(const fs::path& assets, int number, float minWindowFrames) {
    return engine::checkGreenTruth(
        [&assets] {
            auto engine = std::make_unique<engine::Engine>(quietOptions(assets));
            engine::installDesktopServices(*engine);
            engine::registerGame(*engine);
            return engine;
        },
        number, minWindowFrames);
}

int run(Campaign& campaign) {
    const fs::path& assets = campaign.assets;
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
    float originX = 0;
    float originY = 0;
    int laidOut = 0;
    for (int number = 1; number <= kLevels; ++number) {
        bool accepted = false;
        for (int attempt = 0; attempt < kAttempts && !accepted; ++attempt) {
            std::mt19937 rng(campaign.seed * 7919u + static_cast<uint32_t>(number) * 104729u +
                             static_cast<uint32_t>(attempt));
            std::string tag = previousTag;
            const LevelPlan plan = planFor(campaign, number, rng, tag);
            const engine::levelgen::Layout layout = engine::levelgen::buildLayout(plan, campaign.cast, rng);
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
            accepted = !campaign.check || playable(assets, number, report);
            if (accepted && campaign.check) {
                const engine::GreenTruth truth = greenTruth(assets, number, plan.minWindowFrames);
                accepted = truth.truthful;
                cue = "; " + truth.summary();
            }
            std::printf(
                "level %3d  %-9s mode %d  speed %.2f  turns %3zu  jumps %zu  diamonds %2zu  %5.1f s  "
                "%s%s%s\n",
                number, plan.colourTag.empty() ? "-" : plan.colourTag.c_str(), plan.cameraMode, plan.speed,
                layout.arrows.size(), layout.jumps.size(), layout.diamonds.size(), layout.seconds,
                report.c_str(), cue.c_str(), accepted ? "" : "  (again)");
            if (accepted) {
                previousTag = tag;
                originX += static_cast<float>(finish.x);
                originY += static_cast<float>(finish.y + 3);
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

int main(int argc, char** argv) {
    Campaign campaign;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--no-check") {
            campaign.check = false;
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
            std::cerr << "usage: make_levels ASSETS_DIR [--seed N] [--no-check]\n";
            return 2;
        }
    }
    if (campaign.assets.empty()) {
        std::cerr << "usage: make_levels ASSETS_DIR [--seed N] [--no-check]\n";
        return 2;
    }
    engine::log().setEcho(false);
    return run(campaign);
}
