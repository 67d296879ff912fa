/*
 * Adds a `gamepad` command to a script runner and feeds the resulting SDL events to the engine's
 * input. A command changes the virtual pad, then runs a game frame; the before-frame hook drains
 * SDL's queue so that the change can reach the game. An error from the pad ends the command before
 * any frame runs.
 */
#include "app/script_gamepad.hpp"

#include <SDL.h>

#include "engine/decimal.hpp"
#include "engine/engine.hpp"
#include "engine/script.hpp"

namespace engine {

namespace {

// Both ends are allowed: "-1" and "1" pass, while "1.5" or text that is no number gives nothing.
std::optional<float> stickValue(const std::string& text) {
    const std::optional<double> value = parseDecimal(text);
    if (!value || *value < -1 || *value > 1) return std::nullopt;
    return static_cast<float>(*value);
}

// The pad reports success as an empty string, the command as nullopt; this turns one into the
// other.
std::optional<std::string> failed(const std::string& error) {
    if (error.empty()) return std::nullopt;
    return error;
}

}  // namespace

ScriptGamepad::ScriptGamepad(Engine& engine, ScriptRunner& runner) : engine_(engine) {
    // The hook and the command keep `this`, so the runner must not call them after this object is
    // gone.
    runner.setBeforeFrame([this] { readEvents(); });
    runner.addCommand("gamepad",
                      [this, &runner](const std::vector<std::string>& args) -> std::optional<std::string> {
                          const char* usage = "usage: gamepad attach | detach | press BUTTON | stick X Y";
                          if (args.empty()) return usage;
                          const std::string& verb = args[0];
                          if ((verb == "attach" || verb == "detach") && args.size() == 1) {
                              if (auto error = failed(verb == "attach" ? pad_.attach() : pad_.detach()))
                                  return error;
                              runner.runGameFrame();
                              return std::nullopt;
                          }
                          if (verb == "press" && args.size() == 2) {
                              if (auto error = failed(pad_.setButton(args[1], true))) return error;
                              runner.runGameFrame();
                              // The release follows the frame, so its event waits for the next
                              // readEvents.
                              return failed(pad_.setButton(args[1], false));
                          }
                          if (verb == "stick" && args.size() == 3) {
                              const auto x = stickValue(args[1]);
                              const auto y = stickValue(args[2]);
                              // Both values are checked before the pad is touched, so one bad
                              // number leaves the stick as it was.
                              if (!x || !y) return "gamepad stick takes X Y from -1 to 1";
                              if (auto error = failed(pad_.setStick(*x, *y))) return error;
                              runner.runGameFrame();
                              return std::nullopt;
                          }
                          return usage;
                      });
}

ScriptGamepad::~ScriptGamepad() {
    if (!sdl::VirtualGamepad::running()) return;
    if (pad_.attached()) pad_.detach();
    // Opened controllers must be closed while their subsystem still runs, so quitting it comes
    // last.
    pads_.closeAll();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void ScriptGamepad::readEvents() {
    // Nothing to read until a pad was attached (the subsystem starts with it).
    if (!sdl::VirtualGamepad::running()) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) pads_.handle(event, engine_.input());
}

}  // namespace engine
