/*
 * Turns SDL game controller events into engine input, and plays the part of a controller for
 * scripted runs. Gamepads opens and closes pads as device events arrive, keyed by joystick
 * instance id, and passes on button presses and left stick pushes from the pads it holds open.
 * VirtualGamepad drives a virtual SDL joystick whose changes come back as ordinary controller
 * events, so they take the same path through Gamepads::handle. Its methods report failure as a
 * message and success as an empty string.
 */
#include "backends/sdl/gamepads.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/log.hpp"

namespace engine::sdl {

namespace {

// The stick counts as pushed past 60 % of its travel and as back in the middle under 30 %.
constexpr int kPushed = SDL_JOYSTICK_AXIS_MAX * 6 / 10;
// The gap between the limits keeps a stick trembling near one of them from repeating its move. In
// SDL's units they are 19660 and 9830 of 32767.
constexpr int kCentred = SDL_JOYSTICK_AXIS_MAX * 3 / 10;

// Buttons without an engine counterpart, such as the shoulders and stick clicks, give nullopt, and
// handle drops them.
std::optional<GamepadButton> buttonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK:
            return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE:
            return GamepadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START:
            return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return GamepadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

}  // namespace

Gamepads::~Gamepads() {
    closeAll();
}

// Clearing the map makes a second call harmless, as when the destructor runs after an explicit
// close.
void Gamepads::closeAll() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
}

// Takes a device index, which shifts as devices come and go, so the pad is stored under its
// instance id instead. A pad already open is skipped: SDL counts opens, and each entry is closed
// just once.
void Gamepads::added(int deviceIndex) {
    if (virtualOnly_ && !SDL_JoystickIsVirtual(deviceIndex)) return;
    if (pads_.contains(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        log().warning(std::string("gamepad: cannot open a new pad: ") + SDL_GetError());
        return;
    }
    const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    pads_[id].controller = controller;
    const char* name = SDL_GameControllerName(controller);
    log().info(std::string("gamepad connected: ") + (name ? name : "unnamed pad"));
}

// False covers pads that were never opened, such as real ones under virtualOnly_, so that handle
// does not report their loss to the input.
bool Gamepads::removed(int instanceId) {
    auto it = pads_.find(instanceId);
    if (it == pads_.end()) return false;
    SDL_GameControllerClose(it->second.controller);
    pads_.erase(it);
    log().info("gamepad disconnected");
    return true;
}

// Turns a stick position into at most one focus move per push. On the x axis, 20000 moves right,
// 25000 and 15000 then do nothing, 9000 re-arms it, and the next 20000 moves again. A jump from
// 20000 to -20000 moves left at once, without passing the middle. The axes are tracked apart, so a
// diagonal push can give two moves.
void Gamepads::stick(Pad& pad, int axis, int value, Input& input) {
    int& held = axis == SDL_CONTROLLER_AXIS_LEFTX ? pad.stickX : pad.stickY;
    if (std::abs(value) < kCentred) {
        held = 0;
        return;
    }
    if (std::abs(value) < kPushed) return;
    const int direction = value > 0 ? 1 : -1;
    if (held == direction) return;
    held = direction;
    if (axis == SDL_CONTROLLER_AXIS_LEFTX)
        input.moveFocus(direction > 0 ? FocusMove::Right : FocusMove::Left);
    else
        input.moveFocus(direction > 0 ? FocusMove::Down : FocusMove::Up);
}

// True means the event was a controller event, even when it had no effect. `which` is a device
// index in the added event but an instance id in the others.
bool Gamepads::handle(const SDL_Event& event, Input& input) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            added(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (removed(event.cdevice.which)) input.loseGamepad();
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
            if (pads_.contains(event.cbutton.which))
                if (auto button = buttonOf(event.cbutton.button)) input.pressButton(*button);
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(event.caxis.which);
            const int axis = event.caxis.axis;
            // The right stick and the triggers arrive as axis motion too and are ignored here.
            if (it != pads_.end() && (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY))
                stick(it->second, axis, event.caxis.value, input);
            return true;
        }
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERDEVICEREMAPPED:
            return true;
        default:
            return false;
    }
}

bool VirtualGamepad::running() {
    return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
}

VirtualGamepad::~VirtualGamepad() {
    detach();
}

// The subsystem is started only if it is not running, and it keeps running after detach.
std::string VirtualGamepad::attach() {
    if (joystick_) return "a virtual gamepad is attached already";
    if (!running() && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        return std::string("cannot start SDL's game controllers: ") + SDL_GetError();
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // One bit for each axis or button: 6 axes give binary 111111. Declaring them all lets
    // setButton and setStick use SDL's controller enum values directly as joystick indices.
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "arrowdash virtual pad";
    deviceIndex_ = SDL_JoystickAttachVirtualEx(&desc);
    if (deviceIndex_ < 0) return std::string("cannot attach a virtual gamepad: ") + SDL_GetError();
    joystick_ = SDL_JoystickOpen(deviceIndex_);
    if (!joystick_) {
        // Without a handle detach would refuse to act, so the device is unplugged here.
        SDL_JoystickDetachVirtual(deviceIndex_);
        return std::string("cannot open the virtual gamepad: ") + SDL_GetError();
    }
    return {};
}

std::string VirtualGamepad::detach() {
    if (!joystick_) return "no virtual gamepad is attached";
    // The device index may have moved since the attach: find it again by instance.
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    return {};
}

// The new state reaches the event queue when SDL next updates its joysticks, not during this call.
// A button stays down until it is set up again.
std::string VirtualGamepad::setButton(const std::string& name, bool down) {
    if (!joystick_) return "no virtual gamepad is attached (gamepad attach)";
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) return "no gamepad button '" + name + "'";
    if (SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0) != 0)
        return std::string("cannot set the button: ") + SDL_GetError();
    return {};
}

// Values outside -1 to 1 are clamped, then scaled: 0.5 becomes 16384, short of the push threshold,
// while 1 becomes 32767 and moves the focus. x is set first and keeps its new value if setting y
// fails.
std::string VirtualGamepad::setStick(float x, float y) {
    if (!joystick_) return "no virtual gamepad is attached (gamepad attach)";
    auto axis = [](float v) {
        return static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * SDL_JOYSTICK_AXIS_MAX));
    };
    if (SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, axis(x)) != 0 ||
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, axis(y)) != 0)
        return std::string("cannot set the stick: ") + SDL_GetError();
    return {};
}

}  // namespace engine::sdl
