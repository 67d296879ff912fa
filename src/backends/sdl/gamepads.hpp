#pragma once

#include <map>
#include <string>

#include "engine/input.hpp"

typedef struct _SDL_GameController SDL_GameController;
typedef struct _SDL_Joystick SDL_Joystick;
union SDL_Event;

namespace engine::sdl {

/// The gamepads plugged in, through SDL's game controller API (SDL_INIT_GAMECONTROLLER): each is opened when
/// it arrives and closed when it goes, so pads can come and go while the game runs. Their buttons, and the
/// left stick pushed over, become the engine's input (Input binds them to taps, Back, pause and the focus).
/// Main thread only.
class Gamepads {
  public:
    /// `virtualOnly` keeps to SDL's virtual pads (the headless runner, whose runs must not depend on the
    /// pads of the machine).
    explicit Gamepads(bool virtualOnly = false) : virtualOnly_(virtualOnly) {}
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    /// Handles a controller event into `input`; returns false for other events.
    bool handle(const SDL_Event& event, Input& input);
    /// Pads open now.
    int count() const { return static_cast<int>(pads_.size()); }
    /// Closes every pad (before SDL's game controller subsystem stops).
    void closeAll();

  private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        // The stick's direction while pushed past the threshold, so one push is one move.
        int stickX = 0, stickY = 0;
    };
    void added(int deviceIndex);
    /// Closes the pad; false when it was not one of ours.
    bool removed(int instanceId);
    void stick(Pad& pad, int axis, int value, Input& input);

    bool virtualOnly_;
    std::map<int, Pad> pads_;  // by joystick instance id
};

/// A virtual gamepad for the headless runner's `gamepad` script commands; SDL's game controller subsystem is
/// started on first use. One at a time; main thread only.
class VirtualGamepad {
  public:
    VirtualGamepad() = default;
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    /// Plugs the pad in. Returns an error message, or an empty string.
    std::string attach();
    /// Unplugs it.
    std::string detach();
    /// Holds or lets go of the button named as SDL names it ("a", "b", "back", "start", "dpup", …).
    std::string setButton(const std::string& name, bool down);
    /// Puts the left stick at (x, y), each from -1 to 1 (y down).
    std::string setStick(float x, float y);
    bool attached() const { return joystick_ != nullptr; }

    /// Whether SDL's game controller subsystem has been started (then its events should be read).
    static bool running();

  private:
    SDL_Joystick* joystick_ = nullptr;
    int deviceIndex_ = -1;
};

}  // namespace engine::sdl
