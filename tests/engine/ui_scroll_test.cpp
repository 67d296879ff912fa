#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/ui_test_support.hpp"

namespace engine {
namespace {

// A level pager: an 800 x 600 view at the top left of the screen over three 800-pixel pages, with a level
// button on the first page and one on the second (outside the view until scrolled).
class ScrollTest : public testing::UiTest {
  protected:
    ScrollTest() {
        SceneObject& canvas = makeCanvas("Canvas");
        SceneObject& viewObject = makePanel(canvas, "View", {0, 0, 800, 600});
        viewObject.addComponent<Image>();
        view = &viewObject.addComponent<ScrollRect>();
        view->vertical = false;
        SceneObject& pages = makePanel(viewObject, "Pages", {0, 0, 2400, 600});
        content = pages.getComponent<RectTransform>();
        view->setContent(content);
        makeButton(pages, "Level1", {100, 100, 200, 200});
        makeButton(pages, "Level9", {900, 100, 200, 200});
        view->addDragListener({
            [this](const ScrollRect::DragEvent& e) { record("begin", e); },
            [this](const ScrollRect::DragEvent& e) { record("drag", e); },
            [this](const ScrollRect::DragEvent& e) { record("end", e); },
        });
    }

    void record(const char* what, const ScrollRect::DragEvent& e) {
        std::ostringstream out;
        out << what << " at " << e.position.x << "," << e.position.y << " by " << e.delta.x << ","
            << e.delta.y << " from " << e.pressPosition.x << "," << e.pressPosition.y
            << (view->dragging() ? " dragging" : "");
        events.push_back(out.str());
    }

    void press(Vec2 at) {
        engine.input().pressPointer(at);
        frame();
    }
    void moveTo(Vec2 at) {
        engine.input().movePointer(at);
        frame();
    }
    void release(Vec2 at) {
        engine.input().releasePointer(at);
        frame();
    }
    /// Presses at `from`, moves in `steps` frames to `to`, and releases there.
    void swipe(Vec2 from, Vec2 to, int steps) {
        press(from);
        for (int i = 1; i <= steps; ++i)
            moveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        release(to);
    }
    float contentX() const { return content->worldRect().x; }

    ScrollRect* view = nullptr;
    RectTransform* content = nullptr;
    std::vector<std::string> events;
};

TEST_F(ScrollTest, MovedPressBecomesBeginDragEndInOrder) {
    view->inertia = false;
    press({600, 300});
    moveTo({595, 302});  // within the threshold: still a press
    EXPECT_TRUE(events.empty());
    moveTo({580, 300});
    moveTo({580, 300});  // no motion, no event
    moveTo({400, 300});
    release({390, 300});

    EXPECT_EQ(events, (std::vector<std::string>{
                          "begin at 580,300 by -20,0 from 600,300 dragging",
                          "drag at 580,300 by 0,0 from 600,300 dragging",
                          "drag at 400,300 by -180,0 from 600,300 dragging",
                          "drag at 390,300 by -10,0 from 600,300 dragging",
                          "end at 390,300 by 0,0 from 600,300",
                      }));
    // The content followed the pointer from the press point, up to where it was released.
    EXPECT_EQ(contentX(), -210);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(ui(engine).dragged(), nullptr);
}

TEST_F(ScrollTest, PressWithoutMotionClicksOnRelease) {
    press({150, 150});
    EXPECT_TRUE(pressed.empty()) << "inside a scroll view the click waits for the release";
    moveTo({155, 147});  // a shaky finger is still a click
    release({155, 147});
    EXPECT_EQ(pressed, std::vector<std::string>{"Level1"});
    EXPECT_TRUE(events.empty());

    // A drag that starts on a button scrolls and does not press it.
    swipe({150, 150}, {100, 150}, 2);
    EXPECT_EQ(pressed, std::vector<std::string>{"Level1"});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().substr(0, 5), "begin");
}

TEST_F(ScrollTest, ContentIsClampedToItsBounds) {
    view->inertia = false;
    swipe({400, 300}, {700, 300}, 3);  // nothing to the left of the first page
    EXPECT_EQ(contentX(), 0);
    EXPECT_EQ(view->normalizedPosition().x, 0);

    swipe({700, 300}, {0, 300}, 2);
    swipe({700, 300}, {0, 300}, 2);
    swipe({700, 300}, {0, 300}, 2);
    EXPECT_EQ(contentX(), 800 - 2400);
    EXPECT_EQ(view->normalizedPosition().x, 1);

    // Vertical scrolling is off: the content never moves down.
    swipe({400, 100}, {400, 500}, 2);
    EXPECT_EQ(content->worldRect().y, 0);
}

TEST_F(ScrollTest, NormalizedPositionPlacesTheContent) {
    struct Case {
        float normalized;
        float contentX;
        float readBack;
    };
    for (const Case& c :
         {Case{0, 0, 0}, Case{0.5f, -800, 0.5f}, Case{1, -1600, 1}, Case{2, -1600, 1}, Case{-1, 0, 0}}) {
        view->setNormalizedPosition({c.normalized, 0});
        EXPECT_EQ(contentX(), c.contentX) << c.normalized;
        EXPECT_EQ(view->normalizedPosition().x, c.readBack) << c.normalized;
    }
}

TEST_F(ScrollTest, ReleasedContentCoastsToAStop) {
    swipe({700, 300}, {400, 300}, 3);  // 100 px a frame
    const float released = contentX();
    EXPECT_LT(view->velocity().x, -1000);

    float previous = released;
    float speed = std::abs(view->velocity().x);
    int frames = 0;
    while (view->velocity().x != 0 && frames < 600) {
        frame();
        ++frames;
        EXPECT_LE(contentX(), previous);
        EXPECT_LE(std::abs(view->velocity().x), speed);
        previous = contentX();
        speed = std::abs(view->velocity().x);
    }
    EXPECT_LT(contentX(), released - 100);
    EXPECT_GE(contentX(), -1600);
    EXPECT_LT(frames, 600) << "coasting never stopped";

    // A press stops the coasting at once.
    view->setNormalizedPosition({0, 0});
    swipe({700, 300}, {400, 300}, 3);
    ASSERT_NE(view->velocity().x, 0);
    press({400, 300});
    const float held = contentX();
    frame();
    EXPECT_EQ(contentX(), held);
    EXPECT_EQ(view->velocity().x, 0);
}

TEST_F(ScrollTest, WithoutInertiaContentStopsAtTheRelease) {
    view->inertia = false;
    swipe({700, 300}, {400, 300}, 3);
    const float released = contentX();
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(contentX(), released);
}

TEST_F(ScrollTest, ContentOutsideTheViewIsClippedUntilScrolledIn) {
    // Level9 sits at x 900..1100 on screen, beyond the 800-pixel view.
    EXPECT_EQ(ui(engine).topmostAt({950, 150}), nullptr);
    tap({950, 150});
    EXPECT_TRUE(pressed.empty());

    view->setNormalizedPosition({0.5f, 0});  // the second page
    ASSERT_NE(ui(engine).topmostAt({150, 150}), nullptr);
    EXPECT_EQ(ui(engine).topmostAt({150, 150})->name(), "Level9");
    tap({150, 150});
    EXPECT_EQ(pressed, std::vector<std::string>{"Level9"});
}

TEST_F(ScrollTest, ListenersHearAnEndWhenTheViewGoesAwayMidDrag) {
    press({600, 300});
    moveTo({500, 300});
    view->object().setActive(false);
    moveTo({400, 300});
    release({400, 300});
    EXPECT_EQ(events, (std::vector<std::string>{
                          "begin at 500,300 by -100,0 from 600,300 dragging",
                          "drag at 500,300 by 0,0 from 600,300 dragging",
                          "end at 500,300 by 0,0 from 600,300",
                      }));

    // A removed listener hears nothing more.
    view->object().setActive(true);
    view->removeDragListener(1);
    swipe({600, 300}, {400, 300}, 2);
    EXPECT_EQ(events.size(), 3u);
}

}  // namespace
}  // namespace engine
