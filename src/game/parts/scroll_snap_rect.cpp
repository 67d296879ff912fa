#include "game/parts/scroll_snap_rect.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<ScrollSnapRect> ScrollSnapRect::_instance;

namespace {

// The level map has twelve pages; the buttons and the page window are built around that.
constexpr int kExpectedPages = 12;
constexpr int kLastPage = kExpectedPages - 1;
// The first level of each page from the second on: page p starts at level 12 * p + 1.
constexpr int kLevelsPerPage = 12;
// A glide closer than this (squared layout units, i.e. half a unit) lands on its target.
constexpr float kSnapDistanceSquared = 0.25f;

float squaredDistance(Vec2 a, Vec2 b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

void setVisible(const Ref<SceneObject>& object, bool visible) {
    if (SceneObject* target = object.get()) target->setActive(visible);
}

}  // namespace

void ScrollSnapRect::awake() {
    _instance.claim(this);
    defineAction("Setpage", [this] { Setpage(); });
    defineAction("UpdatePAge", [this] { UpdatePAge(); });
    defineAction("disableALl", [this] { disableALl(); });
}

void ScrollSnapRect::onDestroy() {
    if (ScrollRect* view = _scrollRectComponent.get(); view && dragListener_ != 0)
        view->removeDragListener(dragListener_);
}

bool ScrollSnapRect::bind(bool report) {
    const std::string where = "ScrollSnapRect on " + object().path();
    if (!_scrollRectComponent) {
        _scrollRectComponent = object().getComponent<ScrollRect>();
        if (!_scrollRectComponent) {
            if (report) log().error(where + ": no ScrollRect on the same object");
            return false;
        }
    }
    if (!_scrollRectRect) {
        _scrollRectRect = object().getComponent<RectTransform>();
        if (!_scrollRectRect) {
            if (report) log().error(where + ": the scroll view has no RectTransform");
            return false;
        }
    }
    if (!_container) {
        _container = _scrollRectComponent->content();
        if (!_container) {
            if (report) log().error(where + ": the scroll view has no content");
            return false;
        }
    }
    if (dragListener_ == 0) {
        Ref<ScrollSnapRect> self = this;
        dragListener_ = _scrollRectComponent->addDragListener({
            [self](const ScrollRect::DragEvent&) {
                if (self) self->OnBeginDrag();
            },
            [self](const ScrollRect::DragEvent&) {
                if (self) self->OnDrag();
            },
            [self](const ScrollRect::DragEvent&) {
                if (self) self->OnEndDrag();
            },
        });
    }
    _pageCount = static_cast<int>(_container->object().children().size());
    // Pages run left to right unless the view scrolls vertically only.
    _horizontal = _scrollRectComponent->horizontal || !_scrollRectComponent->vertical;
    return true;
}

void ScrollSnapRect::start() {
    CheckScroll = true;
    const std::string where = "ScrollSnapRect on " + object().path();
    if (!bind(true)) return;
    if (static_cast<int>(page.size()) < kExpectedPages)
        log().error(where + ": " + std::to_string(page.size()) + " pages listed, " +
                    std::to_string(kExpectedPages) + " expected");
    if (_pageCount == 0) log().error(where + ": the scroll view's content has no pages");
    Setpage();
    _lerp = false;

    Ref<ScrollSnapRect> self = this;
    if (SceneObject* next = nextButton.get()) {
        if (Button* button = next->getComponent<Button>()) {
            button->addListener([self] {
                if (!self) return;
                self->LerpToPage(self->_currentPage + 1);
                self->count = self->count + 1;
                self->DisablePAge();
            });
        } else {
            log().error(where + ": nextButton " + next->path() + " has no Button");
        }
    }
    for (int i = 0; i < static_cast<int>(page.size()); ++i)
        if (i != _currentPage) showPage(i, false);
    if (SceneObject* prev = prevButton.get()) {
        if (Button* button = prev->getComponent<Button>()) {
            button->addListener([self] {
                if (!self) return;
                self->LerpToPage(self->_currentPage - 1);
                self->count = std::max(self->count - 1, 0);
                self->DisablePAgePRe();
            });
        } else {
            log().error(where + ": prevButton " + prev->path() + " has no Button");
        }
    }
}

void ScrollSnapRect::Setpage() {
    UpdatePAge();
    // Called on the return to the map too, possibly before this pager's first frame: bind quietly here,
    // the first frame reports what is missing.
    if (!bind(false)) return;
    SetPagePositions();
    SetPage(startingPage);
}

void ScrollSnapRect::UpdatePAge() {
    const int maxLevel = engine().settings().getInt(progress::kValueMaxLevel);
    if (maxLevel >= 0) {
        startingPage = 0;
        count = 0;
    }
    for (int p = 1; p <= kLastPage; ++p) {
        if (maxLevel >= p * kLevelsPerPage + 1) {
            startingPage = p;
            count = p;
        }
    }
    if (startingPage < 0 || startingPage >= static_cast<int>(page.size())) {
        log().error("ScrollSnapRect on " + object().path() + ": no page " + std::to_string(startingPage) +
                    " to open on (" + std::to_string(page.size()) + " pages listed)");
        return;
    }
    showPage(startingPage, true);
}

void ScrollSnapRect::disableALl() {
    for (const Ref<SceneObject>& p : page) setVisible(p, false);
}

void ScrollSnapRect::SetPagePositions() {
    RectTransform* container = _container.get();
    if (!container) return;
    // The window in its own layout units (a scale animation on a parent must not change the layout).
    const Rect window = RectTransform::frameOf(object()).local;
    const int w = static_cast<int>(window.w);
    const int h = static_cast<int>(window.h);

    int containerWidth = 0;
    int containerHeight = 0;
    int offset = 0;
    if (_horizontal) {
        containerWidth = w * _pageCount;
        offset = w / 2;
        _fastSwipeThresholdMaxLimit = w;
    } else {
        containerHeight = h * _pageCount;
        offset = h / 2;
        _fastSwipeThresholdMaxLimit = h;
    }
    // The positions below are offsets from the centre of the window (content) and of the content (pages),
    // so the pager owns those anchors whatever the scene set up.
    container->setAnchor({0.5f, 0.5f});
    container->pivot = {0.5f, 0.5f};
    container->sizeDelta = {static_cast<float>(containerWidth), static_cast<float>(containerHeight)};
    container->anchoredPosition = {static_cast<float>(containerWidth / 2),
                                   static_cast<float>(containerHeight / 2)};

    // Page i sits i windows from the content's first edge (y grows downward, so vertical pages run down);
    // showing it means moving the content the opposite way.
    _pagePositions.clear();
    const auto& children = container->object().children();
    for (int i = 0; i < _pageCount; ++i) {
        const Vec2 at = _horizontal ? Vec2{static_cast<float>(i * w - containerWidth / 2 + offset), 0}
                                    : Vec2{0, static_cast<float>(i * h - containerHeight / 2 + offset)};
        SceneObject* child = children[static_cast<size_t>(i)];
        if (auto* rect = child->getComponent<RectTransform>()) {
            rect->setAnchor({0.5f, 0.5f});
            rect->pivot = {0.5f, 0.5f};
            rect->anchoredPosition = at;
        } else {
            log().error("ScrollSnapRect on " + object().path() + ": page " + child->path() +
                        " has no RectTransform");
        }
        _pagePositions.push_back({-at.x, -at.y});
    }
}

void ScrollSnapRect::SetPage(int aPageIndex) {
    if (_pagePositions.empty() || !_container) return;
    aPageIndex = std::clamp(aPageIndex, 0, static_cast<int>(_pagePositions.size()) - 1);
    _container->anchoredPosition = _pagePositions[static_cast<size_t>(aPageIndex)];
    _currentPage = aPageIndex;
    // A jump replaces any glide still under way, which would otherwise pull the view back.
    _lerp = false;
}

void ScrollSnapRect::LerpToPage(int aPageIndex) {
    if (_pagePositions.empty()) return;
    aPageIndex = std::clamp(aPageIndex, 0, static_cast<int>(_pagePositions.size()) - 1);
    _lerpTo = _pagePositions[static_cast<size_t>(aPageIndex)];
    _lerp = true;
    _currentPage = aPageIndex;
    // The page buttons keep only a window of pages active; a swipe may land outside it.
    showPage(aPageIndex, true);
}

int ScrollSnapRect::GetNearestPage() const {
    const Vec2 now = containerPosition();
    int nearest = _currentPage;
    float best = 0;
    for (size_t i = 0; i < _pagePositions.size(); ++i) {
        const float d = squaredDistance(now, _pagePositions[i]);
        if (i == 0 || d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

Vec2 ScrollSnapRect::containerPosition() const {
    const RectTransform* container = _container.get();
    return container ? container->anchoredPosition : Vec2{};
}

void ScrollSnapRect::showPage(int index, bool visible) {
    if (index < 0 || index >= static_cast<int>(page.size())) return;
    setVisible(page[static_cast<size_t>(index)], visible);
}

void ScrollSnapRect::DisablePAge() {
    const int c = _currentPage;
    for (int i = 0; i < c - 1 && i < static_cast<int>(page.size()); ++i) showPage(i, false);
    if (c + 1 < static_cast<int>(page.size()) || c == kLastPage) showPage(c, true);
}

void ScrollSnapRect::DisablePAgePRe() {
    const int c = _currentPage;
    for (int i = c + 2; i < static_cast<int>(page.size()); ++i) showPage(i, false);
    if (c >= 1) showPage(c, true);
    if (c <= 1) showPage(0, true);
}

void ScrollSnapRect::update() {
    if (CheckScroll) {
        SceneObject* prev = prevButton.get();
        SceneObject* next = nextButton.get();
        if ((!prev || !next) && reportedButtons_.first()) {
            log().error("ScrollSnapRect on " + object().path() + ": " + (prev ? "nextButton" : "prevButton") +
                        " is not set");
        }
        if (prev) prev->setActive(_currentPage >= 1);
        if (next) {
            if (_currentPage >= kLastPage) {
                next->setActive(false);
            } else if (count <= 10) {
                next->setActive(true);
            }
        }
    }

    RectTransform* container = _container.get();
    if (_lerp && container) {
        const float t = std::min(decelerationRate * engine().time().deltaTime(), 1.0f);
        const Vec2 from = container->anchoredPosition;
        container->anchoredPosition = {lerp(from.x, _lerpTo.x, t), lerp(from.y, _lerpTo.y, t)};
        if (squaredDistance(container->anchoredPosition, _lerpTo) < kSnapDistanceSquared) {
            container->anchoredPosition = _lerpTo;
            _lerp = false;
            if (ScrollRect* view = _scrollRectComponent.get()) view->stopMovement();
        }
    }
}

void ScrollSnapRect::OnBeginDrag() {
    _lerp = false;
    _dragging = false;
    beginPosition_ = containerPosition();
}

void ScrollSnapRect::OnDrag() {
    if (_dragging) return;
    _dragging = true;
    _timeStamp = static_cast<float>(engine().time().unscaledTime());
    _startPosition = beginPosition_;
}

void ScrollSnapRect::OnEndDrag() {
    const Vec2 now = containerPosition();
    // Positive when the content moved towards the later pages (left, or up).
    const float d = _horizontal ? _startPosition.x - now.x : _startPosition.y - now.y;
    const float elapsed = static_cast<float>(engine().time().unscaledTime()) - _timeStamp;
    // A drag that never moved has no start of its own; it only settles on the nearest page.
    if (_dragging && elapsed < fastSwipeThresholdTime && std::abs(d) > fastSwipeThresholdDistance &&
        std::abs(d) < _fastSwipeThresholdMaxLimit) {
        LerpToPage(d > 0 ? _currentPage + 1 : _currentPage - 1);
    } else {
        LerpToPage(GetNearestPage());
    }
    _dragging = false;
}

}  // namespace engine
