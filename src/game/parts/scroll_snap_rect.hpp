#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"
#include "engine/vec.hpp"

namespace engine {

class RectTransform;
class ScrollRect;

/// Turns the level map's scroll view into a pager of whole pages: snaps with a glide, turns a short fast
/// swipe into a page move, drives the previous and next buttons, and opens on the page of the highest level.
class ScrollSnapRect : public Component {
  public:
    static InstanceSlot<ScrollSnapRect> _instance;

    int startingPage = 0;
    /// A swipe shorter than this (seconds) can be a fast swipe.
    float fastSwipeThresholdTime = 0.3f;
    /// A fast swipe must move more than this (canvas units).
    int fastSwipeThresholdDistance = 100;
    float decelerationRate = 10;
    Ref<SceneObject> prevButton;
    Ref<SceneObject> nextButton;
    /// The page objects, in page order.
    std::vector<Ref<SceneObject>> page;
    /// While set, the every-frame routine keeps the previous and next buttons up to date.
    bool CheckScroll = false;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    /// Re-initialises the pager on the page of the highest level reached.
    void Setpage();
    /// Computes startingPage and count from "ValueMaxLevel" and shows that page.
    void UpdatePAge();
    /// Hides every page.
    void disableALl();

    /// The page the pager is on or gliding to.
    int currentPage() const { return _currentPage; }
    /// A snap glide is running.
    bool gliding() const { return _lerp; }

  private:
    void SetPagePositions();
    void SetPage(int aPageIndex);
    void LerpToPage(int aPageIndex);
    int GetNearestPage() const;
    void DisablePAge();
    void DisablePAgePRe();
    void OnBeginDrag();
    void OnEndDrag();
    void OnDrag();
    /// Finds the scroll view, its rect and its content on this object; with `report`, logs what is missing.
    bool bind(bool report);
    void showPage(int index, bool visible);
    Vec2 containerPosition() const;

    int _fastSwipeThresholdMaxLimit = 0;
    Ref<ScrollRect> _scrollRectComponent;
    Ref<RectTransform> _scrollRectRect;
    Ref<RectTransform> _container;
    bool _horizontal = true;
    int _pageCount = 0;
    int _currentPage = 0;
    bool _lerp = false;
    Vec2 _lerpTo;
    std::vector<Vec2> _pagePositions;
    bool _dragging = false;
    float _timeStamp = 0;
    Vec2 _startPosition;
    int count = 0;

    /// The content's position when the drag began: the view has already moved the content by the time the
    /// first movement reaches this pager, so the start of a swipe is taken from here.
    Vec2 beginPosition_;
    int dragListener_ = 0;
    LogOnce reportedButtons_;
};

}  // namespace engine
