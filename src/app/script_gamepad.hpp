#pragma once

#include "backends/sdl/gamepads.hpp"

namespace engine {

class Engine;
class ScriptRunner;

/// The headless runner's `gamepad` script commands, on one virtual pad that goes through the same SDL game
/// controller path as a real one in the window:
///   gamepad attach | gamepad detach          plug the pad in or out (one frame runs)
///   gamepad press BUTTON                     one frame with BUTTON down ("a", "b", "back", "start", "dpup",
///   …) gamepad stick X Y                        one frame with the left stick at X Y (-1 … 1, y down)
/// Only virtual pads are read, so a run never depends on the pads of the machine. Lives as long as the
/// runner.
class ScriptGamepad {
  public:
    ScriptGamepad(Engine& engine, ScriptRunner& runner);
    ~ScriptGamepad();
    ScriptGamepad(const ScriptGamepad&) = delete;
    ScriptGamepad& operator=(const ScriptGamepad&) = delete;

  private:
    void readEvents();

    Engine& engine_;
    sdl::Gamepads pads_{/*virtualOnly=*/true};
    sdl::VirtualGamepad pad_;
};

}  // namespace engine
