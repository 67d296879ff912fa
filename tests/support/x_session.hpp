#pragma once

// A virtual X display with a window manager, for the few faults only a real window under one shows (where a
// window opens, what the first click into it does): Xvfb on a display number of its own and openbox on it.
// Programs run on it through the shell; everything started here is stopped by its process id at the end.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine::test {

class XSession {
  public:
    static constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

    /// Whether the programs it needs are installed (deps/debian-test-packages.txt lists them).
    static bool available() {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"})
            if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
                return false;
        return true;
    }

    XSession() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t server = fork();
        if (server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string screen =
                std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            // No reset when the last client leaves: the first look for the window manager below would reset
            // the server under openbox's own first connection, which then fails ("Failed to open the
            // display"), a few starts in a hundred on a loaded machine.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (server < 0) {
            close(fds[0]);
            return;
        }
        started_.push_back(server);
        // Xvfb writes the display number it took once it accepts connections.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        spawn("exec openbox >/dev/null 2>&1");
        // The window manager is up once it announces itself on the root window.
        for (int i = 0; i < 100 && !ok_; ++i) {
            ok_ = run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
            if (!ok_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~XSession() {
        // The last started first: the window manager and the programs before the server.
        for (auto it = started_.rbegin(); it != started_.rend(); ++it) stop(*it);
    }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return ok_; }
    const std::string& display() const { return display_; }

    /// Runs `command` (a shell line) on the display and returns what it printed.
    std::string run(const std::string& command) const {
        std::string out;
        FILE* pipe = popen(("{ DISPLAY=" + display_ + " " + command + "; } 2>/dev/null").c_str(), "r");
        if (!pipe) return out;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
        return out;
    }
    /// Starts `command` (a shell line) on the display in the background; it is stopped at the end if it
    /// is still running.
    pid_t spawn(const std::string& command) {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid > 0) started_.push_back(pid);
        return pid;
    }
    /// Waits up to `seconds` for `pid` to end; returns its exit status, or -1 (and stops it) on a timeout.
    int wait(pid_t pid, double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(started_, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        stop(pid);
        std::erase(started_, pid);
        return -1;
    }

    /// The first window whose name is `name` exactly, or empty; waits up to `seconds` for it to show.
    std::string windowNamed(const std::string& name, double seconds = 5) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            std::string id = run("xdotool search --onlyvisible --name '^" + name + "$' | head -1");
            while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
            if (!id.empty() || std::chrono::steady_clock::now() >= until) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

  private:
    static void stop(pid_t pid) {
        if (kill(pid, SIGTERM) != 0) return;
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    std::string display_;
    std::vector<pid_t> started_;
    bool ok_ = false;
};

}  // namespace engine::test
