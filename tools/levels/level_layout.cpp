#include "levels/level_layout.hpp"

#include "engine/math.hpp"
#include "game/rules/names.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>

namespace engine::levelgen {

namespace {

constexpr float kCharacterHalf = 0.25f;
// The speed the slow-down eases toward.
constexpr float kSlowSpeed = 2.6f;
// Frames between a tap and the collider going solid, and between the jump's end and its going back.
constexpr float kFlightLagFrames = 2;
// Where the autoplay player taps a jump tile (before its centre) and how far its taps may be off.
constexpr float kJumpTap = -0.3f;
constexpr float kTapSlack = 0.06f;
// The farthest from an arrow's centre a turn may come: the hazard walls stand 1.5 either side of the path's
// middle and the character is 0.5 wide, so at 1.25 it grazes them; stay well inside.
constexpr float kMaxTurnReach = 0.9f;
// The farthest before a jump tile's centre its line may first meet it: no further back than the cell after
// the turn that leads to it.
constexpr float kMaxJumpReach = 1.0f;
// Across the run, tile colliders reach this much past the widest sideways offset an early or late turn
// leaves (the character stands a hair turned, so its line drifts sideways a little).
constexpr float kSideSlack = 0.12f;
// Collider ends fall on fiftieths of a unit, so their centres and sizes are short decimals.
constexpr float kGrid = 50;

Cell step(Cell c, Heading h, int n = 1) {
    switch (h) {
        case Heading::Up:
            return {c.x, c.y + n};
        case Heading::Left:
            return {c.x - n, c.y};
        case Heading::Right:
            return {c.x + n, c.y};
    }
    return c;
}

int angleOf(Heading h) {
    switch (h) {
        case Heading::Up:
            return 0;
        case Heading::Left:
            return 90;
        case Heading::Right:
            return 270;
    }
    return 0;
}

class Builder {
  public:
    Builder(const LevelPlan& plan, const CastGeometry& cast, std::mt19937& rng)
        : plan_(plan), cast_(cast), rng_(rng) {}

    Layout build() {
        const float d = plan_.difficulty;
        windowFrames_ = std::max(plan_.windowFrames, plan_.minWindowFrames);
        speedNow_ = plan_.entrySpeed;
        const float targetSeconds = (lerp(22, 48, d) + uniform(-3, 3)) * plan_.lengthScale;

        visit({0, 0});
        // First straight: the next level's trigger, the colour tile, then the first turn.
        const int firstRun = 5 + (d < 0.1f ? 2 : 0);
        for (int i = 1; i <= firstRun; ++i) visit(step(at_, Heading::Up));
        bool slowDownPlaced = !plan_.slowDown;
        int turns = 0;
        while (true) {
            const bool finalRun = seconds_ > targetSeconds && heading_ != Heading::Up && turns >= 2;
            // Turn at the corner we stand on.
            const Heading next = heading_ != Heading::Up ? Heading::Up
                                 : nextSide_             ? *std::exchange(nextSide_, std::nullopt)
                                                         : chooseSide();
            corner(next);
            ++turns;
            if (next == Heading::Up) {
                if (finalRun || seconds_ > targetSeconds + 8) {
                    finish();
                    break;
                }
                const bool slowHere = !slowDownPlaced && seconds_ > targetSeconds * 0.5f;
                upRun(slowHere);
                slowDownPlaced = slowDownPlaced || slowHere;
            } else {
                sideRun();
            }
        }
        hazards();
        findShortcuts();
        out_.sideReach = widestReach_ + kSideSlack;
        out_.seconds = seconds_;
        return out_;
    }

  private:
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }
    int between(int a, int b) { return std::uniform_int_distribution<int>(a, std::max(a, b))(rng_); }

    void visit(Cell c) {
        if (!out_.path.empty()) seconds_ += 1.0f / speedNow_;
        at_ = c;
        out_.path.push_back(c);
    }

    Heading chooseSide() {
        if (at_.x >= 4) return Heading::Left;
        if (at_.x <= -4) return Heading::Right;
        return between(0, 1) == 0 ? Heading::Left : Heading::Right;
    }

    /// A tile on `cell` that needs a tap while the character, coming in the current heading, is from
    /// `earliest` to `latest` along the run from its centre. Its collider is cut to what the look-ahead line
    /// meets in exactly that span (a little less where the ends are rounded).
    RequiredTap tapTile(Cell cell, bool jump, float earliest, float latest) const {
        RequiredTap tap;
        tap.cell = cell;
        tap.jump = jump;
        tap.incoming = heading_;
        tap.speed = speedNow_;
        tap.boxFrom = std::ceil((earliest + cast_.end) * kGrid - 1e-3f) / kGrid;
        tap.boxTo = std::floor((latest + cast_.start) * kGrid + 1e-3f) / kGrid;
        // A line longer than the window cannot show it truthfully; the check refuses such a level.
        tap.boxTo = std::max(tap.boxTo, tap.boxFrom + 1 / kGrid);
        tap.earliest = tap.boxFrom - cast_.end;
        tap.latest = tap.boxTo - cast_.start;
        return tap;
    }

    /// A turn is lit and survivable from this far before an arrow's centre to as far past it: the window
    /// aimed at, at the fastest the character may come to the arrow, a frame more at either end for where
    /// the frames fall, rounded up to hundredths.
    float turnReach() const {
        // The speed a straight is run at is known but for a level whose colour tile sets none.
        float fastest = speedNow_;
        if (!plan_.speedKnown && plan_.colourTag != "Violet") fastest = std::max(fastest, plan_.entrySpeed);
        return std::clamp(std::ceil(((windowFrames_ + 2) / 60.0f * fastest / 2 + 0.02f) * 100.0f) / 100.0f,
                          0.15f, kMaxTurnReach);
    }

    /// The arrow on the current cell turns the character to `next`.
    void corner(Heading next) {
        const float reach = turnReach();
        widestReach_ = std::max(widestReach_, reach);
        out_.arrows.emplace_back(at_, angleOf(next));
        out_.taps.push_back(tapTile(at_, false, -reach, reach));
        if (next != Heading::Up) lastSide_ = next;
        heading_ = next;
        if (!turned_) {
            turned_ = true;
            speedNow_ = plan_.speed;
        } else if (slowed_) {
            // The slow-down eases the speed toward 2.6 (by about e^-6 a second; count e^-5 to be safe),
            // and each turn takes the speed of that moment.
            speedNow_ = kSlowSpeed + (slowFrom_ - kSlowSpeed) * std::exp(-5 * (seconds_ - slowAt_));
        }
    }

    /// Straight cells after a turn up to the next corner (the last cell walked).
    void upRun(bool slowDown) {
        const float d = plan_.difficulty;
        int length =
            between(static_cast<int>(std::round(lerp(4, 2, d))), static_cast<int>(std::round(lerp(7, 4, d))));
        if (slowed_) {
            length = between(2, 3);  // after the slow-down, the hard part: tight turns at the low speed
        } else if (uniform(0, 1) < 0.12f) {
            length = between(8, 10);  // now and then a long straight with a late turn
        }
        const bool jumpHere = jumpAllowed() && uniform(0, 1) < lerp(0.35f, 0.6f, d);
        const size_t runStart = out_.path.size();
        if (slowDown) {
            // One floor cell first: a character coming round the corner late runs beside the path, where a
            // colour tile on the corner's neighbour would turn it up before the arrow could.
            visit(step(at_, Heading::Up));
            visit(step(at_, Heading::Up));
            out_.slowDownTile = at_;
            slowed_ = true;
            length = std::max(length, 4);
            visit(step(at_, Heading::Up));
            // The slow-down reaches the character at its next turn; be safe and count it from here.
            // It reaches the character's speed at its next turn.
            slowFrom_ = speedNow_;
            slowAt_ = seconds_;
            length -= 3;
        } else if (jumpHere && jumpBlock()) {
            while (uniform(0, 1) < lerp(0.0f, 0.45f, d) && jumpBlock()) {
            }
            length = 2;
        }
        for (int i = 0; i < length; ++i) visit(step(at_, Heading::Up));
        // Turning back the way the last side run came, over a short rise, would bring the path back above
        // the corner below: a missed turn there would run straight up onto it. Rise at least four cells.
        nextSide_ = chooseSide();
        if (lastSide_ && *nextSide_ != *lastSide_) {
            while (out_.path.size() - runStart < 4) visit(step(at_, Heading::Up));
        }
        decorate(runStart);
    }

    void sideRun() {
        const float d = plan_.difficulty;
        const bool turnsView = plan_.cameraMode == 1 || plan_.cameraMode == 2;
        const int longest = turnsView ? static_cast<int>(std::round(lerp(5, 3, d))) : 3;
        const int length = slowed_ ? 2 : between(2, longest);
        const size_t runStart = out_.path.size();
        for (int i = 0; i < length; ++i) visit(step(at_, heading_));
        decorate(runStart);
    }

    bool jumpAllowed() const { return plan_.speedKnown && !slowed_ && plan_.number >= 2; }

    /// A jump tile, a gap of hazards across the path and the landing, walked in the current heading.
    /// Returns false (and walks nothing) when no gap gives a fair window at this speed.
    bool jumpBlock() {
        const float v = speedNow_;
        // The tile must tell the truth in a snail run too, whose jump is shorter or longer than the
        // character's: the window holds for the shorter jump, the landing leaves room for the longer.
        const float flight = v * plan_.jumpSeconds / plan_.animSpeed;
        const float snailFlight = plan_.snailSpeed * plan_.jumpSeconds;
        const float shortest = std::min(flight, snailFlight);
        const float longest = std::max(flight, snailFlight);
        const float lag = kFlightLagFrames * std::max(v, plan_.snailSpeed) / 60.0f;
        for (int gap = 2; gap >= 1; --gap) {
            // Character positions (from the jump tile's centre) at which a tap clears the gap and lands past
            // it.
            const float earliest =
                std::max(1.5f + gap + kCharacterHalf - shortest + lag + 0.05f, -kMaxJumpReach);
            const float latest = 1.5f - kCharacterHalf - lag - 0.05f;
            const float frames = (latest - earliest) / v * 60.0f;
            if (frames < plan_.minWindowFrames + 2) continue;
            if (earliest > kJumpTap - kTapSlack || latest < kJumpTap + kTapSlack) continue;
            visit(step(at_, heading_));  // a floor cell before the tile
            visit(step(at_, heading_));
            const Cell tile = at_;
            out_.jumps.push_back(tile);
            const RequiredTap tap = tapTile(tile, true, earliest, latest);
            out_.taps.push_back(tap);
            visit(step(at_, heading_));
            for (int g = 0; g < gap; ++g) {
                visit(step(at_, heading_));
                out_.gaps.insert(at_);
                out_.diamonds.push_back(at_);  // in the air over the gap
            }
            // Land, then run on far enough that the line meets the next tile (3 + gap + landing cells on)
            // only after the latest jump is down.
            const float down = tap.latest + longest + lag + 0.1f;
            const float reach = std::max(kMaxTurnReach, kMaxJumpReach);
            const int landing = static_cast<int>(std::ceil(down + reach)) - 3 - gap;
            for (int i = 0; i < std::max(landing, 2); ++i) visit(step(at_, heading_));
            jumpRun_ = true;
            return true;
        }
        return false;
    }

    /// Diamonds and ground traps on the straight walked since `runStart` (its last cell is a corner).
    void decorate(size_t runStart) {
        const size_t end = out_.path.size();  // exclusive; end - 1 is the next corner
        const bool skipJump = std::exchange(jumpRun_, false);
        for (size_t i = runStart; i + 1 < end; ++i) {
            const Cell c = out_.path[i];
            const size_t toCorner = end - 1 - i;
            const size_t fromStart = i - runStart;
            if (isTile(c)) continue;
            if (!skipJump && toCorner >= 1 && fromStart >= 1 && (fromStart % 3) == 1)
                out_.diamonds.push_back(c);
            if (toCorner >= 3 && fromStart >= 1 && !nearJump(c)) out_.groundTraps.push_back(c);
        }
    }

    bool isTile(Cell c) const {
        if (out_.gaps.count(c)) return true;
        for (const Cell& j : out_.jumps) {
            if (j == c) return true;
        }
        return c == out_.slowDownTile && plan_.slowDown;
    }

    bool nearJump(Cell c) const {
        for (const Cell& j : out_.jumps) {
            if (std::abs(j.x - c.x) + std::abs(j.y - c.y) <= 6) return true;
        }
        return false;
    }

    void finish() {
        const size_t runStart = out_.path.size();
        for (int i = 0; i < 3; ++i) visit(step(at_, Heading::Up));
        decorate(runStart);
        visit(step(at_, Heading::Up));
        out_.finish = at_;
        visit(step(at_, Heading::Up));
        visit(step(at_, Heading::Up));
    }

    /// Hazards stand two cells from the path with a clear cell between, so an early or late turn or a missed
    /// jump runs into them, and across the path where a jump clears them. Cells below the start and above
    /// the connector belong to the neighbouring levels.
    void hazards() {
        std::set<Cell> walked(out_.path.begin(), out_.path.end());
        std::set<Cell> reach = walked;
        for (int i = 1; i <= 3; ++i) {
            reach.insert({0, -i});
            reach.insert({out_.finish.x, out_.finish.y + 2 + i});
        }
        std::set<Cell> clear;
        for (const Cell& c : reach) {
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) clear.insert({c.x + dx, c.y + dy});
        }
        const int top = out_.finish.y + 2;
        for (const Cell& c : reach) {
            for (int dx = -2; dx <= 2; ++dx) {
                for (int dy = -2; dy <= 2; ++dy) {
                    const Cell h{c.x + dx, c.y + dy};
                    if (h.y < 0 || h.y > top || clear.count(h)) continue;
                    out_.hazards.insert(h);
                }
            }
        }
        for (const Cell& g : out_.gaps) out_.hazards.insert(g);
    }

    /// Every arrow's missed turn must run into a hazard within three cells, over no walked cell.
    void findShortcuts() {
        const std::set<Cell> walked(out_.path.begin(), out_.path.end());
        for (const RequiredTap& tap : out_.taps) {
            if (tap.jump) continue;
            bool fatal = false;
            for (int k = 1; k <= 3 && !fatal; ++k) {
                const Cell ahead = step(tap.cell, tap.incoming, k);
                if (walked.count(ahead)) break;
                fatal = out_.hazards.count(ahead) > 0;
            }
            if (!fatal) out_.shortcuts.push_back(tap.cell);
        }
    }

    const LevelPlan& plan_;
    const CastGeometry& cast_;
    std::mt19937& rng_;
    Layout out_;
    Cell at_;
    Heading heading_ = Heading::Up;
    bool turned_ = false;
    bool slowed_ = false;
    bool jumpRun_ = false;
    float speedNow_ = 2.9f;
    float slowFrom_ = 0;
    float slowAt_ = 0;
    float windowFrames_ = 18;
    float widestReach_ = 0.3f;
    std::optional<Heading> lastSide_;
    std::optional<Heading> nextSide_;
    float seconds_ = 0;
};

// ----- templates -----

nlohmann::json vec(float x, float y) {
    return nlohmann::json::array({x, y});
}
nlohmann::json at(Cell c) {
    return nlohmann::json::array({c.x, c.y, 0});
}

// Sizes and offsets are whole cells or hundredths: written as the short decimals they are (never -0).
double tidy(float v) {
    return std::round(static_cast<double>(v) * 100.0) / 100.0 + 0.0;
}

nlohmann::json box(float w, float h, bool trigger) {
    return {
        {"type", "BoxCollider"}, {"size", nlohmann::json::array({tidy(w), tidy(h)})}, {"trigger", trigger}};
}

/// The collider of a tile that needs a tap, in the frame of the tile turned by `angle` degrees: from
/// `boxFrom` to `boxTo` along the run that comes to it, `sideReach` to either side across it.
nlohmann::json tapBox(const RequiredTap& tap, int angle, float sideReach) {
    const Cell run = step({0, 0}, tap.incoming);
    // The run's direction in the tile's own axes: turned back by the tile's angle.
    const Cell local = angle == 90 ? Cell{run.y, -run.x} : angle == 270 ? Cell{-run.y, run.x} : run;
    const float along = tap.boxTo - tap.boxFrom;
    const float middle = (tap.boxFrom + tap.boxTo) / 2;
    const float across = 2 * sideReach;
    nlohmann::json collider = local.x != 0 ? box(along, across, true) : box(across, along, true);
    collider["offset"] = nlohmann::json::array(
        {tidy(static_cast<float>(local.x) * middle), tidy(static_cast<float>(local.y) * middle)});
    return collider;
}

nlohmann::json sprite(const std::string& name, int order) {
    return {{"type", "SpriteRenderer"}, {"sprite", name}, {"order", order}};
}

nlohmann::json tiled(const std::string& name, float w, float h, int order) {
    return {{"type", "SpriteRenderer"},
            {"sprite", name},
            {"drawMode", "tiled"},
            {"size", vec(w, h)},
            {"order", order}};
}

/// A rectangle of cells, as an object centred on it.
struct Strip {
    Cell from;
    int w = 1;
    int h = 1;
    nlohmann::json centre() const {
        return nlohmann::json::array({from.x + (w - 1) / 2.0f, from.y + (h - 1) / 2.0f, 0});
    }
};

/// Covers `cells` with rows and columns of cells: long runs first, so walls become one strip each.
std::vector<Strip> strips(const std::set<Cell>& cells) {
    std::set<Cell> left = cells;
    std::vector<Strip> out;
    while (!left.empty()) {
        const Cell c = *left.begin();  // lowest x, then lowest y
        int up = 1;
        while (left.count({c.x, c.y + up})) ++up;
        int right = 1;
        while (left.count({c.x + right, c.y})) ++right;
        Strip s{c, 1, 1};
        if (up >= right) {
            s.h = up;
        } else {
            s.w = right;
        }
        for (int dx = 0; dx < s.w; ++dx)
            for (int dy = 0; dy < s.h; ++dy) left.erase({c.x + dx, c.y + dy});
        out.push_back(s);
    }
    return out;
}

nlohmann::json colourTile(const std::string& tag, Cell c) {
    static const std::map<std::string, std::array<double, 3>> tints = {
        {"Green", {0.36, 0.80, 0.45}},  {"Orange", {0.98, 0.62, 0.25}},   {"Pink", {0.98, 0.62, 0.78}},
        {"Violet", {0.62, 0.42, 0.90}}, {"BlueBlur", {0.55, 0.80, 0.98}}, {"CamSam", {0.80, 0.70, 0.55}},
        {"Blue", {0.28, 0.48, 0.95}},   {"PinkBlur", {0.95, 0.55, 0.70}},
    };
    const auto tint = tints.count(tag) ? tints.at(tag) : std::array<double, 3>{1, 1, 1};
    nlohmann::json look = sprite("ColorTile", 1);
    look["color"] = {tint[0], tint[1], tint[2], 1};
    return {
        {"name", "Color" + tag}, {"tag", tag}, {"position", at(c)}, {"components", {look, box(1, 1, true)}}};
}

}  // namespace

float fairWindowFrames(int number) {
    constexpr int kLast = names::kLevelCount;
    if (number <= 5) return 25.0f;
    if (number <= 10) return 25.0f - 7.0f * static_cast<float>(number - 5) / 5;
    return 18.0f - 10.0f * static_cast<float>(number - 10) / (kLast - 10);
}

Layout buildLayout(const LevelPlan& plan, const CastGeometry& cast, std::mt19937& rng) {
    return Builder(plan, cast, rng).build();
}

nlohmann::json levelTemplate(const LevelPlan& plan, const Layout& layout) {
    using nlohmann::json;
    const std::string name = "Level" + std::to_string(plan.number);

    json pieces = json::array();
    pieces.push_back({{"name", "Start"},
                      {"tag", names::kStartTag},
                      {"position", at({0, 0})},
                      {"components", {sprite("StartPiece", 1), box(1, 1, true)}}});
    if (plan.number < names::kLevelCount) {
        pieces.push_back(
            {{"name", "NextLevel"},
             {"position", at(layout.levelString)},
             {"components",
              {box(1, 1, true),
               {{"type", "LevelString"}, {"levelName", "Level"}, {"number", plan.number + 1}}}}});
    }
    // At the levels where a new character joins, it takes over as the running one leaves this spot, just
    // below the start piece, so the newcomer books the start and takes every diamond of the level.
    for (int swapLevel : {2, 5, 10, 15, 17, 20, 23, 25}) {
        if (plan.number != swapLevel) continue;
        pieces.push_back({{"name", "UnLock"},
                          {"tag", "UnLock"},
                          {"position", json::array({0, -0.5, 0})},
                          {"components", {box(1, 1, true)}}});
    }
    if (!plan.colourTag.empty()) pieces.push_back(colourTile(plan.colourTag, layout.colourTile));
    // A turn may leave the character as far as its window reaches off the middle of the straight that
    // follows: the pieces it must touch there reach as far across the run.
    const float across = 2 * (layout.sideReach + kCharacterHalf);
    if (plan.slowDown) {
        nlohmann::json slow = colourTile("Pink", layout.slowDownTile);
        slow["components"][1] = box(across, 1, true);
        pieces.push_back(slow);
    }
    pieces.push_back({{"name", names::kFinishName},
                      {"position", at(layout.finish)},
                      {"components", {sprite("Finish", 1), box(across, 1, true)}}});

    json diamonds = json::array();
    for (const Cell& c : layout.diamonds) {
        diamonds.push_back({{"name", names::kDiamondName},
                            {"position", at(c)},
                            {"components", {sprite("Diamond", 3), box(0.5f, 0.5f, true)}}});
    }

    // Floor: each straight of the path as one tiled strip; gaps are left open.
    std::set<Cell> floor;
    for (const Cell& c : layout.path) {
        if (!layout.gaps.count(c)) floor.insert(c);
    }
    json path = json::array();
    for (const Strip& s : strips(floor)) {
        path.push_back(
            {{"name", "Floor"},
             {"position", s.centre()},
             {"components", {tiled("Ground", static_cast<float>(s.w), static_cast<float>(s.h), -1)}}});
    }
    for (const Strip& s : strips({layout.groundTraps.begin(), layout.groundTraps.end()})) {
        path.push_back({{"name", "Ground"},
                        {"layer", names::kGroundLayer},
                        {"position", s.centre()},
                        {"components", {box(static_cast<float>(s.w), static_cast<float>(s.h), false)}}});
    }

    std::map<Cell, const RequiredTap*> tapAt;
    for (const RequiredTap& tap : layout.taps) tapAt[tap.cell] = &tap;
    json arrows = json::array();
    for (const auto& [cell, angle] : layout.arrows) {
        const std::string_view tag = angle == 0    ? names::kUpTag
                                     : angle == 90 ? names::kLeftTag
                                                   : names::kRightTag;
        arrows.push_back(
            {{"name", "Arrow"},
             {"tag", tag},
             {"layer", names::kArrowLayer},
             {"position", at(cell)},
             {"rotation", angle},
             {"components", {sprite("ArrowUp", 1), tapBox(*tapAt.at(cell), angle, layout.sideReach)}}});
    }
    json jumps = json::array();
    for (const Cell& c : layout.jumps) {
        jumps.push_back({{"name", "Jump"},
                         {"tag", names::kJumpTag},
                         {"layer", names::kJumpLayer},
                         {"position", at(c)},
                         {"components", {sprite("JumpTile", 1), tapBox(*tapAt.at(c), 0, layout.sideReach)}}});
    }
    json hazards = json::array();
    std::set<Cell> walls = layout.hazards;
    for (const Cell& g : layout.gaps) walls.erase(g);
    // Gaps lie across up-runs; a character running off the middle must not slip past one beside it, so
    // the collider reaches past the drawn tile to the widest offset a turn leaves.
    const float gapWidth = 2 * (layout.sideReach - kSideSlack - kCharacterHalf) + 0.2f;
    for (const Strip& s : strips(layout.gaps)) {
        const float w = std::max(1.0f, gapWidth);
        const float h = static_cast<float>(s.h);
        hazards.push_back({{"name", names::kHazardName},
                           {"layer", "Ignore Raycast"},
                           {"position", s.centre()},
                           {"components", {tiled("Hazard", 1, h, 0), box(w, h, false)}}});
    }
    for (const Strip& s : strips(walls)) {
        const float w = static_cast<float>(s.w);
        const float h = static_cast<float>(s.h);
        hazards.push_back({{"name", names::kHazardName},
                           {"layer", "Ignore Raycast"},
                           {"position", s.centre()},
                           {"components", {tiled("Hazard", w, h, 0), box(w, h, false)}}});
    }

    return {{"name", name},
            {"tag", names::kLevelTag},
            {"components", {{{"type", "LevelInfo"}, {"world", "Level1"}, {"hello", name}}}},
            {"children",
             {{{"name", "Pieces"}, {"children", pieces}},
              {{"name", "Diamond"}, {"children", diamonds}},
              {{"name", "Path"}, {"children", path}},
              {{"name", "Arrows"}, {"children", arrows}},
              {{"name", "Jumps"}, {"children", jumps}},
              {{"name", "Hazards"}, {"children", hazards}}}}};
}

nlohmann::json endTemplate() {
    using nlohmann::json;
    json stop = {{"name", "Stop"},
                 {"tag", names::kStopTag},
                 {"position", at({0, 0})},
                 {"components", {sprite("StopTile", 1), box(1, 1, true)}}};
    json floor = {{"name", "Floor"},
                  {"position", json::array({0, -1, 0})},
                  {"components", {tiled("Ground", 1, 2, -1)}}};
    json pieces = {{"name", "Pieces"}, {"children", json::array({stop})}};
    json path = {{"name", "Path"}, {"children", json::array({floor})}};
    return {{"name", "Level145"}, {"tag", names::kLevelTag}, {"children", json::array({pieces, path})}};
}

}  // namespace engine::levelgen
