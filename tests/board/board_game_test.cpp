// A real game against the real board server: level 1 played by the autoplay player, the run handed to the
// board, played again by the server's workers, and booked; a server killed while runs are on their way.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <signal.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "autoplay/campaign_check.hpp"
#include "autoplay/replay_player.hpp"
#include "backends/desktop/board_game_services.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "board/secrets.hpp"
#include "board_fixture.hpp"
#include "board_process.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/replay_shelf.hpp"
#include "game/flow/replay_watch.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/parts/erase_dialog.hpp"
#include "game/rules/progress.hpp"
#include "game/rules/replay.hpp"
#include "scenes/scenes.hpp"
#include "services/game_services.hpp"

namespace engine::test {
namespace {

using nlohmann::json;

// Runs frames until done() holds or the limit in real seconds passes. done() is asked before the
// first frame, so a condition that already holds costs no frame; a timeout returns false, which
// lets the caller fail with its own message.
template <class Done>
bool frameUntil(Engine& engine, Done done, int seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        // Checked only after done() has said no, so a condition met by the last frame still counts
        // even if that frame ran past the limit.
        if (std::chrono::steady_clock::now() > until) return false;
        engine.frame(1.0f / 60);
        // Gives the server and the requests on their way some real time between frames. The game's
        // clock moves by 1/60 s, about 16.7 ms, for each 2 ms slept, so game time can run well
        // ahead of real time here.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

/// The game as a player has it, with the board server `url` in place of the settings' address.
std::unique_ptr<Engine> gameOn(const std::string& url, const std::filesystem::path& dataDir) {
    ::setenv("ARROWDASH_BOARD_SERVER", url.c_str(), 1);
    Engine::Options options;
    options.dataDir = dataDir;
    auto engine = std::make_unique<Engine>(options);
    // The server address has to be in the environment up to this call. It is removed right after,
    // so that an engine made later in this process, such as the one that plays a replay again,
    // does not inherit it.
    installDesktopServices(*engine);
    ::unsetenv("ARROWDASH_BOARD_SERVER");
    registerGame(*engine);
    // Comes after registerGame, which has to make the game's scenes known before one can be loaded
    // by name.
    engine->loadSceneNow("LevelGame");
    return engine;
}

// The cast is to a reference, so an engine with other services throws std::bad_cast here instead
// of handing out a null pointer.
BoardGameServices& boardOf(Engine& engine) {
    return dynamic_cast<BoardGameServices&>(gameServices(engine));
}

/// Plays level 1 to its finish and goes back to the map with the in-level back button: one ended run.
void playLevelOneAndLeave(Engine& engine) {
    std::ostringstream report;
    // A failed ASSERT leaves only this helper: the calling test is marked as failed but carries on
    // with its next line.
    ASSERT_TRUE(checkCampaign(engine, 1, 1, report)) << report.str();
    SceneObject* back = engine.scene().find("LevelCanvas/Back");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->getComponent<Button>()->press());
    // By the end of this frame the run must be with the board services. The callers go on to wait
    // for waiting() == 0, which would hold at once if the run had not been handed over yet.
    engine.frame(1.0f / 60);
}

// Fetches a path as JSON. No connection or a status other than 200 gives a null value, and a body
// that does not parse gives a discarded value instead of an exception.
json get(const BoardProcess& server, const std::string& path) {
    auto c = server.client();
    auto r = c.Get(path);
    return r && r->status == 200 ? json::parse(r->body, nullptr, false) : json();
}

TEST(BoardGame, LevelOnePlayedInTheGameIsProvenAndBookedOnTheBoard) {
    // Declared before the server and so destroyed after it: the scratch folder the server works in
    // outlives the server object.
    BoardDatabase db("sqlite", 1);
    BoardProcess server({"--data-dir", db.dir().path().string(), "--workers", "2", "--threads", "4"});
    ASSERT_TRUE(server.running());
    TempDir game;
    auto engine = gameOn(server.url(), game.path());
    BoardGameServices& board = boardOf(*engine);
    // Signing in takes a request and its answer, which the game handles over several frames. The
    // run is played only afterwards, so there is an account to book it to.
    ASSERT_TRUE(frameUntil(*engine, [&] { return board.authenticated(); })) << "no sign-in";
    // The first sign-in's reward.
    ASSERT_TRUE(frameUntil(*engine, [&] { return engine->settings().hasKey(progress::kFBCharacter); }));
    EXPECT_EQ(engine->settings().getInt(progress::kFBCharacter), 1);
    // Read before the run: the server's copy of the board then must not answer after the booking.
    EXPECT_TRUE(get(server, "/v1/boards/highest")["rows"].empty());
    playLevelOneAndLeave(*engine);
    ASSERT_TRUE(frameUntil(*engine, [&] { return board.waiting() == 0; })) << "the run was not acknowledged";

    const json highest = get(server, "/v1/boards/highest");
    ASSERT_EQ(highest["rows"].size(), 1u) << highest.dump();
    EXPECT_EQ(highest["rows"][0]["account"], board.account());
    // The run was played without assistance, so it must not turn up on the assisted list as well.
    EXPECT_EQ(get(server, "/v1/boards/highest?assisted=1")["rows"].size(), 0u);
    // Level 1 is the only one finished, yet the value is 2: this board counts one past the last
    // finished level.
    EXPECT_EQ(highest["rows"][0]["value"], 2);
    const json diamonds = get(server, "/v1/boards/diamonds-1");
    ASSERT_EQ(diamonds["rows"].size(), 1u);
    // An exact count, so it depends on what level 1 holds and on the way the autoplay player takes
    // through it; a change to either may need a new number here.
    EXPECT_EQ(diamonds["rows"][0]["value"], 15);
    EXPECT_GT(get(server, "/v1/boards/score-1")["rows"][0]["value"].get<int>(), 0);

    // `board` refers into this engine and must not be used from here on. verifyReplay below builds
    // an engine of its own through makeEngine, so this one has to be gone first.
    engine.reset();  // one engine at a time

    // The replay behind the entry is there to fetch, and plays again to the same run.
    auto c = server.client();
    // A replay is addressed by the SHA-256 of its bytes, which is why the fetched body can be
    // checked against the very name it was asked for by.
    const std::string hash = highest["rows"][0]["replay"];
    auto replay = c.Get("/v1/replays/" + hash);
    ASSERT_TRUE(replay);
    ASSERT_EQ(replay->status, 200);
    EXPECT_EQ(board::sha256Hex(replay->body), hash);
    // No data folder and no server address are set here, so the run is judged from the replay's
    // bytes and not from the folder of the player who made it.
    const EngineMaker makeEngine = [] {
        auto e = std::make_unique<Engine>(Engine::Options{});
        installDesktopServices(*e);
        registerGame(*e);
        return e;
    };
    EXPECT_EQ(verifyReplay(replay->body, makeEngine).status, ReplayVerdict::Status::Match);
}

// One honest run is booked first and its bytes fetched back. Edited copies, broken files and
// finally the untouched original are then posted from a second account; each has to be refused,
// and the row counts must end where they began.
TEST(BoardGame, ForgedAndEditedRunsAreRefusedAndStoreNothing) {
    BoardDatabase db("sqlite", 1);
    BoardProcess server({"--data-dir", db.dir().path().string(), "--workers", "2", "--threads", "4"});
    ASSERT_TRUE(server.running());
    std::string original;
    {
        // This scope ends the engine and its folder once the honest replay is copied out; the rest
        // of the test talks to the server directly.
        TempDir game;
        auto engine = gameOn(server.url(), game.path());
        BoardGameServices& board = boardOf(*engine);
        ASSERT_TRUE(frameUntil(*engine, [&] { return board.authenticated(); }));
        playLevelOneAndLeave(*engine);
        ASSERT_TRUE(frameUntil(*engine, [&] { return board.waiting() == 0; }));
        const json highest = get(server, "/v1/boards/highest");
        ASSERT_EQ(highest["rows"].size(), 1u);
        auto c = server.client();
        auto r = c.Get("/v1/replays/" + highest["rows"][0]["replay"].get<std::string>());
        ASSERT_TRUE(r);
        original = r->body;
    }
    const ReplayRead read = readReplay(original);
    ASSERT_TRUE(read.replay) << read.error;
    // Without taps, cutting the list in half would change nothing and the "taps edited out" case
    // would send the honest run.
    ASSERT_FALSE(read.replay->taps.empty());

    auto c = server.client();
    auto made = c.Post("/v1/accounts", "{}", "application/json");
    ASSERT_TRUE(made);
    const json cheater = json::parse(made->body);
    // The server takes the account and its token joined by a dot as one bearer token.
    const httplib::Headers auth{{"Authorization", "Bearer " + cheater["account"].get<std::string>() + "." +
                                                      cheater["token"].get<std::string>()}};
    // `edit` changes a copy of the honest replay; `status` and `error` are the answer the server
    // must give to it.
    struct Forgery {
        const char* what;
        std::function<void(Replay&)> edit;
        int status;
        const char* error;
    };
    // The 422 cases are replays that can be read but do not hold up: either their content is
    // unknown or playing the taps gives another outcome than the one recorded. The 400 case is
    // turned down as a format, before any question of what was played.
    const Forgery forgeries[] = {
        {"recorded on other content", [](Replay& r) { r.content = "0123456789abcdef"; }, 422,
         "unknown_content"},
        {"a forged score", [](Replay& r) { r.outcome.score += 500; }, 422, "outcome_differs"},
        {"forged diamonds", [](Replay& r) { r.outcome.levels[0].diamonds -= 1; }, 422, "outcome_differs"},
        {"a level it never finished",
         [](Replay& r) {
             // Claims a finish of level 2, while the taps in the file only ever played level 1.
             r.outcome.levels.push_back({2, 20, 20});
         },
         422, "outcome_differs"},
        {"taps edited out", [](Replay& r) { r.taps.resize(r.taps.size() / 2); }, 422, "outcome_differs"},
        {"a sped-up run (every tap and the end earlier)",
         [](Replay& r) {
             // Multiplying before dividing matters with whole steps: 101 * 3 / 4 is 75, whereas 3
             // / 4 alone would be 0. Taps, presses and the end are scaled alike, so their order
             // stays intact and only the timing is wrong.
             for (RunMoment& t : r.taps) t.step = t.step * 3 / 4;
             for (RunPress& p : r.presses) p.at.step = p.at.step * 3 / 4;
             r.outcome.endStep = r.outcome.endStep * 3 / 4;
         },
         422, "outcome_differs"},
        {"another format version", [](Replay& r) { r.version = 99; }, 400, "malformed_replay"},
    };
    // Taken after the honest run was booked, so these counts already include it; the checks at the
    // end compare against them and not against zero.
    const int64_t replays = db.count("replays"), entries = db.count("entries"),
                  finishes = db.count("finishes");
    for (const Forgery& f : forgeries) {
        // A fresh copy for each case, so that one edit does not carry over into the next and hide
        // which of them was refused.
        Replay forged = *read.replay;
        f.edit(forged);
        auto r = c.Post("/v1/runs", auth, writeReplay(forged), "application/octet-stream");
        ASSERT_TRUE(r) << f.what;
        EXPECT_EQ(r->status, f.status) << f.what << ": " << r->body;
        // An answer without an "error" field reads as an empty string and fails the comparison.
        EXPECT_EQ(json::parse(r->body, nullptr, false).value("error", ""), f.error)
            << f.what << ": " << r->body;
    }
    // Sent as raw text because writeReplay could not produce them: half a file, a complete file
    // with one brace too many, and valid JSON with none of a replay's fields.
    for (const std::string& broken :
         {original.substr(0, original.size() / 2), original + "}", std::string("{}")}) {
        auto r = c.Post("/v1/runs", auth, broken, "application/octet-stream");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << r->body;
    }
    // The true run, uploaded by someone else than the player who ran it.
    auto stolen = c.Post("/v1/runs", auth, original, "application/octet-stream");
    ASSERT_TRUE(stolen);
    // The bytes are genuine, so only the account is wrong. The same upload from the account that
    // owns the run gets a 200 with "booked" false, as the killed-server test shows.
    EXPECT_EQ(stolen->status, 409);
    EXPECT_EQ(json::parse(stolen->body, nullptr, false).value("error", ""), "replay_taken");
    EXPECT_EQ(db.count("replays"), replays);
    EXPECT_EQ(db.count("entries"), entries);
    EXPECT_EQ(db.count("finishes"), finishes);
    // Still one row, so the second account has not reached the board by any of its uploads.
    EXPECT_EQ(get(server, "/v1/boards/highest")["rows"].size(), 1u);
}

// The kill may land before the upload arrives, while the worker plays the run, or after the
// booking but before the answer. The checks hold for all three, so the test does not depend on
// hitting one exact moment.
TEST(BoardGame, AServerKilledDuringAnUploadLosesNothingAndBooksOnce) {
    BoardDatabase db("sqlite", 1);
    const std::vector<std::string> args{"--data-dir", db.dir().path().string(), "--workers", "1", "--threads",
                                        "4"};
    // A port the system picks, taken again on the restart so the game finds the server where it was.
    auto server = std::make_unique<BoardProcess>(args);
    ASSERT_TRUE(server->running());
    const int port = server->port();
    TempDir game;
    auto engine = gameOn(server->url(), game.path());
    BoardGameServices& board = boardOf(*engine);
    ASSERT_TRUE(frameUntil(*engine, [&] { return board.authenticated(); }));
    playLevelOneAndLeave(*engine);
    // The run is on its way (or being played by the worker) when the server dies.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // SIGKILL cannot be caught, so the server gets no chance to finish or tidy up; what survives
    // is what it had already written to the folder.
    server->stop(SIGKILL);
    // The new process is started before the assignment destroys the old object, so the old one
    // must have been stopped by now or the port would still be in use. The arguments are the same,
    // so it opens the same database.
    server = std::make_unique<BoardProcess>(args, port);
    ASSERT_TRUE(server->running()) << "port " << port << " was taken meanwhile";
    // The same engine has kept running through the restart. Nothing here sends the run again for
    // it: the game has to do so itself.
    ASSERT_TRUE(frameUntil(*engine, [&] { return board.waiting() == 0; })) << "the run never got through";
    EXPECT_EQ(db.count("replays"), 1);
    const json highest = get(*server, "/v1/boards/highest");
    ASSERT_EQ(highest["rows"].size(), 1u);
    EXPECT_EQ(highest["rows"][0]["value"], 2);

    // An answer lost on the way back: the device sends the same run again, and it is booked once.
    const std::string hash = highest["rows"][0]["replay"];
    auto c = server->client();
    auto replay = c.Get("/v1/replays/" + hash);
    ASSERT_TRUE(replay);
    // The resend has to come from the account that owns the run, since another would get a 409.
    // Its id and token are read from the file the game keeps in its own data folder.
    auto db2 = board::openSqlite(game.path() / BoardOutbox::kFileName);
    const board::SqlResult kept = db2->run("SELECT account, token FROM account");
    ASSERT_EQ(kept.rows.size(), 1u);
    const httplib::Headers auth{{"Authorization", "Bearer " + kept.text(0, 0) + "." + kept.text(0, 1)}};
    auto again = c.Post("/v1/runs", auth, replay->body, "application/octet-stream");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << again->body;
    // The default is true, so an answer that leaves the field out fails too.
    EXPECT_EQ(json::parse(again->body, nullptr, false).value("booked", true), false);
    EXPECT_EQ(db.count("replays"), 1);
}

// Plays a run to have a row on the board, opens the screen through the menus, then types a name
// key by key and follows it to the card and to the server.
TEST(BoardGame, TheBoardScreenListsTheTopAndTakesATypedNameWithoutTheGameSeeingTheKeys) {
    BoardDatabase db("sqlite", 1);
    BoardProcess server({"--data-dir", db.dir().path().string(), "--workers", "1", "--threads", "4"});
    ASSERT_TRUE(server.running());
    TempDir game;
    auto engine = gameOn(server.url(), game.path());
    BoardGameServices& board = boardOf(*engine);
    ASSERT_TRUE(frameUntil(*engine, [&] { return board.authenticated(); }));
    playLevelOneAndLeave(*engine);
    ASSERT_TRUE(frameUntil(*engine, [&] { return board.waiting() == 0; }));

    // The main menu's leaderboard button opens the screen; the player's row is marked.
    for (const char* path : {"MapCanvas/MenuLevel/MenuButton", "MapCanvas/MenuMain/Leaderboard"}) {
        // Found only after the previous press has had its frame, because the second button belongs
        // to the menu that the first one opens.
        SceneObject* button = engine->scene().find(path);
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(button->getComponent<Button>()->press()) << path;
        engine->frame(1.0f / 60);
    }
    const std::string card = std::string(BoardGameServices::kScreenName) + "/Card/";
    // The rows come from the server, so they appear some frames after the screen does.
    ASSERT_TRUE(frameUntil(*engine, [&] { return engine->scene().find(card + "Rows/Mine") != nullptr; }));
    // A missing object reads as "(none)", so a failed check prints something useful instead of
    // crashing on a null pointer.
    auto text = [&](const std::string& path) {
        SceneObject* o = engine->scene().find(card + path);
        return o ? o->getComponent<Text>()->text() : std::string("(none)");
    };
    EXPECT_EQ(text("Status"), "Highest level");
    EXPECT_EQ(text("Rows/Mine/Rank"), "1.");
    EXPECT_EQ(text("Rows/Mine/Value"), "2");

    // Typing a name: A (the erase key) and Space (a tap) go to the name, not to the game.
    ASSERT_TRUE(engine->scene().find(card + "Rename")->getComponent<Button>()->press());
    engine->frame(1.0f / 60);
    // Key names carry no case. The keys spell "ada runs", backspace takes off the last letter, and
    // return confirms; the expected "Ada Run" shows that each word gets its capital without a
    // shift key.
    for (const char* key : {"a", "d", "a", "space", "r", "u", "n", "s", "backspace", "return"}) {
        engine->input().pressKey(key);
        // A frame for each key, so that the repeated "a" arrives as separate presses.
        engine->frame(1.0f / 60);
    }
    EraseDialog* erase = EraseDialog::_instance.get();
    // The dialog has to exist, or finding it closed would prove nothing.
    ASSERT_NE(erase, nullptr);
    EXPECT_FALSE(erase->isOpen()) << "the erase question came up";
    // The name counts once the server has answered, hence the wait. On failure the card's hint is
    // printed.
    ASSERT_TRUE(frameUntil(*engine, [&] { return board.playerName() == "Ada Run"; })) << text("Hint");
    EXPECT_EQ(text("Me"), "You: Ada Run");
    EXPECT_EQ(get(server, "/v1/boards/highest")["rows"][0]["name"], "Ada Run");
}

/// Opens the board screen the way a player does: the map's menu button, then the menu's Leaderboard.
void openBoardScreen(Engine& engine) {
    for (const char* path : {"MapCanvas/MenuLevel/MenuButton", "MapCanvas/MenuMain/Leaderboard"}) {
        SceneObject* button = engine.scene().find(path);
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(button->getComponent<Button>()->press()) << path;
        engine.frame(1.0f / 60);
    }
}

// Ends in a slash, so the helpers below take paths relative to the card, such as
// "Rows/Mine/Watch".
const std::string kCard = std::string(BoardGameServices::kScreenName) + "/Card/";

// Gives "(none)" both for a missing object and for one without a Text, so it can be asked on every
// frame while the card is still filling or already gone.
std::string cardText(Engine& engine, const std::string& path) {
    SceneObject* o = engine.scene().find(kCard + path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text() : std::string("(none)");
}

// Presses a button on the card and runs one frame, so the game has handled the press when this
// returns. It does not wait for an answer from the board.
void pressOnCard(Engine& engine, const std::string& path) {
    SceneObject* o = engine.scene().find(kCard + path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->getComponent<Button>()->press()) << path;
    engine.frame(1.0f / 60);
}

TEST(BoardGame, ABookedRunIsFetchedFromItsLevelsBoardAndWatchedInTheGameSavingNothing) {
    BoardDatabase db("sqlite", 1);
    BoardProcess server({"--data-dir", db.dir().path().string(), "--workers", "1", "--threads", "4"});
    ASSERT_TRUE(server.running());
    TempDir game;
    auto engine = gameOn(server.url(), game.path());
    BoardGameServices& board = boardOf(*engine);
    ASSERT_TRUE(frameUntil(*engine, [&] { return board.authenticated(); }));
    playLevelOneAndLeave(*engine);
    ASSERT_TRUE(frameUntil(*engine, [&] { return board.waiting() == 0; }));
    // Taken after the run was acknowledged, so the booking itself cannot account for a difference
    // found after the watch.
    const std::string before = engine->settings().toJson().dump();
    const int64_t booked = db.count("replays");

    openBoardScreen(*engine);
    pressOnCard(*engine, "Tabs/Score");
    ASSERT_TRUE(
        frameUntil(*engine, [&] { return engine->scene().find(kCard + "Rows/Mine/Watch") != nullptr; }));
    EXPECT_EQ(cardText(*engine, "Status"), "Best score");
    EXPECT_EQ(cardText(*engine, "Level/Name"), "Level 1");
    pressOnCard(*engine, "Rows/Mine/Watch");

    // The run plays in the game's own scene, under the watch's badge; the board screen has given way.
    ReplayWatch& watch = replayWatch(*engine);
    // The replay has to be fetched and accepted before it plays; if that fails, the reason stands
    // in the card's status, which is printed.
    ASSERT_TRUE(frameUntil(*engine, [&] { return watch.state() == ReplayWatch::State::Playing; }))
        << cardText(*engine, "Status");
    EXPECT_EQ(engine->scene().find(std::string(BoardGameServices::kScreenName)), nullptr);
    // Two seconds of game time, to show that the run keeps playing and does not stop right after
    // its start.
    for (int i = 0; i < 120; ++i) engine->frame(1.0f / 60);
    EXPECT_EQ(watch.state(), ReplayWatch::State::Playing);
    watch.skipToEnd();
    ASSERT_TRUE(frameUntil(*engine, [&] { return watch.state() == ReplayWatch::State::Over; }));
    // The dereference in the message is evaluated only if the check fails, and then there is a
    // value to print.
    EXPECT_EQ(watch.difference(), std::nullopt) << *watch.difference();
    // Rules out that record and watch agree merely because nothing was played.
    EXPECT_FALSE(watch.seen().levels.empty());

    // Back to the player's own game: nothing saved, reported or handed to the board by the watch.
    watch.leave();
    ASSERT_TRUE(frameUntil(*engine, [&] { return !watch.watching(); }));
    // Half a second of game time after leaving, so that a late save or hand-over would show in the
    // checks below.
    for (int i = 0; i < 30; ++i) engine->frame(1.0f / 60);
    EXPECT_EQ(engine->settings().toJson().dump(), before);
    EXPECT_EQ(board.waiting(), 0);
    EXPECT_EQ(db.count("replays"), booked);
}

// A board that answers what the test tells it: one row on level 1's score board, resting on a replay whose
// body (and status) is the case's. The real server only ever sends replays it has played; this one stands
// for a broken or hostile one.
class FakeBoard {
  public:
    // Has the form of a SHA-256 in hex, 64 digits, but is not computed from the body, which
    // changes from case to case.
    static constexpr const char* kHash = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

    // The port is bound on the calling thread, so url() is valid as soon as the constructor
    // returns, and the wait for is_running() ensures that the server is already listening by then.
    // There is no route for accounts, so the game cannot sign in here.
    FakeBoard() {
        server_.Get("/v1/boards/score-1", [](const httplib::Request&, httplib::Response& res) {
            const json row = {{"rank", 1},
                              {"account", "a0123456789abcdef01234567"},
                              {"name", "Forger"},
                              {"value", 99999},
                              {"replay", kHash}};
            res.set_content(json{{"board", "score-1"}, {"rows", json::array({row})}}.dump(),
                            "application/json");
        });
        server_.Get(std::string("/v1/replays/") + kHash,
                    [this](const httplib::Request&, httplib::Response& res) {
                        // The handler runs on a thread of the server while the test may be calling
                        // answer(); under the lock a status is never sent with the body of another
                        // case.
                        std::lock_guard lock(mutex_);
                        res.status = status_;
                        res.set_content(body_, "application/octet-stream");
                    });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeBoard() {
        // stop() makes listen_after_bind return, and only then can the join finish. Destroying the
        // thread without joining it would end the whole test program.
        server_.stop();
        thread_.join();
    }
    // Sets what the replay route sends from the next request on. The row on the board stays the
    // same.
    void answer(int status, std::string body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    // Guards status_ and body_, the two members that the test and the server's threads share while
    // the server runs.
    std::mutex mutex_;
    int status_ = 200;
    std::string body_;
};

TEST(BoardGame, AFetchedReplayThatDoesNotReadIsRefusedOnTheCardAndNothingPlays) {
    FakeBoard fake;
    TempDir game;
    auto engine = gameOn(fake.url(), game.path());
    playLevelOneAndLeave(*engine);
    // The game keeps its last ended run itself, so a genuine replay of this very content is at
    // hand without a server that has booked it.
    const std::optional<Replay>& played = runRecorder(*engine).lastEnded();
    ASSERT_TRUE(played.has_value());
    const std::string real = replayFileText(*played);
    // Parses the genuine text anew each time, so the edits do not add up and `real` stays as it
    // was.
    auto edited = [&](const std::function<void(json&)>& edit) {
        json j = json::parse(real);
        edit(j);
        return j.dump();
    };
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string says;
    };
    // Each row is an answer of the board and the exact words the card must show for it. The
    // trailing spaces in the size case are still valid JSON, so only its length can get that
    // replay refused; the next case goes one byte past what the client accepts as an answer at
    // all.
    const Case cases[] = {
        {"cut short", 200, real.substr(0, real.size() / 2), "Cannot watch: damaged or not a replay"},
        {"a web page", 200, "<html><body>Service unavailable</body></html>",
         "Cannot watch: damaged or not a replay"},
        {"empty", 200, "", "Cannot watch: damaged or not a replay"},
        {"a taps list of the wrong type", 200, edited([](json& j) { j["taps"] = "many"; }),
         "Cannot watch: damaged or not a replay"},
        {"of other level content", 200, edited([](json& j) { j["content"] = "0000000000000000"; }),
         "Cannot watch: recorded on other levels"},
        {"of another format", 200, edited([](json& j) { j["arrowdash-replay"] = 99; }),
         "Cannot watch: made by another version of the game"},
        {"over the size cap", 200, real + std::string(kMaxReplayBytes, ' '), "Cannot watch: too large"},
        {"over what the client takes from a board", 200, std::string(kMaxBoardReplyBytes + 1, '{'),
         "Cannot watch: too large"},
        {"gone from the board", 404, "{}", "Cannot watch: no longer on the board"},
        {"a failing board", 500, "{}", "Cannot watch: the board could not send it"},
    };
    const std::string before = engine->settings().toJson().dump();
    openBoardScreen(*engine);
    pressOnCard(*engine, "Tabs/Score");
    // The row is "Row" and not "Mine", because it belongs to an account other than the player's.
    ASSERT_TRUE(
        frameUntil(*engine, [&] { return engine->scene().find(kCard + "Rows/Row/Watch") != nullptr; }));
    for (const Case& c : cases) {
        fake.answer(c.status, c.body);
        pressOnCard(*engine, "Rows/Row/Watch");
        // Waits for any refusal and compares the full wording afterwards, so a wrong reason fails
        // at once and is printed instead of running into the time limit.
        ASSERT_TRUE(
            frameUntil(*engine, [&] { return cardText(*engine, "Status").starts_with("Cannot watch"); }))
            << c.what << ": " << cardText(*engine, "Status");
        EXPECT_EQ(cardText(*engine, "Status"), c.says) << c.what;
        EXPECT_FALSE(replayWatch(*engine).watching()) << c.what;
        EXPECT_EQ(engine->activeSceneName(), "LevelGame") << c.what;
        pressOnCard(*engine, "Tabs/Score");  // the board again, for the next case
        // The refusal must be gone before the next case, or that case's wait would be satisfied by
        // the old message.
        ASSERT_TRUE(frameUntil(*engine, [&] { return cardText(*engine, "Status") == "Best score"; }))
            << c.what;
    }
    EXPECT_EQ(engine->settings().toJson().dump(), before);

    // Closed while its replay was on the way: nothing starts when it arrives.
    fake.answer(200, real);
    // The answer is now a good replay, so if closing the card did not call the watch off, it
    // really would start.
    pressOnCard(*engine, "Rows/Row/Watch");
    pressOnCard(*engine, "Close");
    // At least 120 ms of real time for the answer to arrive, with frames running so that the game
    // would act on it.
    for (int i = 0; i < 60; ++i) {
        engine->frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(replayWatch(*engine).watching());
    // The main menu is still up under where the screen was.
    ASSERT_TRUE(engine->scene().find("MapCanvas/MenuMain/Leaderboard")->getComponent<Button>()->press());
    engine->frame(1.0f / 60);
    pressOnCard(*engine, "Tabs/Score");
    ASSERT_TRUE(
        frameUntil(*engine, [&] { return engine->scene().find(kCard + "Rows/Row/Watch") != nullptr; }));

    // A replay that reads but whose record was edited (a score it never made) plays what its taps do: the
    // watch shows the real run and says it differs from the record.
    fake.answer(200,
                edited([](json& j) { j["outcome"]["score"] = j["outcome"]["score"].get<int>() + 5000; }));
    pressOnCard(*engine, "Rows/Row/Watch");
    ReplayWatch& watch = replayWatch(*engine);
    ASSERT_TRUE(frameUntil(*engine, [&] { return watch.state() == ReplayWatch::State::Playing; }))
        << cardText(*engine, "Status");
    watch.skipToEnd();
    ASSERT_TRUE(frameUntil(*engine, [&] { return watch.state() == ReplayWatch::State::Over; }));
    ASSERT_TRUE(watch.difference().has_value());
    // The difference must name the field that was changed, not merely exist.
    EXPECT_NE(watch.difference()->find("score"), std::string::npos) << *watch.difference();
    watch.leave();
    ASSERT_TRUE(frameUntil(*engine, [&] { return !watch.watching(); }));
    // Compared with the state before the first case, so this covers the refusals, the closed card
    // and the full watch together.
    EXPECT_EQ(engine->settings().toJson().dump(), before);
}

}  // namespace
}  // namespace engine::test
