#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "app/options.hpp"
#include "app/windowed_game.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "backends/sdl/capture.hpp"
#include "backends/sdl/link_opener.hpp"
#include "backends/sdl/mixer_audio.hpp"
#include "backends/sdl/scene_renderer.hpp"
#include "backends/sdl/window.hpp"
#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/frame_clock.hpp"
#include "engine/log.hpp"
#include "scenes/scenes.hpp"
#include "services/back_end.hpp"
#include "services/links.hpp"
#include "services/screen_capture.hpp"

namespace engine {

namespace {

// SDL and its satellite libraries, opened for the life of the windowed game.
struct SdlSession {
    bool ok = false;
    SdlSession() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_GAMECONTROLLER) != 0) {
            log().error(std::string("cannot start SDL: ") + SDL_GetError());
            return;
        }
        if (TTF_Init() != 0) log().error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
            log().error(std::string("cannot start SDL_image: ") + IMG_GetError());
        ok = true;
    }
    ~SdlSession() {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
};

// Sleeps until `frameStart` + one frame of the target rate; vsync usually does most of the waiting.
void paceFrame(Uint64 frameStart, int targetFrameRate) {
    if (targetFrameRate <= 0) return;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double budget = 1.0 / targetFrameRate;
    for (;;) {
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
        const double left = budget - spent;
        if (left <= 0) return;
        if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
    }
}

// A desktop window opens fitted to the display and then where the player left it; a browser page lays out
// its canvas itself.
#ifdef __EMSCRIPTEN__
constexpr bool kPlacesWindow = false;
#else
constexpr bool kPlacesWindow = true;
#endif
constexpr sdl::WindowPlacement kPlainWindow{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960};

// The window's last place and size, beside the settings file in the data folder; empty when it is not kept.
std::filesystem::path placementFile(const Engine& engine) {
    const std::filesystem::path& dataDir = persistentDataPath(engine);
    return !kPlacesWindow || dataDir.empty() ? std::filesystem::path() : dataDir / "window.json";
}

// Where the player left the window while that is still on a display, else fitted to the first display.
sdl::WindowPlacement openingPlacement(const std::filesystem::path& file) {
    if (!kPlacesWindow) return kPlainWindow;
    const std::vector<sdl::ScreenArea> areas = sdl::Window::usableAreas();
    if (!file.empty())
        if (const auto saved = sdl::loadPlacement(file))
            if (const auto kept = sdl::restorePlacement(*saved, areas)) return *kept;
    return areas.empty() ? kPlainWindow : sdl::fitPortrait(areas.front());
}

}  // namespace

// Members in the order they start; they stop in reverse (the window before SDL).
struct WindowedGame::Parts {
    SdlSession sdl;
    Engine engine;
    sdl::Window window;
    std::optional<sdl::SceneRenderer> renderer;
    std::filesystem::path placementFile;
    FrameClock clock;

    explicit Parts(const AppOptions& options) : engine(engineOptions(options, /*headless=*/false)) {}
};

WindowedGame::WindowedGame(const AppOptions& options) : parts_(std::make_unique<Parts>(options)) {
    Parts& p = *parts_;
    if (!p.sdl.ok) return;
    Engine& engine = p.engine;
    openDeviceAudio(engine);
    p.placementFile = placementFile(engine);
    if (!p.window.open("arrowdash", openingPlacement(p.placementFile))) return;
    p.renderer.emplace(p.window.renderer(), engine.config());
    engine.setDrawHook([&p] { p.renderer->draw(p.engine, p.window.viewport()); });

    // Store pages and other web addresses open in the system's browser or store app.
    installBackEnd<LinkOpener>(engine, std::make_unique<sdl::LinkOpener>(), "links");
    installDesktopServices(engine);
    // Captures run at the end of a frame, after drawing and before the picture is presented.
    screenCapture(engine).setCapturer(
        [&p] { return sdl::encodePng(sdl::captureFrame(p.window.renderer())); });
    registerGame(engine);
    engine.loadSceneNow(kFirstScene);
    ok_ = true;
}

// Leaving is an orderly quit: the window's place is kept, and the engine's store commits what it holds as it
// closes.
WindowedGame::~WindowedGame() {
    if (!ok_ || parts_->placementFile.empty()) return;
    if (const auto now = parts_->window.placement()) sdl::savePlacement(parts_->placementFile, *now);
}

Engine& WindowedGame::engine() {
    return parts_->engine;
}

bool WindowedGame::away() const {
    return !parts_->window.focused();
}

bool WindowedGame::step(float seconds) {
    Parts& p = *parts_;
    if (!p.window.pollEvents(p.engine) || p.engine.quitRequested()) return false;
    audio(p.engine).setSuspended(away() || p.engine.time().paused());
    if (away()) {
        p.renderer->draw(p.engine, p.window.viewport());  // no game time passes; keep the last picture
    } else {
        // The game runs its own fixed frames, whatever the display's rate: a run plays the same on every
        // machine and in the browser, and its replay matches.
        const int frames = p.clock.framesFor(seconds);
        for (int i = 0; i < frames && !p.engine.quitRequested(); ++i) p.engine.frame(p.clock.frameSeconds());
        if (frames == 0) p.renderer->draw(p.engine, p.window.viewport());
    }
    p.renderer->present();
    if (!presented_) {
        presented_ = true;
        log().info("window: first frame presented");
    }
    return true;
}

int runWindowed(const AppOptions& options) {
    WindowedGame game(options);
    if (!game.ok()) return 1;

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 started = SDL_GetPerformanceCounter();
    Uint64 last = started;
    for (;;) {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (options.quitAfterSeconds &&
            static_cast<double>(now - started) / frequency >= *options.quitAfterSeconds)
            break;
        if (!game.step(static_cast<float>(static_cast<double>(now - last) / frequency))) break;
        last = now;
        if (game.away()) SDL_Delay(30);
        paceFrame(now, game.engine().time().targetFrameRate());
    }
    return 0;
}

}  // namespace engine
