#pragma once

// SDL and its image and font libraries, set up for one benchmark's drawing and shut down when it ends.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace engine::bench {

/// Starts SDL (no subsystem), SDL_ttf and SDL_image's PNG loader; the destructor stops them in reverse order.
struct SdlLibraries {
    SdlLibraries() {
        SDL_Init(0);
        TTF_Init();
        IMG_Init(IMG_INIT_PNG);
    }
    ~SdlLibraries() {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
    SdlLibraries(const SdlLibraries&) = delete;
    SdlLibraries& operator=(const SdlLibraries&) = delete;
};

}  // namespace engine::bench
