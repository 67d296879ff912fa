// The desktop game services: local profile, local leaderboards in SQLite, the leaderboard screen.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "backends/desktop/desktop_services.hpp"
#include "backends/desktop/local_game_services.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/widgets.hpp"
#include "services/game_services.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Exercises sign-in, score reports and the leaderboard screen, on the engine's own service or on
// separate instances given a database file. Requests are answered through completions in a later
// update, so the helpers ask, run a frame and then read an optional. The service must be
// activated, then signed in, before a report succeeds. Tests of stored scores put the first
// instance in its own block, so that it is gone before the next one opens the same file, as in a
// restart.
class GameServicesTest : public test::HeadlessTest {
  protected:
    GameServicesTest() { installDesktopServices(engine); }
    /// A completion that records what it heard.
    GameServices::Completion record(std::optional<bool>& into) {
        // The completion keeps a reference, so the optional must live until the answer has come;
        // while empty, it means no answer yet.
        return [&into](bool ok) { into = ok; };
    }
    /// One frame, then the completions of `services` (which may be a second instance beside the engine's).
    void pump(LocalGameServices& services) {
        frames(1);
        // An instance made by a test is not one of the engine's systems, so no frame updates it.
        // The engine's own must not be updated again here, or one pump would count as two updates.
        if (&services != engine.system<GameServices>()) services.beforeUpdate();
    }
    bool report(LocalGameServices& services, int64_t score, std::string_view board) {
        std::optional<bool> ok;
        services.reportScore(score, board, record(ok));
        pump(services);
        // Tells a report that was never answered from one answered with false, as both return
        // false to the caller.
        EXPECT_TRUE(ok.has_value());
        return ok.value_or(false);
    }
    void signIn(LocalGameServices& services) {
        std::optional<bool> ok;
        services.activate();
        services.authenticate(record(ok));
        pump(services);
        // A fatal assertion in a helper returns from the helper only; the calling test still goes
        // on.
        ASSERT_EQ(ok, true);
    }
};

TEST_F(GameServicesTest, CompletionsComeOnTheMainThreadInALaterFrameEvenWhenTheGameStandsStill) {
    auto& services = static_cast<LocalGameServices&>(gameServices(engine));
    services.activate();
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> order;
    services.authenticate([&](bool ok) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        order.push_back("signed in at frame " + std::to_string(engine.time().frameCount()));
        // Asked from inside a completion: waits for the frame after.
        services.reportScore(1, "board", [&](bool) {
            order.push_back("reported at frame " + std::to_string(engine.time().frameCount()));
        });
    });
    EXPECT_TRUE(order.empty()) << "never inside the asking call";
    engine.time().setTimeScale(0);
    // The first frame delivers the sign-in, the second the report asked for inside it, and the
    // third would reveal a completion that ran twice.
    frames(3);
    EXPECT_EQ(order, (std::vector<std::string>{"signed in at frame 1", "reported at frame 2"}));
}

TEST_F(GameServicesTest, SignInAndReportsNeedActivationAndSignInFirst) {
    LocalGameServices services(engine, {});
    EXPECT_FALSE(report(services, 5, "board"));  // not activated
    std::optional<bool> ok;
    services.authenticate(record(ok));
    pump(services);
    // Without activation the request is still answered, with false, rather than left open.
    EXPECT_EQ(ok, false);
    services.activate();
    EXPECT_FALSE(report(services, 5, "board"));  // nobody signed in
    signIn(services);
    EXPECT_FALSE(services.player().empty());
    EXPECT_TRUE(report(services, 5, "board"));
    // The same instance has just accepted a report, so the empty id alone makes this one fail.
    EXPECT_FALSE(report(services, 5, ""));  // no leaderboard id
}

TEST_F(GameServicesTest, KeepsEachPlayersBestScorePerLeaderboardAcrossRestarts) {
    test::TempDir dir;
    const fs::path file = dir.path() / "leaderboards.sqlite3";
    // Ids go in as bound parameters: quotes are just characters.
    const std::string odd = "b'); DROP TABLE scores;--";
    {
        LocalGameServices services(engine, file);
        signIn(services);
        // A report that does not beat the best still succeeds: after 13, 7, 41 and 40 the kept
        // score is 13, 13, 41 and 41.
        for (int64_t score : {13, 7, 41, 40}) EXPECT_TRUE(report(services, score, "board"));
        // 2^40 does not fit in 32 bits; cut down to them it would come back as 0.
        EXPECT_TRUE(report(services, int64_t{1} << 40, odd));
        const auto rows = services.scores("board");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].score, 41);
    }
    LocalGameServices again(engine, file);
    // Opening an existing file must not be taken for damage, so the second start logs no error.
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
    signIn(again);
    ASSERT_EQ(again.scores("board").size(), 1u);
    EXPECT_EQ(again.scores("board")[0].score, 41);
    ASSERT_EQ(again.scores(odd).size(), 1u);
    EXPECT_EQ(again.scores(odd)[0].score, int64_t{1} << 40);
}

struct BrokenCase {
    const char* what;
    // Held as a std::string because the content can include zero bytes, which would end a C string
    // early.
    std::string content;
};

class BrokenLeaderboardTest : public GameServicesTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenLeaderboardTest, IsMovedAsideAndAFreshOneStarts) {
    test::TempDir dir;
    const fs::path file = dir.path() / "leaderboards.sqlite3";
    { std::ofstream(file, std::ios::binary) << GetParam().content; }

    LocalGameServices services(engine, file);
    EXPECT_TRUE(services.storageOpen());
    EXPECT_TRUE(log().contains("leaderboard: " + file.string() + " is unusable"));
    // Counted by prefix, so the test does not depend on what follows it in the new name.
    int asideFiles = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        asideFiles += entry.path().filename().string().starts_with("leaderboards.sqlite3.broken-");
    EXPECT_EQ(asideFiles, 1);
    signIn(services);
    // The replacement has to take writes, not merely open.
    EXPECT_TRUE(report(services, 3, "board"));
}

// The explicit length of 16 keeps the zero byte that ends the magic; with the 84 bytes after it
// the content is 100 bytes, the size of a SQLite file header.
INSTANTIATE_TEST_SUITE_P(
    LeaderboardFiles, BrokenLeaderboardTest,
    ::testing::Values(BrokenCase{"garbage", std::string(4096, 'x')},
                      BrokenCase{"bad header",
                                 // SQLite's magic followed by impossible header values.
                                 std::string("SQLite format 3\0", 16) + std::string(84, '\xff')}),
    [](const auto& info) { return std::string(info.index == 0 ? "Garbage" : "BadHeader"); });

TEST_F(GameServicesTest, TablesOfAnotherShapeCountAsBroken) {
    test::TempDir dir;
    const fs::path file = dir.path() / "leaderboards.sqlite3";
    {
        // The service creates the file itself, so everything but the table swapped in below is as
        // it expects.
        LocalGameServices first(engine, file);
        ASSERT_TRUE(first.storageOpen());
    }
    {
        // Someone else's scores table under our name.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // The file remains a valid SQLite database; only the columns of its table give it away.
        EXPECT_EQ(sqlite3_exec(db, "DROP TABLE scores; CREATE TABLE scores(x);", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    LocalGameServices services(engine, file);
    EXPECT_TRUE(services.storageOpen());
    EXPECT_TRUE(log().contains("is unusable"));
    signIn(services);
    EXPECT_TRUE(report(services, 3, "board"));
}

// A sound file the game cannot write this time (a full disk here) is no sign of damage: it stays where it
// is, start after start, and its scores are there once the disk has room again.
TEST_F(GameServicesTest, AFullDiskLeavesTheScoresWhereTheyAre) {
    test::TempDir dir;
    const fs::path file = dir.path() / "leaderboards.sqlite3";
    {
        LocalGameServices services(engine, file);
        signIn(services);
        EXPECT_TRUE(report(services, 41, "board"));
    }
    // The second start shows that the first failed one left the file in place.
    for (int start = 0; start < 2; ++start) {
        // The file size limit applies to a whole process, so a child takes it and the test process
        // can go on writing.
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // No gtest in here: the child opens the file on a full disk and leaves without clean-up.
            std::signal(SIGXFSZ, SIG_IGN);
            // A limit of zero makes writes that would extend a file fail. With SIGXFSZ ignored
            // they return an error instead of killing the child.
            const rlimit full{0, RLIM_INFINITY};
            if (setrlimit(RLIMIT_FSIZE, &full) != 0) _exit(3);
            // The fork copied the parent's log, so it is emptied to leave only what this start
            // says.
            log().clear();
            LocalGameServices services(engine, file);
            // Exit code 0 needs both: the storage did not open and the log says so. Code 3, above,
            // means the limit could not be set.
            _exit(services.storageOpen() ? 1 : log().contains("scores will not be kept") ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // An exit code exists only if the child exited by itself, so a crash is caught here first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened on a full disk, 2: said nothing";
    }
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("leaderboards.sqlite3.broken-"))
            << entry.path();
    LocalGameServices again(engine, file);
    ASSERT_EQ(again.scores("board").size(), 1u);
    EXPECT_EQ(again.scores("board")[0].score, 41);
}

TEST_F(GameServicesTest, LeaderboardScreenListsTheBestScoresAndCloses) {
    auto& services = static_cast<LocalGameServices&>(gameServices(engine));
    signIn(services);
    ASSERT_TRUE(report(services, 13, "board"));
    // The higher score on another board would show up in the list if boards were mixed.
    ASSERT_TRUE(report(services, 99, "other board"));

    services.showLeaderboardUI("board");
    frames(1);
    const std::string screen(LocalGameServices::kScreenName);
    SceneObject* list = engine.scene().find(screen + "/List");
    ASSERT_NE(list, nullptr);
    const std::string text = list->getComponent<Text>()->text();
    // The whole text is compared, so spacing, rank and the closing line break are all part of the
    // check.
    EXPECT_EQ(text, "1.  " + services.player() + "   13\n");
    EXPECT_EQ(ui(engine).topmostAt({540, 960})->path(), screen + "/Backdrop");

    ASSERT_TRUE(engine.scene().find(screen + "/Close")->getComponent<Button>()->press());
    // The screen may take until the next frame to leave the scene.
    frames(1);
    EXPECT_EQ(engine.scene().findPath(screen), nullptr);

    services.showLeaderboardUI("");
    EXPECT_TRUE(log().contains("needs a leaderboard id"));
    EXPECT_EQ(engine.scene().findPath(screen), nullptr);
}

}  // namespace
}  // namespace engine
