#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/widgets.hpp"
#include "game/parts/scroll_snap_rect.hpp"
#include "game/rules/progress.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

constexpr float kPageWidth = 1080;
constexpr Rect kWindow{0, 440, 1080, 1200};

// The level map's pager: a 1080 x 1200 scroll view over a content object with the pages as children,
// and the previous and next buttons beside it. Content and pages keep the default centred anchors and
// pivot; the pager lays them out.
class PagerTest : public test::HeadlessTest {
  protected:
    explicit PagerTest(int pageCount = 12) {
        SceneObject& canvas = engine.scene().create("Canvas");
        canvas.addComponent<Canvas>();
        SceneObject& viewObject = engine.scene().create("LevelScroll", &canvas);
        viewObject.addComponent<RectTransform>().placeTopLeft(kWindow);
        viewObject.addComponent<Image>();
        view = &viewObject.addComponent<ScrollRect>();
        SceneObject& contentObject = engine.scene().create("Pages", &viewObject);
        content = &contentObject.addComponent<RectTransform>();
        view->setContent(content);
        for (int i = 0; i < pageCount; ++i) {
            SceneObject& p = engine.scene().create("Page" + std::to_string(i + 1), &contentObject);
            p.addComponent<RectTransform>().sizeDelta = {kWindow.w, kWindow.h};
            pages.push_back(&p);
        }
        pager = &viewObject.addComponent<ScrollSnapRect>();
        for (SceneObject* p : pages) pager->page.emplace_back(p);
        prev = &makeButton(canvas, "PrevPage", {40, 1660, 150, 150});
        next = &makeButton(canvas, "NextPage", {890, 1660, 150, 150});
        pager->prevButton = &prev->object();
        pager->nextButton = &next->object();
    }

    Button& makeButton(SceneObject& parent, const std::string& name, Rect at) {
        SceneObject& object = engine.scene().create(name, &parent);
        object.addComponent<RectTransform>().placeTopLeft(at);
        object.addComponent<Image>();
        return object.addComponent<Button>();
    }

    /// Saves the highest level reached and runs the first frame.
    void open(int maxLevel) {
        engine.settings().setInt(progress::kValueMaxLevel, maxLevel);
        frames(1);
    }

    /// Drags the content by `by` in `steps` frames, one drag event a frame, and releases.
    void drag(Vec2 by, int steps) {
        const Vec2 from{540, 1000};
        view->beginDrag(from, from);
        for (int i = 1; i <= steps; ++i) {
            frames(1);
            view->drag({from.x + by.x * i / steps, from.y + by.y * i / steps});
        }
        frames(1);
        view->endDrag({from.x + by.x, from.y + by.y});
    }

    /// Runs frames until the snap glide is over (at most ten seconds).
    void settle() {
        for (int i = 0; i < 600 && pager->gliding(); ++i) frames(1);
        ASSERT_FALSE(pager->gliding()) << "the glide never ended";
    }

    /// The content position that shows page `k` of twelve.
    static Vec2 positionOf(int k) { return {12 * kPageWidth / 2 - kPageWidth / 2 - k * kPageWidth, 0}; }

    std::vector<bool> activePages() const {
        std::vector<bool> active;
        for (SceneObject* p : pages) active.push_back(p->activeSelf());
        return active;
    }

    ScrollRect* view = nullptr;
    RectTransform* content = nullptr;
    ScrollSnapRect* pager = nullptr;
    Button* prev = nullptr;
    Button* next = nullptr;
    std::vector<SceneObject*> pages;
};

struct OpeningCase {
    const char* what;
    int maxLevel;
    int page;
};

class PagerOpening : public PagerTest, public ::testing::WithParamInterface<OpeningCase> {};

// The pager opens on the page of the highest level reached, and that page fills the visible window.
TEST_P(PagerOpening, OpensOnThePageOfTheHighestLevel) {
    const OpeningCase& c = GetParam();
    open(c.maxLevel);

    EXPECT_EQ(pager->currentPage(), c.page);
    EXPECT_EQ(pager->startingPage, c.page);
    EXPECT_EQ(content->anchoredPosition, positionOf(c.page));
    EXPECT_EQ(pages[static_cast<size_t>(c.page)]->getComponent<RectTransform>()->worldRect(), kWindow);
    std::vector<bool> expected(12, false);
    expected[static_cast<size_t>(c.page)] = true;
    EXPECT_EQ(activePages(), expected);
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

INSTANTIATE_TEST_SUITE_P(Levels, PagerOpening,
                         ::testing::Values(OpeningCase{"first level", 1, 0}, OpeningCase{"level 12", 12, 0},
                                           OpeningCase{"level 13", 13, 1}, OpeningCase{"level 37", 37, 3},
                                           OpeningCase{"last level", 144, 11},
                                           OpeningCase{"beyond the last", 200, 11}),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p) name += *p == ' ' ? '_' : *p;
                             return name;
                         });

TEST_F(PagerTest, PageLayoutPutsPagesSideBySideInsideTheContent) {
    open(1);
    EXPECT_EQ(content->sizeDelta, (Vec2{12 * kPageWidth, 0}));
    for (size_t i = 0; i < pages.size(); ++i) {
        const Rect r = pages[i]->getComponent<RectTransform>()->worldRect();
        EXPECT_EQ(r, (Rect{kWindow.x + kPageWidth * static_cast<float>(i), kWindow.y, kWindow.w, kWindow.h}))
            << "page " << i;
    }
}

// Content and pages placed by their top-left corners, as a scene built by hand would: the pager re-anchors
// them at their centres, so the layout comes out the same.
TEST_F(PagerTest, LayoutDoesNotDependOnTheSceneAnchors) {
    content->placeTopLeft({0, 0, 12 * kPageWidth, kWindow.h});
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i]->getComponent<RectTransform>()->placeTopLeft(
            {kPageWidth * static_cast<float>(i), 0, kWindow.w, kWindow.h});
    open(37);
    EXPECT_EQ(pages[3]->getComponent<RectTransform>()->worldRect(), kWindow);
    drag({-150, 0}, 6);
    settle();
    EXPECT_EQ(pages[4]->getComponent<RectTransform>()->worldRect(), kWindow);
}

struct SwipeCase {
    const char* what;
    float dx;
    int frames;  // one drag event per frame, then the release a frame later
    int page;    // from page 3
};

class PagerSwipe : public PagerTest, public ::testing::WithParamInterface<SwipeCase> {};

// Starting on page 3: a short fast swipe moves one page, anything else settles on the nearest page.
TEST_P(PagerSwipe, SettlesOnTheRightPage) {
    const SwipeCase& c = GetParam();
    open(37);
    drag({c.dx, 0}, c.frames);
    EXPECT_EQ(pager->currentPage(), c.page);
    settle();
    EXPECT_EQ(content->anchoredPosition, positionOf(c.page));
    EXPECT_EQ(view->velocity(), (Vec2{0, 0}));
    // The page the swipe lands on is shown (only page 3 was when it started); the others keep their state.
    EXPECT_TRUE(pages[static_cast<size_t>(c.page)]->activeSelf());
    EXPECT_TRUE(pages[3]->activeSelf());
    for (int k = 0; k < 12; ++k) {
        if (k == 3 || k == c.page) continue;
        EXPECT_FALSE(pages[static_cast<size_t>(k)]->activeSelf()) << k;
    }
}

// Opening on page 3 shows that page only; two swipes back must not land on an empty window.
TEST_F(PagerTest, EveryPageASwipeLandsOnIsShown) {
    open(37);
    for (const int expected : {2, 1}) {
        drag({150, 0}, 6);
        settle();
        EXPECT_EQ(pager->currentPage(), expected);
        EXPECT_TRUE(pages[static_cast<size_t>(expected)]->activeSelf()) << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, PagerSwipe,
    ::testing::Values(SwipeCase{"fast 150 left goes to the next page", -150, 6, 4},
                      SwipeCase{"fast 150 right goes to the previous page", 150, 6, 2},
                      SwipeCase{"slow 150 left snaps back", -150, 24, 3},
                      SwipeCase{"slow 150 right snaps back", 150, 24, 3},
                      SwipeCase{"fast 90 is too short to turn", -90, 3, 3},
                      SwipeCase{"fast drag over a page snaps to the nearest", -1700, 6, 5},
                      SwipeCase{"slow drag past the middle snaps to the next", -600, 30, 4}),
    [](const auto& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p) name += *p == ' ' ? '_' : *p;
        return name;
    });

TEST_F(PagerTest, PointerSwipeTurnsThePage) {
    open(37);
    engine.input().pressPointer({700, 1000});
    frames(1);
    for (int i = 1; i <= 5; ++i) {
        engine.input().movePointer({700.0f - 30.0f * static_cast<float>(i), 1000});
        frames(1);
    }
    engine.input().releasePointer({550, 1000});
    frames(1);
    EXPECT_EQ(pager->currentPage(), 4);
    settle();
    EXPECT_EQ(pages[4]->getComponent<RectTransform>()->worldRect(), kWindow);
}

TEST_F(PagerTest, GlideEndsExactlyOnItsTarget) {
    open(37);
    drag({-400, 0}, 20);  // slow: settles back on page 3 from 400 units away
    frames(1);
    const float remaining = positionOf(3).x - content->anchoredPosition.x;
    EXPECT_GT(remaining, 0.5f);
    EXPECT_LT(remaining, 400);
    EXPECT_TRUE(pager->gliding());
    settle();
    EXPECT_EQ(content->anchoredPosition, positionOf(3));
    EXPECT_EQ(view->velocity(), (Vec2{0, 0}));
    frames(10);
    EXPECT_EQ(content->anchoredPosition, positionOf(3));
}

TEST_F(PagerTest, PageButtonsHideOnTheFirstAndLastPages) {
    open(1);
    frames(1);
    EXPECT_FALSE(prev->object().activeSelf());
    EXPECT_TRUE(next->object().activeSelf());

    for (int i = 0; i < 11; ++i) ASSERT_TRUE(next->press());
    frames(1);
    EXPECT_EQ(pager->currentPage(), 11);
    EXPECT_TRUE(prev->object().activeSelf());
    EXPECT_FALSE(next->object().activeSelf());
    settle();
    EXPECT_EQ(content->anchoredPosition, positionOf(11));
}

TEST_F(PagerTest, ButtonsAreLeftAloneWhileALevelIsPlayed) {
    open(1);
    frames(1);
    pager->CheckScroll = false;
    prev->object().setActive(true);
    frames(2);
    EXPECT_TRUE(prev->object().activeSelf());
}

TEST_F(PagerTest, NextKeepsAWindowOfPages) {
    open(37);
    for (SceneObject* p : pages) p->setActive(true);
    pages[4]->setActive(false);
    pages[2]->setActive(false);  // hidden pages before the window stay hidden

    ASSERT_TRUE(next->press());
    EXPECT_EQ(pager->currentPage(), 4);
    // Pages 0 to 2 hidden, 3 (just before) keeps its state, 4 shown, the later ones unchanged.
    EXPECT_EQ(activePages(),
              (std::vector<bool>{false, false, false, true, true, true, true, true, true, true, true, true}));

    pages[4]->setActive(false);
    ASSERT_TRUE(next->press());
    EXPECT_EQ(activePages(), (std::vector<bool>{false, false, false, false, false, true, true, true, true,
                                                true, true, true}));
}

TEST_F(PagerTest, PreviousKeepsAWindowOfPages) {
    open(73);  // page 6
    for (SceneObject* p : pages) p->setActive(true);
    pages[5]->setActive(false);

    ASSERT_TRUE(prev->press());
    EXPECT_EQ(pager->currentPage(), 5);
    // Pages after 6 hidden, 6 (just after) keeps its state, 5 shown.
    EXPECT_EQ(activePages(), (std::vector<bool>{true, true, true, true, true, true, true, false, false, false,
                                                false, false}));

    // Down to page 1: page 0 comes along; pressing again on page 0 stays there.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(prev->press());
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_EQ(activePages(), (std::vector<bool>{true, true, true, false, false, false, false, false, false,
                                                false, false, false}));
    ASSERT_TRUE(prev->press());
    ASSERT_TRUE(prev->press());
    EXPECT_EQ(pager->currentPage(), 0);
    settle();
    EXPECT_EQ(content->anchoredPosition, positionOf(0));
}

TEST_F(PagerTest, ReturnToTheMapJumpsToTheHighestPageWithoutAGlide) {
    open(1);
    ASSERT_TRUE(next->press());
    frames(3);
    engine.settings().setInt(progress::kValueMaxLevel, 100);
    pager->Setpage();
    EXPECT_EQ(pager->currentPage(), 8);
    EXPECT_EQ(content->anchoredPosition, positionOf(8));
    EXPECT_TRUE(pages[8]->activeSelf());
    frames(30);  // the glide the button started is over
    EXPECT_EQ(content->anchoredPosition, positionOf(8));
}

// Pages running top to bottom: y grows downward, so the next page is below and a swipe up reaches it.
TEST_F(PagerTest, VerticalPagerRunsDownwards) {
    view->horizontal = false;
    view->vertical = true;
    open(37);
    EXPECT_EQ(pages[3]->getComponent<RectTransform>()->worldRect(), kWindow);
    drag({0, -150}, 6);
    EXPECT_EQ(pager->currentPage(), 4);
    settle();
    EXPECT_EQ(pages[4]->getComponent<RectTransform>()->worldRect(), kWindow);
    EXPECT_EQ(pages[5]->getComponent<RectTransform>()->worldRect().y, kWindow.y + kWindow.h);
}

class ShortPagerTest : public PagerTest {
  protected:
    ShortPagerTest() : PagerTest(3) {}
};

TEST_F(ShortPagerTest, TooFewPagesAreReportedAndStayInRange) {
    open(144);
    EXPECT_GE(log().count(LogLevel::Error), 2u);  // the short list and the missing page 11
    EXPECT_EQ(pager->currentPage(), 2);
    for (int i = 0; i < 5; ++i) next->press();
    for (int i = 0; i < 5; ++i) prev->press();
    EXPECT_EQ(pager->currentPage(), 0);
    settle();
    drag({-150, 0}, 4);
    settle();
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_EQ(pages[1]->getComponent<RectTransform>()->worldRect(), kWindow);
}

TEST(PagerSetup, MissingScrollViewIsReported) {
    Engine::Options options;
    options.assetsDir = ARROWDASH_TEST_FIXTURES;
    Engine engine(options);
    log().setEcho(false);
    log().clear();
    SceneObject& object = engine.scene().create("Pager");
    auto& pager = object.addComponent<ScrollSnapRect>();
    engine.frame(test::kFrame);
    engine.frame(test::kFrame);
    pager.Setpage();
    ASSERT_GE(log().count(LogLevel::Error), 1u);
    EXPECT_EQ(log().lines().front().text, "ScrollSnapRect on Pager: no ScrollRect on the same object");
    log().setEcho(true);
}

}  // namespace
}  // namespace engine
