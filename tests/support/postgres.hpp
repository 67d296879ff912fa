#pragma once

// A real PostgreSQL server for the board's tests: Debian's postgresql, a fresh cluster in a scratch folder,
// run by an unprivileged user (nobody when the tests run as root), listening on 127.0.0.1 only.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace engine::test {

class PostgresCluster {
  public:
    /// Starts a cluster on the first free port of [firstPort, firstPort + 10); `ok()` says whether it runs.
    explicit PostgresCluster(int firstPort = 5440) {
        const std::filesystem::path bin = binDir();
        if (bin.empty()) {
            problem_ = "no PostgreSQL server programs under /usr/lib/postgresql";
            return;
        }
        char scratch[] = "/tmp/arrowdash-pg-XXXXXX";
        if (!::mkdtemp(scratch)) {
            problem_ = "cannot make a scratch folder";
            return;
        }
        dir_ = scratch;
        asUser_ = ::geteuid() == 0 ? "runuser -u nobody -- " : "";
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || ::chown(scratch, nobody->pw_uid, nobody->pw_gid) != 0) {
                problem_ = "cannot hand the scratch folder to nobody";
                return;
            }
        }
        // The shell writes the tools' output (as this user); the server writes its own log (as its user).
        const std::string data = (dir_ / "data").string(), log = (dir_ / "tools.log").string(),
                          serverLog = (dir_ / "server.log").string();
        if (!shell(asUser_ + (bin / "initdb").string() + " -A trust -U board -D " + data + " >" + log +
                   " 2>&1")) {
            problem_ = "initdb failed (see " + log + ")";
            return;
        }
        for (int port = firstPort; port < firstPort + 10; ++port) {
            const std::string options = "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(port) +
                                        " -c unix_socket_directories=" + dir_.string() +
                                        " -c fsync=off -c max_connections=300";
            if (shell(asUser_ + (bin / "pg_ctl").string() + " -D " + data + " -l " + serverLog +
                      " -w -t 30 -o '" + options + "' start >/dev/null 2>&1")) {
                port_ = port;
                break;
            }
        }
        if (!port_) {
            problem_ = "the server did not start (see " + serverLog + ")";
            return;
        }
        if (!shell(asUser_ + (bin / "createdb").string() + " -h 127.0.0.1 -p " + std::to_string(*port_) +
                   " -U board board >>" + log + " 2>&1"))
            problem_ = "createdb failed";
    }
    ~PostgresCluster() {
        if (port_)
            shell(asUser_ + (binDir() / "pg_ctl").string() + " -D " + (dir_ / "data").string() +
                  " -m immediate stop >/dev/null 2>&1");
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool ok() const { return port_.has_value() && problem_.empty(); }
    const std::string& problem() const { return problem_; }
    /// A connection URL for database `name` (created on first ask, except "board" which always exists).
    std::string url(const std::string& name = "board") {
        if (name != "board" && !created_.contains(name)) {
            shell(asUser_ + (binDir() / "createdb").string() + " -h 127.0.0.1 -p " + std::to_string(*port_) +
                  " -U board " + name + " >/dev/null 2>&1");
            created_.insert(name);
        }
        return "postgresql://board@127.0.0.1:" + std::to_string(port_.value_or(0)) + "/" + name;
    }

  private:
    static std::filesystem::path binDir() {
        std::error_code ec;
        if (!std::filesystem::exists("/usr/lib/postgresql", ec)) return {};
        std::filesystem::path best;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(entry.path() / "bin/initdb")) best = entry.path() / "bin";
        return best;
    }
    static bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

    std::filesystem::path dir_;
    std::string asUser_;
    std::optional<int> port_;
    std::string problem_;
    std::set<std::string> created_;
};

}  // namespace engine::test
