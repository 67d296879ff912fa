// The in-level character swap in the real game scene: leaving the "UnLock" piece of shipped level 10 as the
// highest level reached swaps in character 3 and records its unlock, unless character 3 cannot be made.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "game/flow/player_controller.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"
#include "support/headless.hpp"

namespace engine::test {
namespace {

struct SwapCase {
    const char* what;
    bool templateBroken;
};

/// A resource folder laid over the shipped one; with `broken`, character 3's template is not JSON.
struct Overlay {
    explicit Overlay(bool broken) {
        if (!broken) return;
        std::filesystem::create_directories(dir.path() / "Prefabs/Character");
        std::ofstream(dir.path() / "Prefabs/Character/3.json") << "not a template";
    }
    Engine::Options options() const {
        Engine::Options o;
        o.resourceOverlay = dir.path();
        return o;
    }
    TempDir dir;
};

class SwapTest : private Overlay, public GameTest, public ::testing::WithParamInterface<SwapCase> {
  protected:
    SwapTest() : Overlay(GetParam().templateBroken), GameTest(Overlay::options()) {}
};

TEST_P(SwapTest, TheNewCharacterTakesOverOrNothingChanges) {
    engine.settings().setInt(progress::kValueMaxLevel, 10);
    engine.settings().setInt(progress::kHelpPanel, 1);
    engine.settings().setInt(progress::kFBCharacter, 0);  // no sign-in grant: it would announce character 3
    startGame();
    pressLevel(10);
    run(1.5f);
    const auto players = engine.scene().findAllWithTag("Player");
    ASSERT_EQ(players.size(), 1u);
    if (GetParam().templateBroken) {
        EXPECT_EQ(players.front()->name(), "0") << "the running character stays";
        EXPECT_FALSE(engine.settings().hasKey(progress::unlocked(2)));
        EXPECT_TRUE(logged("no template Prefabs/Character/3 to swap in"));
    } else {
        EXPECT_EQ(players.front()->name(), "3(Clone)");
        EXPECT_EQ(engine.settings().getInt(progress::unlocked(2)), 1);
    }
    EXPECT_NE(PlayerController::_instance.get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Templates, SwapTest,
                         ::testing::Values(SwapCase{"there", false}, SwapCase{"broken", true}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace engine::test
