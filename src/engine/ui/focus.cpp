/*
 * Moves one focus between buttons and turns key presses into button presses or taps. Each update
 * reads the input, refreshes the default buttons, and then rebuilds the target list from the UI
 * elements unless nothing needs it. The old focus is looked up in that list and dropped if
 * missing; a waiting default, a move or a press then acts on the result. FocusTarget pointers
 * point into that list, so they last only for one update, while the focus itself is kept as a Ref.
 */
#include "engine/ui/focus.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

namespace {

Vec2 centre(const Rect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

const FocusTarget* find(const std::vector<FocusTarget>& targets, const Button* button) {
    for (const FocusTarget& t : targets)
        if (t.button == button) return &t;
    return nullptr;
}

// The first focus: the button nearest the middle of the screen, where the main choice of a card sits.
const FocusTarget* nearestToMiddle(const std::vector<FocusTarget>& targets) {
    // Half of the 1080 x 1920 reference resolution.
    const Vec2 middle{540, 960};
    const FocusTarget* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const FocusTarget& t : targets) {
        const Vec2 c = centre(t.rect);
        const float d = std::hypot(c.x - middle.x, c.y - middle.y);
        if (d < bestDistance) {
            best = &t;
            bestDistance = d;
        }
    }
    return best;
}

// The next target in the direction of `move`: first those in line with the current one (their rects
// overlap it across the move), the nearest edge first; then the others, by distance with a bias to the line.
const FocusTarget* neighbour(const std::vector<FocusTarget>& targets, const FocusTarget& from,
                             FocusMove move) {
    const bool vertical = move == FocusMove::Up || move == FocusMove::Down;
    const bool forward = move == FocusMove::Down || move == FocusMove::Right;
    // Next and Previous have no direction on screen; inReadingOrder handles them.
    if (!vertical && move != FocusMove::Left && move != FocusMove::Right) return nullptr;
    // Positions along the move and across it, in the move's own sense.
    auto along = [&](float x, float y) { return (vertical ? y : x) * (forward ? 1.0f : -1.0f); };
    const Rect& a = from.rect;
    const Vec2 ca = centre(a);
    const FocusTarget* best = nullptr;
    // Real scores start with 0 or 1, so the first candidate always beats this one.
    std::pair<int, float> bestScore{2, 0};
    for (const FocusTarget& t : targets) {
        if (t.button == from.button) continue;
        const Rect& b = t.rect;
        const Vec2 cb = centre(b);
        // Skips targets whose centre is not at least one pixel further along the move. Going up
        // from y 500 to y 300 counts as -300 - -500 = 200.
        if (along(cb.x, cb.y) - along(ca.x, ca.y) < 1) continue;
        const float lowA = vertical ? a.x : a.y, highA = lowA + (vertical ? a.w : a.h);
        const float lowB = vertical ? b.x : b.y, highB = lowB + (vertical ? b.w : b.h);
        const bool inLine = lowB < highA && lowA < highB;
        // The gap between the facing edges.
        const float nearEdgeB = forward ? (vertical ? b.y : b.x) : -(vertical ? b.y + b.h : b.x + b.w);
        // Edges are negated for Up and Left, so the gap stays positive when the rects are apart:
        // from a top edge at 500 up to a bottom edge at 400 it is -400 - -500 = 100.
        const float farEdgeA = forward ? (vertical ? a.y + a.h : a.x + a.w) : -(vertical ? a.y : a.x);
        const float across = vertical ? cb.x - ca.x : cb.y - ca.y;
        // Pairs compare their first number first, so a target in line beats one that is not,
        // however far away. Among the others, sideways offset costs triple: 100 along and 50
        // across scores 250.
        const std::pair<int, float> score =
            inLine ? std::pair{0, nearEdgeB - farEdgeA}
                   : std::pair{1, along(cb.x, cb.y) - along(ca.x, ca.y) + 3 * std::fabs(across)};
        if (score < bestScore) {
            best = &t;
            bestScore = score;
        }
    }
    return best;
}

// Tab order: reading order, top row first, each row from the left; wraps around.
const FocusTarget* inReadingOrder(const std::vector<FocusTarget>& targets, const FocusTarget& from,
                                  bool next) {
    std::vector<const FocusTarget*> order;
    for (const FocusTarget& t : targets) order.push_back(&t);
    // Centres within a band of 40 pixels share a row.
    auto key = [](const FocusTarget* t) {
        const Vec2 c = centre(t->rect);
        // Centres at y 990 and 1010 both round to row 25 and are then ordered by x; 1030 falls in
        // row 26.
        return std::pair{std::lround(c.y / 40), c.x};
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const FocusTarget* a, const FocusTarget* b) { return key(a) < key(b); });
    // Compares addresses, so `from` must be an element of `targets` and not a copy.
    const auto at = std::find(order.begin(), order.end(), &from);
    const long index = at - order.begin();
    const long count = static_cast<long>(order.size());
    // Adding count - 1 steps back without going negative: from index 0 of 5 it gives 4.
    return order[static_cast<size_t>((index + (next ? 1 : count - 1)) % count)];
}

}  // namespace

std::vector<FocusTarget> FocusNavigator::targets(const UiSystem& ui) {
    const std::vector<UiElement> all = ui.elements();
    std::vector<FocusTarget> out;
    for (const UiElement& element : all) {
        Button* button = element.object->getComponent<Button>();
        if (!button || !button->enabled() || !button->interactable) continue;
        const Rect visible = element.rect.intersect(element.clip);
        if (visible.w <= 0 || visible.h <= 0) continue;
        // Hit-tests the centre of the visible part, so a button covered there is left out.
        if (ui.buttonAt(centre(visible), all) != button) continue;
        out.push_back({button, visible});
    }
    return out;
}

void FocusNavigator::focus(const FocusTarget& target) {
    focused_ = target.button;
    rect_ = target.rect;
}

Button* FocusNavigator::focused() const {
    return focused_.get();
}

std::optional<Rect> FocusNavigator::focusedRect() const {
    // rect_ keeps its old value after the focus is dropped, so focused_ decides.
    if (!focused_) return std::nullopt;
    return rect_;
}

void FocusNavigator::addDefault(Button* button) {
    defaults_.push_back({button});
}

bool FocusNavigator::refreshDefaults() {
    // Drops buttons that are gone before the loop dereferences the rest.
    std::erase_if(defaults_, [](const DefaultButton& d) { return !d.button; });
    bool waiting = false;
    for (DefaultButton& d : defaults_) {
        const bool up = d.button->isActiveAndEnabled() && d.button->interactable;
        // Only the change to pressable starts a wait, so a default that stays up does not claim
        // the focus again.
        if (up && !d.up) d.waiting = true;
        if (!up) d.waiting = false;
        d.up = up;
        waiting = waiting || d.waiting;
    }
    return waiting;
}

const FocusTarget* FocusNavigator::takeDefault(const std::vector<FocusTarget>& all) {
    // Goes from the last added to the first. A waiting default that is not a target yet keeps
    // waiting.
    for (auto it = defaults_.rbegin(); it != defaults_.rend(); ++it) {
        if (!it->waiting) continue;
        if (const FocusTarget* target = find(all, it->button.get())) {
            it->waiting = false;
            focus(*target);
            return target;
        }
    }
    return nullptr;
}

void FocusNavigator::update(UiSystem& ui, Input& input) {
    const std::optional<FocusMove> move = input.focusMove();
    const bool confirm = input.confirmDown();
    const bool confirmOrTap = input.confirmOrTapDown();
    const bool defaultWaiting = refreshDefaults();
    // Comes after refreshDefaults(), so the defaults are tracked while held too.
    if (held_ && held_()) {
        focused_ = {};
        if (confirmOrTap) input.pressTap();
        return;
    }
    // Avoids building and hit-testing the target list on frames with nothing to do.
    if (!focused_ && !move && !confirm && !confirmOrTap && !defaultWaiting) return;

    const std::vector<FocusTarget> all = targets(ui);
    const FocusTarget* current = find(all, focused_.get());
    if (!current)
        focused_ = {};
    else
        rect_ = current->rect;
    // A card that just came up starts on its default answer, unless the player has a focus on it already.
    if (defaultWaiting && !current) current = takeDefault(all);

    if (move || confirm) {
        if (!current) {
            // The first move or Enter only shows the focus.
            if (const FocusTarget* first = nearestToMiddle(all)) focus(*first);
        } else if (move) {
            const bool tabbing = *move == FocusMove::Next || *move == FocusMove::Previous;
            const FocusTarget* next = tabbing ? inReadingOrder(all, *current, *move == FocusMove::Next)
                                              : neighbour(all, *current, *move);
            if (next) focus(*next);
        } else {
            current->button->press();
        }
    }
    // Reads focused_ again instead of `current`: the step above may have moved the focus, or run a
    // listener that destroyed the button.
    if (confirmOrTap) {
        if (Button* button = focused_.get())
            button->press();
        else
            input.pressTap();
    }
}

}  // namespace engine
