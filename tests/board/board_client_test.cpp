// The game's board client against the real server program: sign-in, reports and runs kept while the
// server cannot be reached and sent once it can, and the board screen (rows, the player's row, "offline").

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backends/desktop/board_game_services.hpp"
#include "board_fixture.hpp"
#include "board_process.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/text.hpp"
#include "services/back_end.hpp"

namespace engine::test {
namespace {

// Nothing listens here: the server is "down".
constexpr const char* kNowhere = "http://127.0.0.1:8399";

// Runs frames until `done()` or ten seconds have passed.
template <class Done>
bool frameUntil(Engine& engine, Done done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        engine.frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The client as the game has it: the engine's game services.
BoardGameServices& install(Engine& engine, const std::string& server, const std::filesystem::path& outbox) {
    auto services = std::make_unique<BoardGameServices>(engine, server, outbox);
    BoardGameServices& ref = *services;
    installBackEnd<GameServices>(engine, std::move(services), "game services");
    ref.activate();
    return ref;
}

std::string textOf(Engine& engine, const std::string& path) {
    SceneObject* o = engine.scene().find(path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text() : "";
}

TEST(BoardClient, ReportsWaitWhileTheServerIsDownAndLeaveOnceItAnswers) {
    BoardDatabase db("sqlite", 1);
    const auto outbox = db.dir().path() / "game" / BoardOutbox::kFileName;
    {
        Engine engine({});
        BoardGameServices& services = install(engine, kNowhere, outbox);
        std::optional<bool> signedIn, reported;
        services.authenticate([&](bool ok) { signedIn = ok; });
        ASSERT_TRUE(frameUntil(engine, [&] { return signedIn.has_value(); }));
        EXPECT_FALSE(*signedIn);
        services.reportScore(13, "local-highest-lvl1", [&](bool ok) { reported = ok; });
        services.submitRun("not yet a replay");
        ASSERT_TRUE(frameUntil(engine, [&] { return reported.has_value(); }));
        EXPECT_FALSE(*reported);
        EXPECT_EQ(services.waiting(), 2);
    }  // the game quits (or is killed: each item was committed when it was handed over)

    BoardProcess server({"--data-dir", db.dir().path().string(), "--workers", "1", "--threads", "4"});
    ASSERT_TRUE(server.running());
    Engine engine({});
    BoardGameServices& services = install(engine, server.url(), outbox);
    // Nothing asked: the waiting items leave by themselves, on a new account.
    ASSERT_TRUE(frameUntil(engine, [&] { return services.waiting() == 0; }));
    EXPECT_EQ(db.count("accounts"), 1);
    std::optional<bool> signedIn;
    services.authenticate([&](bool ok) { signedIn = ok; });
    ASSERT_TRUE(frameUntil(engine, [&] { return signedIn.has_value(); }));
    EXPECT_TRUE(*signedIn);
    EXPECT_EQ(db.count("accounts"), 1);  // the same account, kept on the device
    EXPECT_FALSE(services.account().empty());
}

TEST(BoardClient, TheScreenSaysOfflineWhenTheServerCannotBeReached) {
    TempDir dir;
    Engine engine({});
    BoardGameServices& services = install(engine, kNowhere, dir.path() / BoardOutbox::kFileName);
    services.showLeaderboardUI("local-highest-lvl1");
    const std::string status = std::string(BoardGameServices::kScreenName) + "/Card/Status";
    ASSERT_TRUE(frameUntil(engine, [&] { return textOf(engine, status) == "offline"; }))
        << textOf(engine, status);
}

TEST(BoardClient, ARenameIsCheckedByTheServer) {
    BoardDatabase db("sqlite", 1);
    BoardProcess server({"--data-dir", db.dir().path().string(), "--workers", "1", "--threads", "4"});
    ASSERT_TRUE(server.running());
    Engine engine({});
    BoardGameServices& services =
        install(engine, server.url(), db.dir().path() / "game" / BoardOutbox::kFileName);
    struct Case {
        std::string name;
        bool ok;
    };
    for (const Case& c : {Case{"Swift Snail", true}, Case{"<b>", false}, Case{"x", false}}) {
        std::optional<bool> done;
        services.rename(c.name, [&](bool ok, std::string) { done = ok; });
        ASSERT_TRUE(frameUntil(engine, [&] { return done.has_value(); })) << c.name;
        EXPECT_EQ(*done, c.ok) << c.name;
    }
    EXPECT_EQ(services.playerName(), "Swift Snail");
}

}  // namespace
}  // namespace engine::test
