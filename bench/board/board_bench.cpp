// The board server under load on loopback, bounded in time: validated level runs per second (in one
// process, and through 1 and 3 servers on PostgreSQL), and board reads (top 50, my rank) per second with
// their p50/p99 latency, through 1 and 3 server processes on one PostgreSQL. Ends with a table of the
// figures beside their targets.
//
// Usage: bench_board [SECONDS per load, default 5]

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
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
#include <string_view>
#include <thread>
#include <vector>

#include "autoplay/campaign_check.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "board/board_store.hpp"
#include "board/database.hpp"
#include "board/replay_check.hpp"
#include "board/secrets.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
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

// A keep-alive HTTP/1.1 client for GET requests written in full beforehand, so that the clients cost the
// machine little beside the servers they measure: it sends the request's bytes and reads the answer's
// status, headers and body (by its Content-Length), nothing more.
class LeanClient {
  public:
    LeanClient(const char*, int port) : port_(port) {}
    ~LeanClient() { close(); }
    LeanClient(const LeanClient&) = delete;
    LeanClient& operator=(const LeanClient&) = delete;

    /// True when the answer came whole with status 200.
    bool get(const std::string& request) {
        if (fd_ < 0 && !connect()) return false;
        if (!sendAll(request) || !readAnswer()) {
            close();
            return false;
        }
        return status_ == 200;
    }

  private:
    bool connect() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return false;
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const timeval timeout{30, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port_));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
            close();
            return false;
        }
        buffer_.clear();
        return true;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool sendAll(const std::string& bytes) {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    bool fill() {
        char chunk[16384];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(n));
        return true;
    }
    bool readAnswer() {
        size_t headEnd;
        while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return false;
        const std::string_view head(buffer_.data(), headEnd);
        if (!head.starts_with("HTTP/1.1 ") || head.size() < 12) return false;
        status_ = std::atoi(std::string(head.substr(9, 3)).c_str());
        // httplib writes its header names as given: Content-Length, Connection.
        const size_t length = head.find("\r\nContent-Length: ");
        if (length == std::string_view::npos) return false;
        const size_t bodySize = std::strtoul(head.data() + length + 18, nullptr, 10);
        const bool closing = head.find("\r\nConnection: close") != std::string_view::npos;
        const size_t whole = headEnd + 4 + bodySize;
        while (buffer_.size() < whole)
            if (!fill()) return false;
        buffer_.erase(0, whole);
        if (closing) close();
        return true;
    }

    int port_;
    int fd_ = -1;
    int status_ = 0;
    std::string buffer_;
};

void configure(httplib::Client& c) {
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    c.set_read_timeout(60);
}
void configure(LeanClient&) {}

// `clients` threads, each with its own keep-alive connection to one of `ports` in turn, run `request`
// until `seconds` have passed.
template <class Client, class Request>
Load drive(const std::vector<int>& ports, int clients, double seconds, Request request) {
    std::vector<std::vector<float>> latencies(clients);
    std::vector<int64_t> failures(clients, 0);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&, i] {
            Client c("127.0.0.1", ports[static_cast<size_t>(i) % ports.size()]);
            configure(c);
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
    // BENCH_BOARD_JUDGE_ONLY: the one-core figure alone; BENCH_BOARD_READS_ONLY: the reads alone (both for a
    // profiler; each read load is announced by a line "reads start").
    const bool judgeOnly = std::getenv("BENCH_BOARD_JUDGE_ONLY") != nullptr;
    const bool readsOnly = std::getenv("BENCH_BOARD_READS_ONLY") != nullptr;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // The machine is shared: the load stays within a few cores.
    const int workers = std::max(1, std::min(4, cores / 3));

    // The games played here sign in and report like any game: their log lines are not the figures.
    log().setEcho(false);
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
    while (!readsOnly && std::chrono::duration<double>(Clock::now() - j0).count() < seconds &&
           judged < 100000) {
        if (judge.judge(replay).kind != board::Verdict::Kind::Proven) {
            std::fprintf(stderr, "bench_board: the recorded run does not prove itself\n");
            return 1;
        }
        ++judged;
    }
    const double judgeSeconds = std::chrono::duration<double>(Clock::now() - j0).count();
    const double perCore = judged / std::max(judgeSeconds, 1e-9);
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
    // Renames a second during the second read load.
    constexpr int kChangesPerSecond = 50;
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
    // The reads, written in full: the top 50, and each player's rank with neighbours.
    const std::string topRequest = "GET /v1/boards/highest?top=50 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<std::string> rankRequests;
    for (const Account& a : accounts)
        rankRequests.push_back(
            "GET /v1/boards/highest/me?neighbours=3 HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " +
            a.bearer + "\r\n\r\n");

    struct Row {
        int servers;
        Load runs, reads, readsChanging;
        double changes = 0;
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
        Row row{servers, {}, {}, {}};
        // The reads answer what they should: 50 rows, and a rank with its neighbours.
        {
            httplib::Client c("127.0.0.1", ports.back());
            const auto top = c.Get("/v1/boards/highest?top=50");
            const auto rank = c.Get("/v1/boards/highest/me?neighbours=3",
                                    {{"Authorization", accounts[kPlayers / 2].bearer}});
            const json topRows = top ? json::parse(top->body, nullptr, false)["rows"] : json();
            const json rankRows = rank ? json::parse(rank->body, nullptr, false)["rows"] : json();
            if (topRows.size() != 50 || rankRows.size() != 7) {
                std::fprintf(stderr, "bench_board: the board answers %zu and %zu rows\n", topRows.size(),
                             rankRows.size());
                return 1;
            }
        }
        // Validated runs: every upload is played again by a worker before it is answered (one player sending
        // the same run again and again: each is played in full, then booked once).
        if (!readsOnly)
            row.runs = drive<httplib::Client>(
                ports, 2 * workers * servers, seconds, [&](httplib::Client& c, int, int64_t) {
                    const auto r = c.Post("/v1/runs", {{"Authorization", accounts.front().bearer}}, replay,
                                          "application/octet-stream");
                    const bool ok = r && (r->status == 200 || r->status == 201);
                    if (!ok && std::getenv("BENCH_BOARD_VERBOSE"))
                        std::fprintf(stderr, "run refused: %d %s\n", r ? r->status : -1,
                                     r ? r->body.c_str() : "");
                    return ok;
                });
        // Reads: the top 50 and my rank with neighbours, in turn, from 32 clients; then the same while
        // players rename themselves through the servers (each change here makes a server read its board
        // again before it answers).
        const auto reads = [&] {
            return drive<LeanClient>(ports, 32, seconds, [&](LeanClient& c, int i, int64_t n) {
                return c.get(n % 2 == 0
                                 ? topRequest
                                 : rankRequests[static_cast<size_t>(i * 97 + n) % rankRequests.size()]);
            });
        };
        std::printf("reads start\n");
        std::fflush(stdout);
        row.reads = reads();
        std::atomic<bool> reading{true};
        std::atomic<int64_t> renamed{0};
        std::thread renames([&] {
            std::vector<httplib::Client> clients;
            for (int port : ports) clients.emplace_back("127.0.0.1", port);
            for (int64_t n = 0; reading; ++n) {
                const Account& a = accounts[static_cast<size_t>(n * 7919) % accounts.size()];
                const std::string name = "Renamed " + std::to_string(n % 100000);
                const auto r = clients[static_cast<size_t>(n) % clients.size()].Put(
                    "/v1/me/name", {{"Authorization", a.bearer}}, json{{"name", name}}.dump(),
                    "application/json");
                renamed += r && r->status == 200;
                std::this_thread::sleep_for(std::chrono::milliseconds(1000 / kChangesPerSecond));
            }
        });
        row.readsChanging = reads();
        reading = false;
        renames.join();
        row.changes = renamed / row.readsChanging.seconds;
        for (Server& s : running) stopServer(s);
        std::printf(
            "%d server(s): runs %.1f/s (%lld failed), reads %.0f/s p50 %.2f ms p99 %.2f ms (%lld failed)\n",
            servers, row.runs.perSecond(), static_cast<long long>(row.runs.failed), row.reads.perSecond(),
            row.reads.p50, row.reads.p99, static_cast<long long>(row.reads.failed));
        std::printf(
            "%d server(s): while %.0f renames/s, reads %.0f/s p50 %.2f ms p99 %.2f ms (%lld failed)\n",
            servers, row.changes, row.readsChanging.perSecond(), row.readsChanging.p50, row.readsChanging.p99,
            static_cast<long long>(row.readsChanging.failed));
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
        line("board reads/s while renames, " + s, r.readsChanging.perSecond(), 20000);
        line("read p99 ms while renames, " + s, r.readsChanging.p99, 50, false);
    }
    std::printf("(%d worker processes per server; %d cores on this machine)\n", workers, cores);
    return 0;
}
