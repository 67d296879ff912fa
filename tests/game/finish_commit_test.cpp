// The finish's bookkeeping as the file sees it: every commit a kill could stop after must hold a level's
// completion mark together with its diamond count and the total it adds to.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autoplay/autoplay.hpp"
#include "engine/ui/button.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"
#include "support/headless.hpp"
#include "support/progress_file.hpp"

namespace engine::test {
namespace {

Engine::Options onDisk(const std::filesystem::path& dataDir) {
    Engine::Options o;
    o.dataDir = dataDir;
    return o;
}

// A base of its own, so the folder exists before the engine and outlives it.
struct DataFolder {
    TempDir dir;
};

class FinishCommitTest : protected DataFolder, public GameTest {
  protected:
    FinishCommitTest() : GameTest(onDisk(dir.path())) {
        // What the file holds after each commit of the session.
        engine.settings().setCommitHook([this](SettingsStore::CommitStage stage) {
            if (stage == SettingsStore::CommitStage::Committed)
                committed.push_back(readProgressFile(engine.settings().file()));
        });
    }
    ~FinishCommitTest() override { engine.settings().setCommitHook(nullptr); }

    std::vector<ProgressFile> committed;
};

TEST_F(FinishCommitTest, EveryCommitHoldsTheMarkWithItsDiamonds) {
    startGame();
    pressLevel(1);
    run(0.3f);
    object("LevelCanvas/HelpPanel/Card/Close").getComponent<Button>()->press();
    autoplay(engine).setEnabled(true);
    for (int i = 0; i < 60 * 60 && !engine.settings().hasKey(progress::itemsLevel(1)); ++i) frames(1);
    ASSERT_EQ(engine.settings().getString(progress::itemsLevel(1)), "True") << "level 1 was not finished";

    bool markSeen = false;
    for (size_t n = 0; n < committed.size(); ++n) {
        SCOPED_TRACE("commit " + std::to_string(n + 1));
        EXPECT_EQ(progressFaults(committed[n]), std::vector<std::string>{});
        markSeen |= committed[n].has(progress::itemsLevel(1));
    }
    EXPECT_TRUE(markSeen) << "the finish committed nothing";
    EXPECT_GT(committed.back().number(progress::itemsCountLevel(1)), 0);
}

}  // namespace
}  // namespace engine::test
