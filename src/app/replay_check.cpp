/*
 * Runs the text of one replay, or of each .json replay in a folder, through verifyReplay with a
 * maker of headless engines, and prints a JSON verdict per file. A file that cannot be read still
 * gets a verdict, carrying the reason, and the loop goes on. The result is the highest status met,
 * or 2 when there is nothing to check.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <vector>

#include "app/options.hpp"
#include "autoplay/replay_player.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "scenes/scenes.hpp"

namespace engine {

namespace {

/// A replay file's bytes, refused before reading when it is no regular file or larger than any replay.
std::optional<std::string> readReplayFile(const std::filesystem::path& file, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = ec ? ec.message() : "not a file";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        why = ec.message();
        return std::nullopt;
    }
    if (size > kMaxReplayBytes) {
        why = "larger than " + std::to_string(kMaxReplayBytes / 1024) + " KB";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // A failed open sets the fail bit without the end-of-file bit, so it is reported here instead
    // of passing as an empty replay.
    if (!in && !in.eof()) {
        why = "cannot be read";
        return std::nullopt;
    }
    return text;
}

/// The replays to check: the file, or every .json file in the folder by name.
std::vector<std::filesystem::path> replayFiles(const std::filesystem::path& given) {
    std::error_code ec;
    // A missing path is no directory either, so it comes back as the single entry and
    // readReplayFile reports why.
    if (!std::filesystem::is_directory(given, ec)) return {given};
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(given, ec))
        if (entry.path().extension() == ".json" && entry.is_regular_file(ec)) files.push_back(entry.path());
    // Directory iteration has no set order; sorting keeps the output the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int runReplayCheck(const AppOptions& options) {
    Engine::Options engineOptions = engine::engineOptions(options, /*headless=*/true);
    // Playing a replay saves nothing: its store lives in memory; nothing is drawn.
    engineOptions.dataDir.clear();
    engineOptions.placesDrawnMotion = false;
    // Holds its own copy of the options, so they must be final before this point; each call builds
    // a new Engine.
    const EngineMaker makeEngine = [engineOptions] {
        auto engine = std::make_unique<Engine>(engineOptions);
        installDesktopServices(*engine);
        registerGame(*engine);
        return engine;
    };
    const std::vector<std::filesystem::path> files = replayFiles(options.replay);
    if (files.empty()) {
        std::cerr << "arrowdash: no replays (.json) in '" << options.replay.string() << "'\n";
        return 2;
    }
    int status = 0;
    for (const std::filesystem::path& file : files) {
        std::string why;
        const std::optional<std::string> text = readReplayFile(file, why);
        ReplayVerdict verdict;
        if (text) {
            verdict = verifyReplay(*text, makeEngine, options.displayHz.value_or(60));
        } else {
            verdict.difference = why;
        }
        std::cout << verdictJson(verdict, file.string()) << std::endl;
        // The worst result sticks: statuses 0, 2, 1 leave 2.
        status = std::max(status, static_cast<int>(verdict.status));
    }
    return status;
}

}  // namespace engine
