#pragma once

// The real program, as a bug report or a tool would run it.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

#include "support/headless.hpp"

namespace engine::test {

struct ProgramRun {
    int status;  // the exit status, or 128 + the signal that ended the program
    std::string out;
    std::string err;
};

/// Runs `arrowdash ARGS`; standard output and error are kept apart (the error in a file in `dir`). `env`
/// ("NAME=value ...") is added to the program's environment.
inline ProgramRun runArrowdash(const std::string& args, const TempDir& dir, const std::string& env = "") {
    const auto errFile = dir.path() / "stderr.txt";
    // exec: the shell becomes the program, so a signal that ends it shows in the status.
    const std::string command = "exec " + (env.empty() ? "" : "env " + env + " ") +
                                std::string(ARROWDASH_BINARY) + " " + args + " 2>" + errFile.string();
    ProgramRun result{};
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    std::ifstream err(errFile);
    result.err.assign(std::istreambuf_iterator<char>(err), {});
    return result;
}

/// Runs `arrowdash ARGS --script FILE` with `script` written to a file in `dir`.
inline ProgramRun runProgram(const std::string& args, const std::string& script, const TempDir& dir,
                             const std::string& env = "") {
    const auto scriptFile = dir.path() / "script.txt";
    std::ofstream(scriptFile) << script;
    return runArrowdash(args + " --script " + scriptFile.string(), dir, env);
}

}  // namespace engine::test
