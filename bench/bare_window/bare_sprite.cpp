// The floor of a first frame that draws anything: the bare window (bare_window.cpp) drawing one of the game's
// sprites, blended, before its one present, linked to SDL and SDL_image alone. The first textured draw makes
// a software GL driver build its drawing code, which a frame that only clears never asks for. It says so on
// standard error once the frame is presented, as the game does.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

// It stays a moment after the present, so the time its main thread took can be read while it runs.
constexpr Uint32 kStayMs = 200;

int main(int argc, char** argv) {
    if (argc < 2 || SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) return 1;
    SDL_Texture* sprite = IMG_LoadTexture(renderer, argv[1]);
    if (!sprite) return 1;
    SDL_SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 40, 40, 60, 255);
    SDL_RenderClear(renderer);
    const SDL_Rect where{220, 420, 100, 100};
    SDL_RenderCopy(renderer, sprite, nullptr, &where);
    SDL_RenderPresent(renderer);
    std::fprintf(stderr, "window: first frame presented\n");
    SDL_Delay(kStayMs);
    SDL_DestroyTexture(sprite);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
