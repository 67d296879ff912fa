// arrowdash-board: the board server. Serves the boards over HTTP, plays every uploaded replay in worker
// processes, and books only what they saw.

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/api.hpp"
#include "board/board_store.hpp"
#include "board/check_pool.hpp"
#include "board/database.hpp"
#include "board/http_server.hpp"
#include "board/replay_check.hpp"

namespace fs = std::filesystem;
using namespace engine::board;

namespace {

// `--check-worker` is left out on purpose: the server passes it when it starts its own workers.
constexpr const char* kUsage =
    "usage: arrowdash-board [options]\n"
    "  --host ADDR            address to listen on (127.0.0.1)\n"
    "  --port N               port to listen on (8090; 0 picks a free one)\n"
    "  --data-dir DIR         folder of the embedded SQLite board (board.sqlite3 inside;\n"
    "                         $XDG_DATA_HOME/arrowdash-board or ~/.local/share/arrowdash-board)\n"
    "  --database URL         a PostgreSQL database (postgresql://...) instead of SQLite\n"
    "  --assets DIR           the game's content the replays are played on\n"
    "  --workers N            replay worker processes (one per core, at most 8)\n"
    "  --threads N            HTTP threads and database connections (32)\n"
    "  --trusted-proxy ADDR   believe X-Forwarded-For from this peer (a load balancer)\n"
    "  --allow-origin ORIGIN  let pages of ORIGIN (scheme://host:port) use the API; repeatable\n"
    "  --rate-scale F         multiply every rate limit by F (1)\n";

// Empty paths, an empty `database` and 0 `workers` mean "not given"; `main` replaces them with its
// defaults.
struct Options {
    ServeOptions serve;
    fs::path dataDir;
    std::string database;
    fs::path assets;
    int workers = 0;
    double rateScale = 1;
    bool checkWorker = false;
};

// A variable set to nothing counts as unset. Without either, the folder is relative to the working
// directory, so starting the server elsewhere would open another board.
fs::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "arrowdash-board";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/arrowdash-board";
    return "arrowdash-board-data";
}

fs::path defaultAssets(const char* argv0) {
    // Beside the program in the build tree (a link to assets/), or share/arrowdash once installed.
    const fs::path self = fs::weakly_canonical(fs::path("/proc/self/exe")).parent_path();
    // A program in /usr/bin tries /usr/bin/assets, then /usr/share/arrowdash; the first with a
    // settings.json wins. The fallback below isn't tested for existence.
    for (const fs::path& candidate : {self / "assets", self.parent_path() / "share/arrowdash"})
        if (fs::exists(candidate / "settings.json")) return candidate;
    return fs::path(argv0).parent_path() / "assets";
}

// Returns nothing on an unknown option, a missing value or one out of range, and the caller then
// prints the usage. When an option is repeated the last value holds, except for `--allow-origin`,
// which collects them.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves `i` past it. In the chain below it runs after the name
        // has matached, so other options consume nothing; with no argument left, the test fails
        // and falls through to the final refusal.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        auto integer = [&](int& out, int low, int high) {
            const std::optional<std::string> v = value();
            if (!v) return false;
            char* end = nullptr;
            const long n = std::strtol(v->c_str(), &end, 10);
            // The whole text must be a number: "80x" stops at the x and "" reads nothing, so both
            // are refused. Digits too long for a `long` come back as its limit, which lies outside
            // the ranges used here. `out` is untouched on failure.
            if (end == v->c_str() || *end || n < low || n > high) return false;
            out = static_cast<int>(n);
            return true;
        };
        std::optional<std::string> v;
        if (arg == "--check-worker") {
            o.checkWorker = true;
        } else if (arg == "--host" && (v = value())) {
            o.serve.host = *v;
        } else if (arg == "--port") {
            if (!integer(o.serve.port, 0, 65535)) return std::nullopt;
        } else if (arg == "--data-dir" && (v = value())) {
            o.dataDir = *v;
        } else if (arg == "--database" && (v = value())) {
            o.database = *v;
        } else if (arg == "--assets" && (v = value())) {
            o.assets = *v;
        } else if (arg == "--workers") {
            if (!integer(o.workers, 1, 256)) return std::nullopt;
        } else if (arg == "--threads") {
            if (!integer(o.serve.threads, 2, 1024)) return std::nullopt;
        } else if (arg == "--trusted-proxy" && (v = value())) {
            o.serve.trustedProxy = *v;
        } else if (arg == "--allow-origin" && (v = value())) {
            if (!validOrigin(*v)) return std::nullopt;
            o.serve.allowedOrigins.push_back(*v);
        } else if (arg == "--rate-scale" && (v = value())) {
            char* end = nullptr;
            o.rateScale = std::strtod(v->c_str(), &end);
            // Written as a negation so that NaN, for which every comparison is false, is refused
            // along with zero and negative factors.
            if (end == v->c_str() || *end || !(o.rateScale > 0)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    // Searched before parsing, so help is shown even beside options that would be refused.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::cout << kUsage;
            return 0;
        }
    std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    // Settled before the worker branch because both sides need it. The server hands its result to
    // the workers, so they play on the same content.
    if (options->assets.empty()) options->assets = defaultAssets(argv[0]);
    if (options->checkWorker) {
        // The engines that play replays keep everything to themselves: no board client of their own.
        unsetenv("ARROWDASH_BOARD_SERVER");
        const fs::path assets = options->assets;
        // A worker stays in this call until the server closes its end of the socket on descriptor
        // 3. It never reaches the database or the HTTP port below.
        return serveChecks(3, [&](std::string_view replay) { return playReplay(replay, assets); });
    }

    // Signals go to one thread that stops the server; the others never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before any thread is started, since new threads inherit this mask. A thread with
    // these signals unblocked could receive one, and its default action ends the whole process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a client or worker that has hung up then returns an error instead of killing the
    // server.
    signal(SIGPIPE, SIG_IGN);

    try {
        const bool postgres = !options->database.empty();
        std::string where;
        ConnectionPool::Opener open;
        if (postgres) {
            // The URL is copied into the function because the pool keeps it and calls it again
            // whenever a dropped connection is reopened.
            open = [url = options->database] { return openPostgres(url); };
            where = "PostgreSQL";  // the URL may hold a password: never printed
        } else {
            const fs::path dir = options->dataDir.empty() ? defaultDataDir() : options->dataDir;
            // SQLite creates a missing file but not its folder. An existing folder is left as it
            // is.
            fs::create_directories(dir);
            const fs::path file = dir / "board.sqlite3";
            open = [file] { return openSqlite(file); };
            where = file.string();
        }
        // One connection per HTTP thread, so threads that borrow one at a time needn't wait for
        // each other. They are opened here, before listening: an unreachable database ends the
        // start in the `catch` below.
        ConnectionPool pool(open, options->serve.threads);
        BoardStore store(pool);
        // `hardware_concurrency` may return 0 when the count is unknown, hence the 1. Without
        // `--workers`, 4 cores give 4 workers and 16 give 8; an explicit 12 stays 12.
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const int workers = options->workers > 0 ? options->workers : std::min(cores, 8);
        // The workers are this same program, started in its `--check-worker` mode. A replay that
        // takes over 20 seconds is refused.
        CheckPool checker("/proc/self/exe", {"--check-worker", "--assets", options->assets.string()}, workers,
                          std::chrono::seconds(20));
        RateLimits limits;
        // Steady rates and bursts are scaled together: a factor of 2 allows twice the pace and
        // twice the burst.
        for (double* rate :
             {&limits.addressPerSecond, &limits.addressBurst, &limits.accountPerSecond, &limits.accountBurst,
              &limits.signupsPerSecond, &limits.signupsBurst, &limits.runsPerSecond, &limits.runsBurst})
            *rate *= options->rateScale;
        BoardApi api(store, checker, limits);

        std::function<void()> stop = [] {};
        std::thread signals([&] {
            int signal = 0;
            // `sigwait` takes a signal that is blocked and pending, so no handler is needed and
            // `stop` runs as ordinary code. It is captured by reference to see the function
            // `serveHttp` stores there.
            sigwait(&stopSignals, &signal);
            stop();
        });
        const bool served = serveHttp(
            api, options->serve,
            [&](int port) {
                // Prints the port actually bound, which with `--port 0` is known only now.
                std::printf("arrowdash-board: serving http://%s:%d/ (%s, %d replay workers)\n",
                            options->serve.host.c_str(), port, where.c_str(), workers);
                // Output to a pipe or file is held in a buffer, so a program waiting for this line
                // wouldn't see it without the flush.
                std::fflush(stdout);
            },
            &stop);
        if (!served) {
            std::fprintf(stderr, "arrowdash-board: cannot listen on %s:%d\n", options->serve.host.c_str(),
                         options->serve.port);
        }
        // Wake the signal thread if the server ended by itself.
        pthread_kill(signals.native_handle(), SIGTERM);
        // The thread uses locals of this block, and destroying a `std::thread` that hasn't been
        // joined ends the process.
        signals.join();
        return served ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "arrowdash-board: %s\n", e.what());
        return 1;
    }
}
