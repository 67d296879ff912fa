#pragma once

// The real board server program, started and stopped by a test.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace engine::test {

class BoardProcess {
  public:
    /// Starts `arrowdash-board ARGS --port PORT` (0: a free one) and waits for the line that names its port.
    explicit BoardProcess(std::vector<std::string> args, int port = 0) {
        args.insert(args.begin(), ARROWDASH_BOARD_BINARY);
        args.insert(args.end(), {"--port", std::to_string(port), "--assets", ARROWDASH_ASSETS_DIR});
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test that dies (a crash, a timeout) takes its server with it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* reader = ::fdopen(out[0], "r");
        char line[512];
        while (reader && std::fgets(line, sizeof line, reader)) {
            const std::string text = line;
            const size_t at = text.find("http://127.0.0.1:");
            if (at != std::string::npos) {
                port_ = std::stoi(text.substr(at + 17));
                break;
            }
        }
        if (reader) std::fclose(reader);
    }
    ~BoardProcess() { stop(SIGTERM); }
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_connection_timeout(5);
        c.set_read_timeout(30);
        return c;
    }
    /// Ends the server with `signal` (SIGKILL: no chance to finish anything) and waits for it.
    void stop(int signal) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        port_ = 0;
    }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace engine::test
