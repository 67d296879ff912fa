#include <SDL_ttf.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/options.hpp"
#include "app/script_gamepad.hpp"
#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "autoplay/monkey.hpp"
#include "autoplay/sound_state.hpp"
#include "autoplay/worker_pool.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "backends/sdl/fonts.hpp"
#include "backends/sdl/offscreen_camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/script.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/rules/replay.hpp"
#include "scenes/scenes.hpp"

namespace engine {

namespace {

// Fault injection for the kill sweep: ARROWDASH_KILL_AT_COMMIT=N kills the run right after the N-th commit of
// the settings store, ARROWDASH_KILL_IN_COMMIT=N with the N-th transaction written but not committed. A kill,
// not an exit: nothing gets to clean up, as when the player's machine loses power.
bool installKillSwitch(SettingsStore& settings) {
    struct Trigger {
        const char* variable;
        SettingsStore::CommitStage stage;
    };
    static constexpr Trigger kTriggers[] = {
        {"ARROWDASH_KILL_AT_COMMIT", SettingsStore::CommitStage::Committed},
        {"ARROWDASH_KILL_IN_COMMIT", SettingsStore::CommitStage::Written}};
    for (const Trigger& trigger : kTriggers) {
        const char* text = std::getenv(trigger.variable);
        if (!text) continue;
        int at = 0;
        const char* end = text + std::strlen(text);
        const auto [stop, error] = std::from_chars(text, end, at);
        if (error != std::errc() || stop != end || at < 1) {
            std::cerr << "arrowdash: " << trigger.variable << " must be a commit number from 1, not '" << text
                      << "'\n";
            return false;
        }
        auto seen = std::make_shared<int>(0);
        settings.setCommitHook([seen, at, stage = trigger.stage](SettingsStore::CommitStage now) {
            if (now == stage && ++*seen == at) std::raise(SIGKILL);
        });
    }
    return true;
}

/// The game as the headless runner drives it: the engine, its offscreen screen and the script runner with
/// the program's commands. `restart` ends the game (an orderly quit: the store is committed) and starts it
/// again in the same data folder with the same seed.
class HeadlessGame {
  public:
    explicit HeadlessGame(const AppOptions& options) : options_(options) {
        start();
        fonts_ = std::make_unique<sdl::Fonts>(engine_->config());
        check_ = std::make_unique<SoundStateCheck>(fonts_.get());
        runner_ = std::make_unique<ScriptRunner>(*engine_, std::cout);
        runner_->setDisplayRate(options.displayHz.value_or(ScriptRunner::kDefaultDisplayHz));
        addCommands();
        gamepad_ = std::make_unique<ScriptGamepad>(*engine_, *runner_);
    }
    ~HeadlessGame() {
        gamepad_.reset();
        stop();
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    ScriptRunner& runner() { return *runner_; }
    /// False when the kill switch of the environment is malformed.
    bool ready() const { return ready_; }

  private:
    void start() {
        engine_ = std::make_unique<Engine>(engineOptions(options_, /*headless=*/true));
        ready_ = installKillSwitch(engine_->settings());
        installDesktopServices(*engine_);
        registerGame(*engine_);
        engine_->loadSceneNow(kFirstScene);
        // The offscreen screen serves `screenshot FILE` and the game's own screen captures (the share
        // button).
        camera_ = std::make_unique<sdl::OffscreenCamera>(*engine_);
        camera_->installCapture();
    }

    void stop() {
        camera_.reset();
        engine_.reset();
    }

    void addCommands() {
        runner_->addCommand("screenshot",
                            [this](const std::vector<std::string>& args) -> std::optional<std::string> {
                                if (args.size() != 1) return "usage: screenshot FILE";
                                if (auto why = camera_->screenshot(args[0]))
                                    return runner_->commandFailed(*why);
                                return std::nullopt;
                            });
        runner_->addCommand("autoplay",
                            [this](const std::vector<std::string>& args) -> std::optional<std::string> {
                                if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
                                    return "usage: autoplay on|off";
                                autoplay(*engine_).setEnabled(args[0] == "on");
                                return std::nullopt;
                            });
        runner_->addCommand("restart",
                            [this](const std::vector<std::string>& args) -> std::optional<std::string> {
                                if (!args.empty()) return "usage: restart";
                                gamepad_.reset();
                                stop();
                                start();
                                runner_->rebind(*engine_);
                                gamepad_ = std::make_unique<ScriptGamepad>(*engine_, *runner_);
                                return std::nullopt;
                            });
        runner_->addCommand(
            "check", [this](const std::vector<std::string>& args) -> std::optional<std::string> {
                if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return "usage: check on|off";
                if (args[0] == "off") {
                    runner_->setWatch({}, {});
                    return std::nullopt;
                }
                check_->begin(*engine_);
                runner_->setWatch([this](std::string_view line) { check_->beforeCommand(*engine_, line); },
                                  [this]() -> std::optional<std::string> {
                                      if (auto fault = check_->check(*engine_)) return fault->line();
                                      return std::nullopt;
                                  });
                return std::nullopt;
            });
    }

    // SDL_ttf stays up across restarts (the offscreen screen starts and stops it too): the fonts outlive
    // them.
    struct TtfSession {
        TtfSession() { TTF_Init(); }
        ~TtfSession() { TTF_Quit(); }
    };

    AppOptions options_;
    TtfSession ttf_;
    std::unique_ptr<sdl::Fonts> fonts_;
    std::unique_ptr<SoundStateCheck> check_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<sdl::OffscreenCamera> camera_;
    std::unique_ptr<ScriptRunner> runner_;
    std::unique_ptr<ScriptGamepad> gamepad_;
    bool ready_ = true;
};

/// Plays the replay `file` again in a process of its own (`--replay`, on the game content in `assets`): the
/// first difference from its recorded outcome, or nothing when it matched.
std::optional<std::string> replayInOwnProcess(const std::filesystem::path& assets,
                                              const std::filesystem::path& file) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return std::string("cannot start the replay: ") + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // No shell: the file's name is one argument whatever it holds.
    std::vector<std::string> args{"/proc/self/exe", "--headless", "--assets",
                                  assets.string(),  "--replay",   file.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (rc != 0) {
        ::close(pipe[0]);
        return std::string("cannot start the replay: ") + std::strerror(rc);
    }
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    const nlohmann::json verdict = nlohmann::json::parse(out, nullptr, /*allow_exceptions=*/false);
    if (verdict.is_object()) {
        if (const auto d = verdict.find("difference"); d != verdict.end() && d->is_string())
            return d->get<std::string>();
        if (const auto r = verdict.find("reason"); r != verdict.end() && r->is_string())
            return "refused: " + r->get<std::string>();
    }
    return "the replay ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
           " and printed no verdict";
}

/// A new folder under the system's temp folder for a monkey run that was given none.
std::filesystem::path freshDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arrowdash-monkey-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

int runMonkeyFrom(AppOptions options) {
    MonkeyOptions monkey;
    monkey.steps = options.monkeySteps;
    monkey.seed = options.seed;
    const bool ownFolder = options.dataDir.empty();
    if (ownFolder) options.dataDir = freshDataDir();
    if (options.dataDir.empty()) {
        std::cerr << "arrowdash: cannot make a data folder for the monkey under the temp folder\n";
        return 2;
    }
    monkey.dataDir = options.dataDir;
    monkey.fromStore = std::filesystem::exists(options.dataDir / "settings.sqlite3");
    monkey.checkRun = [assets = options.assetsDir](const std::filesystem::path& file) {
        return replayInOwnProcess(assets, file);
    };
    int status = 2;
    {
        HeadlessGame game(options);
        if (game.ready()) status = runMonkey(game.runner(), monkey, std::cout);
    }
    // A sound run leaves nothing behind in the temp folder; a fault keeps the folder beside its replay.
    std::error_code ignored;
    if (ownFolder && status == 0) std::filesystem::remove_all(options.dataDir, ignored);
    return status;
}

/// --autoplay: without --data-dir each level alone in a fresh in-memory engine, shared out to the jobs;
/// with it, one run on that store.
int runCampaignCheck(const AppOptions& options) {
    const int64_t begun = monotonicNs();
    Engine::Options engineOptions = engine::engineOptions(options, /*headless=*/true);
    // The check reads the game's own state only: nothing is drawn.
    engineOptions.placesDrawnMotion = false;
    if (!options.dataDir.empty()) {
        Engine engine(engineOptions);
        if (!installKillSwitch(engine.settings())) return 2;
        installDesktopServices(engine);
        registerGame(engine);
        return checkCampaign(engine, options.firstLevel, options.lastLevel, std::cout) ? 0 : 1;
    }
    // A check run must not touch the player's own progress.
    engineOptions.dataDir.clear();
    // Every level is played in a fresh engine on the same content. Its hash, which reads every content file,
    // goes only into the runs that are handed on (a level died on), so it is not worked out up front, where
    // it would hold back every job, nor by each level's recorder.
    const EngineMaker makeEngine = [engineOptions] {
        auto engine = std::make_unique<Engine>(engineOptions);
        installDesktopServices(*engine);
        registerGame(*engine);
        runRecorder(*engine).deferContent(true);
        engine->resources().shareAcrossEngines(true);
        return engine;
    };
    const int jobs =
        options.jobs.value_or(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    // ARROWDASH_CAMPAIGN_TIMELINE=FILE: when each level ran, for bench_campaign to read the jobs' spread.
    std::ofstream timeline;
    if (const char* file = std::getenv("ARROWDASH_CAMPAIGN_TIMELINE")) {
        timeline.open(file, std::ios::trunc);
        if (!timeline) {
            std::cerr << "arrowdash: cannot write the timeline to '" << file << "'\n";
            return 2;
        }
        timeline << "begin " << begun << std::endl;
    }
    return checkLevels(makeEngine, options.firstLevel, options.lastLevel, jobs, std::cout,
                       timeline.is_open() ? &timeline : nullptr)
               ? 0
               : 1;
}

}  // namespace

int runHeadless(const AppOptions& options) {
    if (options.autoplay) return runCampaignCheck(options);
    if (options.monkeySteps > 0) return runMonkeyFrom(options);
    if (!options.replay.empty()) return runReplayCheck(options);

    // A script that cannot be read is refused before the game starts, so nothing is created for it.
    std::ifstream file;
    if (!options.script.empty() && options.script != "-") {
        std::error_code ignored;
        if (std::filesystem::is_directory(options.script, ignored)) {
            std::cerr << "arrowdash: the script '" << options.script << "' is a folder\n";
            return 2;
        }
        file.open(options.script);
        if (!file) {
            std::cerr << "arrowdash: cannot read the script '" << options.script
                      << "': " << std::strerror(errno) << '\n';
            return 2;
        }
    }
    HeadlessGame game(options);
    if (!game.ready()) return 2;
    std::optional<ScriptRunner::Failure> failure;
    if (options.script == "-")
        failure = game.runner().run(std::cin);
    else if (file.is_open())
        failure = game.runner().run(file);
    if (failure && failure->fault) {
        std::cout << failure->message << std::endl;
        std::cerr << "arrowdash: the fault showed after script line " << failure->line << '\n';
        return 1;
    }
    if (failure) {
        std::cerr << "arrowdash: script line " << failure->line << ": " << failure->message << '\n';
        // A command that could not do its work is a failed run; a line the runner cannot use is a bad script.
        return failure->commandFailed ? 1 : 2;
    }
    return 0;
}

}  // namespace engine
