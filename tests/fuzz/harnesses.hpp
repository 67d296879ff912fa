#pragma once

// What each fuzz target does with one input: the real components, in a fresh headless engine. The libFuzzer
// programs (fuzz_main.cpp) call these, and so does the regression test over the inputs that once crashed.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine::fuzz {

/// The input as a level text at "Levels/Level1/Fuzz", loaded by the real loader and played a few frames.
void levelText(const uint8_t* data, size_t size);
/// The input as the template "Prefabs/Fuzz" (it may copy itself or shipped ones), copied and played.
void templateCopy(const uint8_t* data, size_t size);
/// The input as the animation controller "Animations/Fuzz", played on an object with every parameter
/// toggled and every state entered.
void animationController(const uint8_t* data, size_t size);
/// The input as the settings file: its first byte picks raw bytes as the file, or rows (one a line,
/// "key<TAB>kind<TAB>tag value", tag i/f/t/b/n for the stored type) in the real table or a wrongly shaped
/// one; the store opens it, reads every entry, writes and flushes.
void settingsStore(const uint8_t* data, size_t size);
/// The input as a headless script, run against the game's first scene for at most a few hundred frames.
void scriptLines(const uint8_t* data, size_t size);

/// The input as a replay file: read (refused with a reason, or read back the same once written) and, when
/// short, played again in the real game.
void replayFile(const uint8_t* data, size_t size);

/// The input as one request to the board server (see board_harness.cpp for its shape), answered by the
/// real API on an in-memory board.
void boardRequest(const uint8_t* data, size_t size);

/// The harness named `name` ("level_text", "template", "animation", "settings", "script", "replay",
/// "board_request"), or nullptr.
using Harness = void (*)(const uint8_t*, size_t);
Harness harness(std::string_view name);

}  // namespace engine::fuzz
