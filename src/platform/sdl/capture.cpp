/*
 * Reads the renderer's current output into a tightly packed RGB image and writes such an image as
 * PNG, with zero dimensions as the sign that a capture failed.
 */
#include "platform/sdl/capture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/log.hpp"

namespace ad::sdl {

RgbImage captureFrame(SDL_Renderer* renderer) {
    RgbImage image;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        log().error(std::string("screen capture: no renderer output (") + SDL_GetError() + ")");
        return image;
    }
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h * 3);
    // With the viewport reset, the null rectangle below means the whole output, which is the size
    // the buffer was made for.
    SDL_RenderSetViewport(renderer, nullptr);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, image.pixels.data(), w * 3) != 0) {
        log().error(std::string("screen capture failed: ") + SDL_GetError());
        // The image already carries its dimensions here, so a fresh one is returned for savePng to
        // reject.
        return {};
    }
    return image;
}

bool savePng(const RgbImage& image, const std::filesystem::path& file) {
    if (image.width <= 0 || image.height <= 0) {
        log().error("screenshot " + file.string() + ": nothing was captured");
        return false;
    }
    // The surface borrows the image's pixels, and freeing it leaves them alone.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 24, image.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface) {
        log().error(std::string("screenshot: ") + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, file.string().c_str()) == 0;
    if (!ok) log().error("screenshot " + file.string() + " not written: " + IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace ad::sdl
