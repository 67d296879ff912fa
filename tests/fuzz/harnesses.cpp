/*
 * Turns arbitrary bytes into input for one part of the engine or game and runs it; a crash, a hang
 * or a std::abort marks a bad result, while refused input simply ends the run. harness() picks the
 * function by name and fuzz_main calls it for each input. The content harnesses write the bytes as
 * a JSON file in an overlay folder, which has to happen before the Engine is built from the
 * options naming it. The log and the scratch folder outlive an input, so the harnesses here clear
 * what they use of them first.
 */
#include "fuzz/harnesses.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "autoplay/replay_player.hpp"
#include "engine/animation.hpp"
#include "engine/animator_controller.hpp"
#include "engine/engine.hpp"
#include "engine/json_text.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/script.hpp"
#include "engine/settings_store.hpp"
#include "game/flow/level_loader.hpp"
#include "scenes/scenes.hpp"

namespace engine::fuzz {

namespace {

namespace fs = std::filesystem;

// A scratch folder of this process, made on first use and removed at exit; in memory where the system has
// /dev/shm, as the store syncs every flush.
fs::path scratchPath() {
    std::error_code missing;
    const fs::path base =
        fs::is_directory("/dev/shm", missing) ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process id keeps parallel fuzzing jobs out of each other's files.
    return base / ("arrowdash-fuzz-" + std::to_string(::getpid()));
}

const fs::path& scratch() {
    static const fs::path folder = [] {
        // Clears what a crashed process with the same id may have left, as no exit handler ran for
        // it.
        fs::remove_all(scratchPath());
        fs::create_directories(scratchPath());
        // atexit takes a plain function pointer, so the lambda captures nothing and works the path
        // out again. It must not use `folder`: the handler is registered before that static is
        // complete, so `folder` is destroyed first at exit.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(scratchPath(), ignored);
        });
        return scratchPath();
    }();
    return folder;
}

void writeFile(const fs::path& file, const uint8_t* data, size_t size) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // a caller opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A log that does not grow; quiet unless ARROWDASH_FUZZ_ECHO is set (to see what an input does).
void quietLog() {
    // Only the variable's presence counts, so even an empty value turns the echo on.
    log().setEcho(std::getenv("ARROWDASH_FUZZ_ECHO") != nullptr);
    log().clear();
}

// The shipped content with the input laid over it at `logicalPath`.
Engine::Options overlayWith(const std::string& logicalPath, const uint8_t* data, size_t size) {
    quietLog();
    const fs::path overlay = scratch() / "resources";
    // Files kept from the previous input would make the result depend on the order of inputs.
    fs::remove_all(overlay);
    writeFile(overlay / (logicalPath + ".json"), data, size);
    Engine::Options options;
    options.resourceOverlay = overlay;
    return options;
}

void frames(Engine& engine, int count) {
    for (int i = 0; i < count && !engine.quitRequested(); ++i) engine.frame(1.0f / 60.0f);
}

// Ends the run after a number of frames, so a script's long waits stay short.
class FrameBudget : public Component {
  public:
    int left = 600;
    void update() override {
        // Counts before testing, so the 600th update asks to quit, and so does each one after it.
        if (--left <= 0) engine().requestQuit();
    }
};

// Cuts the first tab-separated field off the front of `line`. Without a tab it returns the whole
// rest and leaves `line` empty, so further calls give empty strings. From "Coins", "int" and "i5"
// joined by tabs, two calls return the first two and leave "i5".
std::string field(std::string_view& line) {
    const size_t tab = line.find('\t');
    std::string out(line.substr(0, tab));
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    return out;
}

// Rows from the input into a fresh database at `file`, in the real table or one without its constraints.
void writeRows(const fs::path& file, std::string_view rows, bool realTable) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db,
                 realTable ? "CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
                             "('int','float','string')), value NOT NULL)"
                           : "CREATE TABLE entries(key, kind, value)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO entries(key, kind, value) VALUES(?, ?, ?)", -1, &insert, nullptr);
    // A failed prepare leaves `insert` null, and then no row is tried.
    while (insert && !rows.empty()) {
        const size_t end = rows.find('\n');
        std::string_view line = rows.substr(0, end);
        rows = end == std::string_view::npos ? std::string_view() : rows.substr(end + 1);
        const std::string key = field(line);
        const std::string kind = field(line);
        // The first character of the third field picks the type to bind and the rest is the value:
        // "i5" binds the integer 5, "t5" the text 5. An empty field or an unknown tag binds null.
        const char tag = line.empty() ? 'n' : line.front();
        const std::string value(line.empty() ? line : line.substr(1));
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, kind.data(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
        switch (tag) {
            case 'i':
                sqlite3_bind_int64(insert, 3, std::strtoll(value.c_str(), nullptr, 10));
                break;
            case 'f':
                sqlite3_bind_double(insert, 3, std::strtod(value.c_str(), nullptr));
                break;
            case 't':
                sqlite3_bind_text(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
                break;
            case 'b':
                sqlite3_bind_blob(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
                break;
            default:
                sqlite3_bind_null(insert, 3);
        }
        // A row the real table refuses, such as a duplicate key or a null value, is dropped and
        // the next one tried. The reset is needed before the statement can be bound again.
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    // Finalized first, as sqlite3_close refuses while a statement is still open.
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

}  // namespace

void levelText(const uint8_t* data, size_t size) {
    Engine engine(overlayWith("Levels/Level1/Fuzz", data, size));
    registerGame(engine);
    auto& loader = engine.scene().create("Loader").addComponent<LevelLoader>();
    loader.InitiateLevel("Fuzz");
    frames(engine, 3);
}

void templateCopy(const uint8_t* data, size_t size) {
    Engine engine(overlayWith("Prefabs/Fuzz", data, size));
    registerGame(engine);
    const Template* source = engine.resources().loadTemplate("Prefabs/Fuzz");
    if (!source) return;
    SceneObject* copy = engine.instantiate(source, {});
    frames(engine, 3);
    engine.scene().destroy(copy);
    // One more frame, so the scene also runs after the copy was destroyed.
    frames(engine, 1);
}

void animationController(const uint8_t* data, size_t size) {
    Engine engine(overlayWith("Animations/Fuzz", data, size));
    SceneObject& object = engine.scene().create("Animated");
    auto& animator = object.addComponent<Animator>();
    if (!animator.setController("Animations/Fuzz")) return;
    // Every target the tracks name exists, so every track writes.
    for (const std::string& target : animator.controller()->targets()) {
        // Walks the path down from the animated object and reuses children already there:
        // "Body/Arm" after "Body" adds only Arm. An empty target has no parts and adds nothing.
        SceneObject* parent = &object;
        std::stringstream parts(target);
        for (std::string name; std::getline(parts, name, '/');) {
            SceneObject* next = parent->child(name);
            parent = next ? next : &engine.scene().create(name, parent);
        }
    }
    frames(engine, 2);
    // Each change gets two frames of its own, so its effect is played before the next parameter
    // changes.
    for (const AnimParameter& parameter : animator.controller()->parameters()) {
        if (parameter.kind == AnimParameter::Kind::Bool) {
            animator.setBool(parameter.name, !animator.getBool(parameter.name));
        } else {
            animator.setTrigger(parameter.name);
        }
        frames(engine, 2);
    }
    // States are played directly, so those that no parameter change leads to run as well.
    const auto& layers = animator.controller()->layers();
    for (size_t layer = 0; layer < layers.size(); ++layer) {
        for (const AnimState& state : layers[layer].states) {
            animator.play(state.name, static_cast<int>(layer));
            frames(engine, 3);
        }
    }
    animator.setSpeed(4);
    frames(engine, 30);
}

void settingsStore(const uint8_t* data, size_t size) {
    quietLog();
    const fs::path folder = scratch() / "data";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "settings.sqlite3";
    // The first byte modulo 3 picks how the rest is used: '0' (48) gives mode 0, the raw bytes of
    // the database file; '1' (49) rows for the real table; '2' (50) rows for the one without
    // constraints. Empty input becomes an empty file in mode 0.
    const uint8_t mode = size > 0 ? data[0] % 3 : 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                                size > 0 ? size - 1 : 0);
    if (mode == 0) {
        writeFile(file, reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    } else {
        writeRows(file, rest, mode == 1);
    }
    // Opened only once the file is written and writeRows has closed its own connection.
    SettingsStore store(folder);
    const nlohmann::json all = store.toJson();
    // What `dump prefs` prints: rows the game did not write must not stop it.
    if (jsonLine(all).front() != '{') std::abort();
    for (const auto& [key, entry] : all.items()) {
        // Each key is read as every type, whatever kind its row claims.
        store.getInt(key);
        store.getFloat(key);
        store.getString(key);
        store.hasKey(key);
    }
    // Writing comes last, so the store also has to save into a database shaped by the input.
    store.setInt("ValueMaxLevel", store.getInt("ValueMaxLevel") + 1);
    store.setString("ItemsLevel1", "True");
    store.flush();
}

void scriptLines(const uint8_t* data, size_t size) {
    quietLog();
    Engine::Options options;
    Engine engine(options);
    registerGame(engine);
    engine.loadSceneNow(kFirstScene);
    // Kept across the scene loads a script may cause (Back, the reset key).
    SceneObject& budget = engine.scene().create("FuzzBudget");
    budget.addComponent<FrameBudget>();
    engine.scene().keepAlive(&budget);
    std::ostringstream out;
    ScriptRunner runner(engine, out);
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    runner.run(script);
}

void replayFile(const uint8_t* data, size_t size) {
    quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ReplayRead read = readReplay(text);
    if (!read.replay) {
        // A refusal always says why.
        if (read.error.empty()) std::abort();
        return;
    }
    // What the writer makes of it reads back, and writes out the same again.
    const std::string written = writeReplay(*read.replay);
    // Two written texts are compared, not the input, which may lay out the same replay
    // differently. Unlike assert, the abort also works in builds with NDEBUG.
    const ReplayRead again = readReplay(written);
    if (!again.replay || writeReplay(*again.replay) != written) std::abort();
    // A short run is played in the real game: a verdict, never a crash or a hang.
    const Replay& replay = *read.replay;
    // The latest step among the end, taps and presses; back() gives it as long as each list is in
    // step order. With an end at 1500 and a last tap at 2100 this is 2100, and the replay is not
    // played.
    uint32_t last = replay.outcome.endStep;
    if (!replay.taps.empty()) last = std::max(last, replay.taps.back().step);
    if (!replay.presses.empty()) last = std::max(last, replay.presses.back().at.step);
    if (last > 2000) return;
    // Each call makes a new engine, so no game state carries over from an earlier input.
    const EngineMaker makeEngine = [] {
        auto engine = std::make_unique<Engine>(Engine::Options{});
        registerGame(*engine);
        return engine;
    };
    const ReplayVerdict verdict = playReplay(replay, makeEngine);
    if (verdict.status != ReplayVerdict::Status::Match && verdict.difference.empty()) std::abort();
}

// Names must match exactly, and any other gives null, so ARROWDASH_FUZZ_HARNESS has to be one of
// these. A new harness needs its own line here.
Harness harness(std::string_view name) {
    if (name == "level_text") return levelText;
    if (name == "template") return templateCopy;
    if (name == "animation") return animationController;
    if (name == "settings") return settingsStore;
    if (name == "script") return scriptLines;
    if (name == "replay") return replayFile;
    if (name == "board_request") return boardRequest;
    return nullptr;
}

}  // namespace engine::fuzz
