#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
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

// SDL and its satellite libraries, opened for the life of the windowed game. Game controllers and the sound
// device start once the first frame is shown (startGamepads, WindowedGame::startAudio): neither is needed to
// draw it.
struct SdlSession {
    bool ok = false;
    SdlSession() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            log().error(std::string("cannot start SDL: ") + SDL_GetError());
            return;
        }
        if (TTF_Init() != 0) log().error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
            log().error(std::string("cannot start SDL_image: ") + IMG_GetError());
        ok = true;
    }
    // The pads already plugged in come as device events on the next poll, as they would at the start.
    static void startGamepads() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            log().warning(std::string("game controllers cannot be used: ") + SDL_GetError());
    }
    ~SdlSession() {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
};

double secondsBetween(Uint64 from, Uint64 to) {
    return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Sleeps until `frameStart` + one frame of `hz`: the frame cap where no vertical sync paces the loop.
void paceFrame(Uint64 frameStart, double hz) {
    if (hz <= 0) return;
    const double budget = 1.0 / hz;
    for (;;) {
        const double left = budget - secondsBetween(frameStart, SDL_GetPerformanceCounter());
        if (left <= 0) return;
        if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
    }
}

// A vertical sync that does not wait (some drivers, a virtual display) shows as frames far shorter than any
// display's refresh: after this many of them in the first frames the loop caps its frames itself.
constexpr double kNoDisplayFrame = 1.0 / 400;
constexpr int kFramesToTrustVsync = 60;
constexpr int kShortFramesToDoubt = 20;
// The display's rate is asked again now and then: the window may move to another display.
constexpr int kFramesPerRateCheck = 60;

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
    // Frame timing: frames at the display's refresh, each counted as the whole refreshes it stood for.
    FrameClock clock;
    RefreshEstimate estimate;
    int displayHz = 0;  // the display's own word, 0 when it gives none
    int givenHz = 0;    // the command line's word for a display that gives none
    bool vsyncPaces = false;
    long framesSeen = 0;
    int shortFrames = 0;
    Uint64 lastFrame = 0;
    Uint64 presented = 0;

    explicit Parts(const AppOptions& options)
        : engine(engineOptions(options, /*headless=*/false)), givenHz(options.displayHz.value_or(0)) {}
};

WindowedGame::WindowedGame(const AppOptions& options) : parts_(std::make_unique<Parts>(options)) {
    Parts& p = *parts_;
    if (!p.sdl.ok) return;
    Engine& engine = p.engine;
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
    p.vsyncPaces = p.window.vsync();
    p.displayHz = p.window.refreshRate();
    p.clock.setRefreshRate(frameRate());
    log().info(p.vsyncPaces ? "frames: the vertical sync paces them (display " +
                                  (p.displayHz > 0 ? std::to_string(p.displayHz) + " Hz)" : "rate not given)")
                            : "frames: no vertical sync, capped at " +
                                  std::to_string(static_cast<int>(std::lround(frameRate()))) + " a second");
    p.lastFrame = SDL_GetPerformanceCounter();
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
    if (away())
        p.renderer->draw(p.engine, p.window.viewport());  // no game time passes; keep the last picture
    else
        p.engine.frame(seconds);
    p.renderer->present();
    p.presented = SDL_GetPerformanceCounter();
    if (!presented_) {
        presented_ = true;
        log().info("window: first frame presented");
        SdlSession::startGamepads();
    }
    startAudio();
    return true;
}

// The sound device (and the headers of every sound, read for its format) waits for the first frame: its
// library and the dozens of codec libraries that brings are loaded on a thread of their own from then on,
// and the device, which may take a sound server's round trips, opens in the first frame after they are in.
void WindowedGame::startAudio() {
    if (audioOpen_) return;
    preloadMixerLibrary();
    if (!mixerLibraryReady()) return;
    openDeviceAudio(parts_->engine);
    audioOpen_ = true;
}

double WindowedGame::presentedAt() const {
    return secondsBetween(0, parts_->presented);
}

double WindowedGame::frameRate() const {
    const Parts& p = *parts_;
    if (p.displayHz > 0) return p.displayHz;
    if (p.givenHz > 0) return p.givenHz;
    // Frames the loop caps itself would only measure the cap.
    if (p.vsyncPaces && p.estimate.hz() > 0) return p.estimate.hz();
    return p.engine.time().targetFrameRate();
}

void WindowedGame::noteFrame(double measured) {
    Parts& p = *parts_;
    ++p.framesSeen;
    if (p.framesSeen <= kFramesToTrustVsync && measured < kNoDisplayFrame &&
        ++p.shortFrames == kShortFramesToDoubt && p.vsyncPaces) {
        log().warning("the vertical sync does not wait here: frames are capped at the display's rate");
        p.vsyncPaces = false;
    }
    if (!away()) p.estimate.note(measured);
    if (p.framesSeen % kFramesPerRateCheck == 0) p.displayHz = p.window.refreshRate();
    // Frames are counted in refreshes of the rate they come at.
    const double hz = frameRate();
    if (std::abs(hz - p.clock.refreshRate()) > 0.5) p.clock.setRefreshRate(hz);
}

bool WindowedGame::runFrame() {
    Parts& p = *parts_;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double measured = secondsBetween(p.lastFrame, now);
    p.lastFrame = now;
    noteFrame(measured);
    if (!step(static_cast<float>(p.clock.advance(measured)))) return false;
    if (away())
        SDL_Delay(30);
    else if (!p.vsyncPaces)
        paceFrame(now, frameRate());
    return true;
}

int runWindowed(const AppOptions& options) {
    WindowedGame game(options);
    if (!game.ok()) return 1;
    const Uint64 started = SDL_GetPerformanceCounter();
    while (!options.quitAfterSeconds ||
           secondsBetween(started, SDL_GetPerformanceCounter()) < *options.quitAfterSeconds) {
        if (!game.runFrame()) break;
    }
    return 0;
}

}  // namespace engine
