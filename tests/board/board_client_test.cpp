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

// The way the browser's fetch answers: each reply (from the real libcurl transport) is held back and given
// on the main thread between frames, so the conversation suspends at every request and goes on later.
class DeferredTransport : public BoardTransport {
  public:
    explicit DeferredTransport(std::string server) : inner_(makeBoardTransport(std::move(server))) {}
    bool blocking() const override { return false; }
    void send(BoardRequest request, std::function<void(BoardReply)> done) override {
        inner_->send(std::move(request), [this, done = std::move(done)](BoardReply reply) mutable {
            held_.emplace_back(std::move(done), std::move(reply));
        });
    }
    void answer() {
        std::vector<std::pair<std::function<void(BoardReply)>, BoardReply>> due;
        due.swap(held_);
        for (auto& [done, reply] : due) done(std::move(reply));
    }

  private:
    std::unique_ptr<BoardTransport> inner_;
    std::vector<std::pair<std::function<void(BoardReply)>, BoardReply>> held_;
};

// The client as the game has it (the engine's game services), over libcurl on its own thread or over
// replies that come between frames.
class BoardClient : public ::testing::TestWithParam<bool> {
  protected:
    bool deferred() const { return GetParam(); }

    BoardGameServices& install(Engine& engine, const std::string& server,
                               const std::filesystem::path& outbox) {
        std::unique_ptr<BoardTransport> transport;
        deferred_ = nullptr;
        if (deferred()) {
            auto owned = std::make_unique<DeferredTransport>(server);
            deferred_ = owned.get();
            transport = std::move(owned);
        }
        auto services = std::make_unique<BoardGameServices>(engine, server, outbox, std::move(transport));
        BoardGameServices& ref = *services;
        installBackEnd<GameServices>(engine, std::move(services), "game services");
        ref.activate();
        return ref;
    }

    // Runs frames until `done()` or ten seconds have passed.
    template <class Done>
    bool frameUntil(Engine& engine, Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine.frame(1.0f / 60);
            if (deferred_) deferred_->answer();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

  private:
    DeferredTransport* deferred_ = nullptr;  // owned by the installed services
};

INSTANTIATE_TEST_SUITE_P(Transports, BoardClient, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return std::string(p.param ? "RepliesBetweenFrames" : "BlockingThread");
                         });

std::string textOf(Engine& engine, const std::string& path) {
    SceneObject* o = engine.scene().find(path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text() : "";
}

TEST_P(BoardClient, ReportsWaitWhileTheServerIsDownAndLeaveOnceItAnswers) {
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

TEST_P(BoardClient, TheScreenSaysOfflineWhenTheServerCannotBeReached) {
    TempDir dir;
    Engine engine({});
    BoardGameServices& services = install(engine, kNowhere, dir.path() / BoardOutbox::kFileName);
    services.showLeaderboardUI("local-highest-lvl1");
    const std::string status = std::string(BoardGameServices::kScreenName) + "/Card/Status";
    ASSERT_TRUE(frameUntil(engine, [&] { return textOf(engine, status) == "offline"; }))
        << textOf(engine, status);
}

TEST_P(BoardClient, ARenameIsCheckedByTheServer) {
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
