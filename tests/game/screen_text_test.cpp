// What the screens show, measured in the real game scene with the game's fonts: every shown label's text
// fits its rect, and nothing folded away or covered leaves text or steals a tap.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backends/desktop/house_ads.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/demo.hpp"
#include "game/flow/menu_scripts.hpp"
#include "game/parts/erase_dialog.hpp"
#include "game/parts/share_screen_shoot.hpp"
#include "services/ads.hpp"
#include "support/label_fit.hpp"
#include "support/side_panels_support.hpp"

namespace engine::test {
namespace {

// The base members are named again in the public section because the functions in kScreens are
// lambdas outside the class and act on the fixture from there. A new screen that needs another
// protected step has to add it here.
class ScreenTextTest : public GameOverPanelTest {
  public:
    // The steps the table of screens below takes.
    using GameOverPanelTest::enterLevel;
    using GameOverPanelTest::fall;
    using GameOverPanelTest::screens;
    using GameOverPanelTest::shop;
    using GameTest::engine;
    using GameTest::frames;
    using GameTest::object;
    using GameTest::pressLevel;
    using GameTest::run;
    using GameTest::startGame;

    // The engine belongs to a base class, so it is already constructed when the label check takes
    // it.
    ScreenTextTest() : fit(engine) {}

    // Puts each entry on its own indented line for a failure message; an empty list gives an empty
    // string.
    std::string joined(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& line : lines) out += "\n  " + line;
        return out;
    }
    // Presses the button component directly, without a tap at a position. A missing button records
    // a fatal failure but leaves only this helper: the calling step goes on.
    void pressPath(const std::string& path) {
        Button* button = object(path).getComponent<Button>();
        ASSERT_NE(button, nullptr) << path;
        button->press();
    }
    /// The shown label at `path`, as measured; fails when it is not shown.
    LabelFit label(const std::string& path) {
        // The range is evaluated before the loop variable exists, so fit.labels() is the member's;
        // inside the loop the same name means one measured label.
        for (const LabelFit& fit : fit.labels())
            if (fit.object->path() == path) return fit;
        // A fatal assertion needs a void function, so the failure is recorded without one and an
        // empty measurement is returned. The caller carries on with that.
        ADD_FAILURE() << "no shown label at " << path;
        return {};
    }
    // The cast is unchecked: it relies on the engine's ad service being a HouseAds in these tests.
    HouseAds& house() { return static_cast<HouseAds&>(ads(engine)); }
    // Waits a tenth of a second longer than the load time currently set, so changed timings must
    // be in place before the call.
    void waitForAds() { run(house().timing().loadSeconds + 0.1f); }

    LabelFitCheck fit;
};

// One row of the table: reach starts from a fresh fixture and must leave the screen showing,
// because the tests measure as soon as it returns.
struct Screen {
    const char* name;
    std::function<void(ScreenTextTest&)> reach;
};

// GoogleTest finds this by the argument's type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

class EveryScreenTest : public ScreenTextTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(EveryScreenTest, NoShownLabelIsWiderOrTallerThanItsRect) {
    GetParam().reach(*this);
    const std::vector<std::string> misfits = fit.misfits();
    EXPECT_TRUE(misfits.empty()) << "labels that do not fit:" << joined(misfits);
    // Without this an empty list of labels would pass as "no misfits", and a step that failed to
    // open its screen could go unnoticed.
    EXPECT_FALSE(fit.labels().empty()) << "no label measured: the screen was not reached";
}

// Both parameterised tests run each row, so a new screen needs only a new entry. The name becomes
// part of the test's name and must be unique, with letters, digits and underscores only. An ASSERT
// inside a step ends that step alone; the test body still measures afterwards.
const Screen kScreens[] = {
    {"MapOnAFirstStart", [](ScreenTextTest& t) { t.startGame(); }},
    {"MainMenu",
     [](ScreenTextTest& t) {
         t.startGame();
         t.pressPath("MapCanvas/MenuLevel/MenuButton");
         t.run(0.6f);
     }},
    {"Options",
     [](ScreenTextTest& t) {
         t.startGame();
         // Options sits in the main menu, so the menu is opened first; no frame has to pass
         // between the two presses.
         t.pressPath("MapCanvas/MenuLevel/MenuButton");
         t.pressPath("MapCanvas/MenuMain/Options");
         t.run(0.6f);
     }},
    {"HelpPanel",
     [](ScreenTextTest& t) {
         t.startGame();
         // The help-seen setting is left unset here, which is what makes the first entry show the
         // help card.
         t.pressLevel(1);
         t.run(0.5f);
     }},
    {"LevelRunning",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         t.run(0.5f);
     }},
    {"GameOverCard",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         t.fall();
     }},
    {"SnailShop",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         t.fall();
         t.screens().GetSnail();
         t.run(0.5f);
     }},
    {"GameOverCardAfterTheSnailShop",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         t.fall();
         t.screens().GetSnail();
         t.run(0.5f);
         // Going into the shop and back catches what the shop might leave behind on the card,
         // which the plain GameOverCard row cannot show.
         t.screens().BackToGameOverFromSnail();
         t.run(0.5f);
     }},
    {"SnailEarned",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         t.fall();
         t.screens().GetSnail();
         t.run(0.5f);
         t.shop().FreeVideo();
         t.run(0.5f);
     }},
    {"CharacterUnlocked",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         SceneObject* banner = CharacterManager::_instance->FaceUnLockLevel.get();
         ASSERT_NE(banner, nullptr);
         // Switched on by hand, so no character has to be unlocked through play; the frame after
         // it lets the change take effect before measuring.
         banner->setActive(true);
         t.frames(1);
     }},
    {"CharacterPanel",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         t.fall();
         t.screens().SelectCharacter();
         t.run(0.6f);
     }},
    {"MapZoom",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         t.fall();
         t.screens().ZoomMapGameOver();
         t.run(1.0f);
     }},
    {"EveryLevelDone",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         // Shown directly, without finishing the levels.
         t.object("LevelCanvas/LevelComplete").setActive(true);
         t.frames(1);
     }},
    {"ShareNotice",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         t.fall();
         ShareScreenShoot& share = *t.object("Managers/ShareScreenShoot").getComponent<ShareScreenShoot>();
         // A sample path stands in for a real saved picture, so the notice is measured with a long
         // line and no file is needed.
         share.noticeText->setText(
             "Picture saved:\n/home/someone/.local/share/arrowdash/2026-12-24-064901.png");
         share.notice->setActive(true);
         t.frames(1);
     }},
    {"BottomBanner",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         t.waitForAds();
         ASSERT_NE(t.engine.scene().find(HouseAds::kBannerName), nullptr);
     }},
    {"NoVideoAndNoNetworkDialogs",
     [](ScreenTextTest& t) {
         t.startGame();
         Demo::_instance->CheckNoloadVideoDialog->setActive(true);
         Demo::_instance->checkNetwork->setActive(true);
         t.frames(1);
     }},
    {"Leaderboard",
     [](ScreenTextTest& t) {
         t.startGame();
         t.pressPath("MapCanvas/MenuLevel/MenuButton");
         t.pressPath("MapCanvas/MenuMain/Leaderboard");
         t.run(0.6f);
     }},
    {"MenuScene",
     [](ScreenTextTest& t) {
         ASSERT_TRUE(t.engine.loadSceneNow("Menu"));
         t.frames(1);
     }},
    {"EraseQuestion",
     [](ScreenTextTest& t) {
         t.startGame();
         ASSERT_NE(EraseDialog::_instance.get(), nullptr);
         EraseDialog::_instance->Open();
         t.frames(1);
     }},
    {"PauseCard",
     [](ScreenTextTest& t) {
         t.enterLevel(0);
         // The key press is handled by the next frame, so the card can be checked only after it.
         t.engine.input().pressKey("p");
         t.frames(1);
         ASSERT_TRUE(t.object("LevelCanvas/PausePanel/Card").activeInHierarchy());
     }},
    {"FullScreenAd",
     [](ScreenTextTest& t) {
         t.startGame();
         // The full-screen ad without its ten-minute wait: only how it looks matters here.
         HouseAds::Timing unpaced = t.house().timing();
         // Only the two waits between ads become 0. The load time stays as it was, so the ad still
         // has to load before it can be shown.
         unpaced.firstInterstitialSeconds = unpaced.interstitialGapSeconds = 0;
         t.house().setTiming(unpaced);
         t.waitForAds();
         Demo::_instance->showIntertitial();
         t.frames(1);
         ASSERT_NE(t.engine.scene().find(HouseAds::kInterstitialName), nullptr);
     }},
    {"RewardedVideo",
     [](ScreenTextTest& t) {
         t.startGame();
         t.waitForAds();
         ads(t.engine).show("rewardedVideo", {});
         // Long enough for the video to be under way, short enough that it is still in the scene
         // for the check below.
         t.run(1.0f);
         ASSERT_NE(t.engine.scene().find(HouseAds::kVideoName), nullptr);
     }},
};

INSTANTIATE_TEST_SUITE_P(Screens, EveryScreenTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// A caption inside a rounded button keeps clear of its round ends: at least a quarter of the button's height
// from each end ("Reduce motion: off" and "More games" touched them).
TEST_P(EveryScreenTest, CaptionsKeepAMarginInsideRoundedButtons) {
    GetParam().reach(*this);
    std::vector<std::string> tight;
    const std::vector<UiElement> shown = ui(engine).elements();
    for (const LabelFit& label : fit.labels()) {
        SceneObject* holder = label.object->parent();
        // A label without a parent has no button around it and is skipped. Only the direct parent
        // counts: a caption nested deeper is not checked here.
        const Image* pill = holder ? holder->getComponent<Image>() : nullptr;
        if (!pill || pill->spriteName() != "Button" || !holder->getComponent<Button>()) continue;
        for (const UiElement& element : shown) {
            if (element.object != holder) continue;
            const Rect& b = element.rect;
            // A button at x 100, 300 wide and 80 high has a margin of 20, so the drawn text must
            // lie between 120 and 380. Text exactly on either limit passes.
            const float margin = b.h / 4;
            if (label.drawn.x < b.x + margin || label.drawn.x + label.drawn.w > b.x + b.w - margin)
                tight.push_back(std::string(label.object->path()) + ": text " +
                                std::to_string(label.drawn.x - b.x) + " to " +
                                std::to_string(b.x + b.w - label.drawn.x - label.drawn.w) +
                                " px from the ends, less than " + std::to_string(margin));
        }
    }
    EXPECT_TRUE(tight.empty()) << "captions at the round ends:" << joined(tight);
}

// The main menu and the options cover the level map's header (its title, the best level, the diamonds):
// every header element lies under an opaque image drawn after it.
TEST_F(ScreenTextTest, TheMainMenuAndTheOptionsHideTheMapHeader) {
    startGame();
    // The order matters: the second pass presses Options in the main menu that the first pass
    // opened.
    for (const char* screen : {"MapCanvas/MenuLevel/MenuButton", "MapCanvas/MenuMain/Options"}) {
        SCOPED_TRACE(screen);
        pressPath(screen);
        run(0.6f);
        const std::vector<UiElement> shown = ui(engine).elements();
        for (const char* header : {"MapCanvas/Title", "MapCanvas/BestCaption", "MapCanvas/Best",
                                   "MapCanvas/DiamondIcon", "MapCanvas/DiamondTotal"}) {
            bool seen = false, covered = false;
            for (const UiElement& element : shown) {
                if (element.object->path() == header) seen = true;
                // Elements without an image and images with an alpha below 1 hide nothing.
                if (!seen || !element.image || element.image->color.a < 1) continue;
                const Rect& h = RectTransform::rectOf(object(header));
                const Rect& c = element.rect;
                // One image has to contain the header's whole rect; several that cover it only
                // together do not count.
                if (c.x <= h.x && c.y <= h.y && c.x + c.w >= h.x + h.w && c.y + c.h >= h.y + h.h)
                    covered = true;
            }
            // A header element missing from the list fails too, since seen then stays false.
            EXPECT_TRUE(seen && covered) << header << " shows through";
        }
    }
}

// The title of the game-over card stays between the Home and Share icons.
TEST_F(ScreenTextTest, GameOverTitleLeavesTheCornerIconsClear) {
    enterLevel(0);
    fall();
    const LabelFit title = label("LevelCanvas/GameOverPanel/Card/Title");
    for (const char* icon : {"LevelCanvas/GameOverPanel/Card/Home", "LevelCanvas/GameOverPanel/Card/Share"}) {
        const Rect rect = RectTransform::rectOf(object(icon));
        // The drawn text is compared, not the label's rect, which may be wider. An overlap without
        // width or height has area 0, so touching an icon's edge is allowed.
        EXPECT_EQ(title.drawn.intersect(rect).w * title.drawn.intersect(rect).h, 0) << icon;
    }
}

// The snail is a slower runner the player steers: no text promises it plays the level by itself.
TEST_F(ScreenTextTest, TheSnailIsDescribedAsTheSlowSteadyRunnerItIs) {
    enterLevel(0);
    int described = 0;
    // Walks the whole scene with an explicit stack, starting from the roots. Nothing tests whether
    // an object is active, so texts on panels that are still closed are read as well.
    std::vector<SceneObject*> open(engine.scene().roots().begin(), engine.scene().roots().end());
    while (!open.empty()) {
        // The reference is to the object itself, not to the slot in the vector, so it stays valid
        // through the pop and the insert that follow.
        SceneObject& o = *open.back();
        open.pop_back();
        open.insert(open.end(), o.children().begin(), o.children().end());
        const Text* text = o.getComponent<Text>();
        if (!text) continue;
        EXPECT_EQ(text->text().find("for you"), std::string::npos) << o.path() << ": " << text->text();
        if (text->text().find("slow, steady") != std::string::npos) ++described;
    }
    // Exactly two: a description that is lost fails, and so does a third text with the same words.
    EXPECT_EQ(described, 2) << "the snail shop and the snail-earned panel say what a snail is";
}

}  // namespace
}  // namespace engine::test
