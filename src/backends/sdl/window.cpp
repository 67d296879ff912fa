#include "backends/sdl/window.hpp"

#include <SDL.h>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/pause.hpp"

namespace engine::sdl {

Window::~Window() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool Window::open(const std::string& title, int width, int height) {
    return open(title, {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height});
}

std::vector<ScreenArea> Window::usableAreas() {
    std::vector<ScreenArea> areas;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

std::optional<WindowPlacement> Window::placement() const {
    if (!window_) return std::nullopt;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED))
        return std::nullopt;
    WindowPlacement p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    return p;
}

bool Window::open(const std::string& title, const WindowPlacement& placement) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // A touch screen sends touches, not fake mouse clicks: each finger is one tap.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The click that brings the window to the front is a click too (SDL drops it by default), so a button
    // answers the first press into a window that did not have the focus.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    window_ = SDL_CreateWindow(title.c_str(), placement.x, placement.y, placement.width, placement.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        log().error(std::string("cannot open the window: ") + SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
        log().warning(std::string("no accelerated renderer (") + SDL_GetError() + "), drawing in software");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        log().error(std::string("cannot create a renderer: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
    settle(placement);
    return true;
}

FrameBorders Window::frameBorders() const {
    FrameBorders b;
    if (!window_ || SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) != 0) return {};
    return b;
}

void Window::settle(const WindowPlacement& asked) {
    if (SDL_WINDOWPOS_ISCENTERED(asked.x) || SDL_WINDOWPOS_ISUNDEFINED(asked.x)) return;
    // A window manager may place its frame, rather than the client area, where the window was asked to be
    // (X11 window managers do), so each start would put it a title bar lower. Wait until it has framed the
    // window, then put the client area where it was asked, whole on its display.
    constexpr Uint32 kFramingWaitMs = 400;
    const Uint32 started = SDL_GetTicks();
    FrameBorders borders = frameBorders();
    auto framed = [&] { return borders.top || borders.left || borders.bottom || borders.right; };
    while (!framed() && SDL_GetTicks() - started < kFramingWaitMs) {
        SDL_PumpEvents();
        SDL_Delay(10);
        borders = frameBorders();
    }
    const WindowPlacement wanted = keepOnScreen(asked, borders, usableAreas());
    const std::optional<WindowPlacement> now = placement();
    if (!now || *now == wanted) return;
    if (now->width != wanted.width || now->height != wanted.height)
        SDL_SetWindowSize(window_, wanted.width, wanted.height);
    SDL_SetWindowPosition(window_, wanted.x, wanted.y);
}

bool Window::vsync() const {
    SDL_RendererInfo info;
    return renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

int Window::refreshRate() const {
    if (!window_) return 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    SDL_DisplayMode mode;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

Viewport Window::viewport() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return Viewport::fit(w, h);
}

Vec2 Window::canvasFromWindow(float wx, float wy) const {
    // Events come in window points; drawing happens in drawable pixels (twice as many on high-DPI screens).
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    const float px = wx * static_cast<float>(dw) / static_cast<float>(ww > 0 ? ww : 1);
    const float py = wy * static_cast<float>(dh) / static_cast<float>(wh > 0 ? wh : 1);
    return viewport().toCanvas(px, py);
}

void Window::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Window::pollEvents(Engine& engine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event, engine);
    return !quit_;
}

void Window::handle(const SDL_Event& event, Engine& engine) {
    Input& input = engine.input();
    if (gamepads_.handle(event, input)) return;
    switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // A phone may kill a backgrounded app without warning: make the progress durable first.
            engine.settings().flush();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                input.pressPointer(
                    canvasFromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT)
                input.releasePointer(
                    canvasFromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            break;
        case SDL_MOUSEMOTION:
            input.movePointer(
                canvasFromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window_, &ww, &wh);
            const Vec2 at = canvasFromWindow(event.tfinger.x * ww, event.tfinger.y * wh);
            if (event.type == SDL_FINGERDOWN)
                input.pressPointer(at);
            else if (event.type == SDL_FINGERUP)
                input.releasePointer(at);
            else
                input.movePointer(at);
            break;
        }
        case SDL_KEYDOWN: {
            if (event.key.repeat) break;
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_F11) {
                toggleFullscreen();
                break;
            }
            // Input binds the keys (Space taps, Escape and the phone's Back are Back, …).
            const bool shifted = (event.key.keysym.mod & KMOD_SHIFT) != 0;
            input.pressKey(std::string(shifted && key == SDLK_TAB ? "shift+" : "") + SDL_GetKeyName(key));
            break;
        }
        case SDL_WINDOWEVENT: {
            const bool wasAway = !focused();
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    break;
                // A browser tab in the background is hidden, and may keep the focus.
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    break;
                default:
                    break;
            }
            if (!wasAway && !focused()) pauseSystem(engine).focusLost();
            if (wasAway && focused()) pauseSystem(engine).focusGained();
            break;
        }
        default:
            break;
    }
}

}  // namespace engine::sdl
