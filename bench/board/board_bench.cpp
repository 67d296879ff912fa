// The board server under load on loopback, bounded in time: validated level runs per second (in one
// process, and through 1 and 3 servers on PostgreSQL), and board reads (top 50, my rank) per second with
// their p50/p99 latency, through 1 and 3 server processes on one PostgreSQL. Ends with a table of the
// figures beside their targets.
//
// Usage: bench_board [SECONDS per load, default 5]

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "autoplay/campaign_check.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "board/board_store.hpp"
#include "board/database.hpp"
#include "board/replay_check.hpp"
#include "board/secrets.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/replay_shelf.hpp"
#include "game/flow/run_recorder.hpp"
#include "scenes/scenes.hpp"
#include "support/postgres.hpp"

using namespace engine;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

namespace {

// Level 1 played by the autoplay player and left from the in-level back button: one ended run.
std::string recordLevelOne() {
    Engine game(Engine::Options{});
    installDesktopServices(game);
    registerGame(game);
    std::string text;
    runRecorder(game).setSink([&](const Replay& r) { text = replayFileText(r); });
    game.loadSceneNow("LevelGame");
    std::ostringstream report;
    checkCampaign(game, 1, 1, report);
    if (SceneObject* back = game.scene().find("LevelCanvas/Back")) back->getComponent<Button>()->press();
    game.frame(1.0f / 60);
    return text;
}

struct Server {
    pid_t pid = -1;
    int port = 0;
};

Server startServer(const std::string& url, int workers) {
    int out[2];
    if (::pipe(out) != 0) return {};
    Server s;
    s.pid = ::fork();
    if (s.pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        const std::string w = std::to_string(workers);
        ::execl(ARROWDASH_BOARD_BINARY, ARROWDASH_BOARD_BINARY, "--database", url.c_str(), "--port", "0",
                "--workers", w.c_str(), "--threads", "48", "--rate-scale", "100000", "--assets",
                ARROWDASH_ASSETS_DIR, nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* reader = ::fdopen(out[0], "r");
    char line[512];
    while (std::fgets(line, sizeof line, reader)) {
        const std::string text = line;
        if (const size_t at = text.find("http://127.0.0.1:"); at != std::string::npos) {
            s.port = std::stoi(text.substr(at + 17));
            break;
        }
    }
    std::fclose(reader);
    return s;
}

void stopServer(Server& s) {
    if (s.pid <= 0) return;
    ::kill(s.pid, SIGTERM);
    ::waitpid(s.pid, nullptr, 0);
    s.pid = -1;
}

struct Load {
    int64_t done = 0, failed = 0;
    double seconds = 0;
    double p50 = 0, p99 = 0;  // milliseconds
    double perSecond() const { return seconds > 0 ? done / seconds : 0; }
};

// `clients` threads, each with its own keep-alive connection to one of `ports` in turn, run `request`
// until `seconds` have passed.
template <class Request>
Load drive(const std::vector<int>& ports, int clients, double seconds, Request request) {
    std::vector<std::vector<float>> latencies(clients);
    std::vector<int64_t> failures(clients, 0);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", ports[static_cast<size_t>(i) % ports.size()]);
            c.set_keep_alive(true);
            c.set_tcp_nodelay(true);
            c.set_read_timeout(60);
            int64_t n = 0;
            while (Clock::now() < end) {
                const Clock::time_point t0 = Clock::now();
                const bool ok = request(c, i, n++);
                const float ms = std::chrono::duration<float, std::milli>(Clock::now() - t0).count();
                if (ok)
                    latencies[i].push_back(ms);
                else
                    ++failures[i];
            }
        });
    for (std::thread& t : threads) t.join();
    Load load;
    load.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<float> all;
    for (int i = 0; i < clients; ++i) {
        all.insert(all.end(), latencies[i].begin(), latencies[i].end());
        load.failed += failures[i];
    }
    load.done = static_cast<int64_t>(all.size());
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
        load.p50 = all[all.size() / 2];
        load.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return load;
}

struct Account {
    std::string account, bearer;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::min(30.0, std::atof(argv[1]))) : 5.0;
    // BENCH_BOARD_JUDGE_ONLY: the one-core figure alone (for a profiler).
    const bool judgeOnly = std::getenv("BENCH_BOARD_JUDGE_ONLY") != nullptr;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // The machine is shared: the load stays within a few cores.
    const int workers = std::max(1, std::min(4, cores / 3));

    std::printf("recording level 1 ...\n");
    const std::string replay = recordLevelOne();
    if (replay.empty()) {
        std::fprintf(stderr, "bench_board: no replay was recorded\n");
        return 1;
    }

    // 1. One core, in process: the judge alone.
    board::ReplayJudge judge(ARROWDASH_ASSETS_DIR);
    int judged = 0;
    const Clock::time_point j0 = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - j0).count() < seconds && judged < 100000) {
        if (judge.judge(replay).kind != board::Verdict::Kind::Proven) {
            std::fprintf(stderr, "bench_board: the recorded run does not prove itself\n");
            return 1;
        }
        ++judged;
    }
    const double judgeSeconds = std::chrono::duration<double>(Clock::now() - j0).count();
    const double perCore = judged / judgeSeconds;
    std::printf("one core, in process: %d level runs in %.2f s: %.1f runs/s\n", judged, judgeSeconds,
                perCore);
    if (judgeOnly) return 0;

    test::PostgresCluster pg(5441);
    if (!pg.ok()) {
        std::fprintf(stderr, "bench_board: PostgreSQL: %s\n", pg.problem().c_str());
        return 1;
    }
    const std::string url = pg.url();

    // A board of 20 000 players, each with a proven chain, written straight through the store.
    constexpr int kPlayers = 20000;
    std::vector<Account> accounts;
    {
        board::ConnectionPool pool([&] { return board::openPostgres(url); }, 8);
        board::BoardStore store(pool);
        std::vector<std::thread> fill;
        std::mutex m;
        for (int t = 0; t < 8; ++t)
            fill.emplace_back([&, t] {
                for (int i = t; i < kPlayers; i += 8) {
                    const board::Credentials c = store.createAccount(i);
                    board::ProvenRun run;
                    for (int l = 1; l <= 1 + i % 60; ++l) run.finished.push_back({l, 100 + i % 997, i % 20});
                    store.book(c.account, board::sha256Hex("seed" + std::to_string(i)), "seed", run,
                               1000 + i);
                    std::lock_guard lock(m);
                    accounts.push_back({c.account, "Bearer " + c.account + "." + c.token});
                }
            });
        for (auto& t : fill) t.join();
    }
    std::printf("board of %d players ready\n", kPlayers);

    struct Row {
        int servers;
        Load runs, reads;
    };
    std::vector<Row> rows;
    for (int servers : {1, 3}) {
        std::vector<Server> running;
        std::vector<int> ports;
        for (int s = 0; s < servers; ++s) {
            running.push_back(startServer(url, workers));
            ports.push_back(running.back().port);
        }
        if (std::find(ports.begin(), ports.end(), 0) != ports.end()) {
            std::fprintf(stderr, "bench_board: a server did not start\n");
            return 1;
        }
        Row row{servers, {}, {}};
        // Validated runs: every upload is played again by a worker before it is answered (one player sending
        // the same run again and again: each is played in full, then booked once).
        row.runs = drive(ports, 2 * workers * servers, seconds, [&](httplib::Client& c, int, int64_t) {
            const auto r = c.Post("/v1/runs", {{"Authorization", accounts.front().bearer}}, replay,
                                  "application/octet-stream");
            const bool ok = r && (r->status == 200 || r->status == 201);
            if (!ok && std::getenv("BENCH_BOARD_VERBOSE"))
                std::fprintf(stderr, "run refused: %d %s\n", r ? r->status : -1, r ? r->body.c_str() : "");
            return ok;
        });
        // Reads: the top 50 and my rank with neighbours, in turn, from 32 clients.
        row.reads = drive(ports, 32, seconds, [&](httplib::Client& c, int i, int64_t n) {
            const httplib::Result r =
                n % 2 == 0 ? c.Get("/v1/boards/highest?top=50")
                           : c.Get("/v1/boards/highest/me?neighbours=3",
                                   {{"Authorization",
                                     accounts[static_cast<size_t>(i * 97 + n) % accounts.size()].bearer}});
            return r && r->status == 200;
        });
        for (Server& s : running) stopServer(s);
        std::printf(
            "%d server(s): runs %.1f/s (%lld failed), reads %.0f/s p50 %.2f ms p99 %.2f ms (%lld failed)\n",
            servers, row.runs.perSecond(), static_cast<long long>(row.runs.failed), row.reads.perSecond(),
            row.reads.p50, row.reads.p99, static_cast<long long>(row.reads.failed));
        rows.push_back(row);
    }

    std::printf("\n%-44s %12s %12s %8s\n", "figure", "measured", "target", "ratio");
    auto line = [](const std::string& what, double measured, double target, bool higherIsBetter = true) {
        const double ratio = higherIsBetter ? measured / target : target / std::max(measured, 1e-9);
        std::printf("%-44s %12.1f %12.1f %7.2fx\n", what.c_str(), measured, target, ratio);
    };
    line("validated level runs/s, one core", perCore, 100);
    for (const Row& r : rows) {
        const std::string s = std::to_string(r.servers) + " server" + (r.servers > 1 ? "s" : "");
        line("validated runs/s per worker core, " + s, r.runs.perSecond() / (workers * r.servers), 100);
        line("board reads/s, " + s, r.reads.perSecond(), 20000);
        line("read p50 ms, " + s, r.reads.p50, 50, false);
        line("read p99 ms, " + s, r.reads.p99, 50, false);
    }
    std::printf("(%d worker processes per server; %d cores on this machine)\n", workers, cores);
    return 0;
}
