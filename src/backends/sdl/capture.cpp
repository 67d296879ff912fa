/*
 * Reads the renderer's pixels back into a tightly packed RGB image and turns that image into PNG
 * bytes or a PNG file. captureFrame fills the image, encodePng wraps its pixels in an SDL surface
 * and has SDL_image write through a custom SDL stream into a byte vector, and savePng sends those
 * bytes to disk. Failures travel as empty results: an image without size gives no surface, so no
 * bytes, so no file.
 */
#include "backends/sdl/capture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <string>

#include "engine/files.hpp"
#include "engine/log.hpp"

namespace engine::sdl {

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
    // A null rectangle below means the whole current viewport, so a smaller viewport left from
    // drawing would fill only part of the buffer. The reset stays in force after the call.
    SDL_RenderSetViewport(renderer, nullptr);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, image.pixels.data(), w * 3) != 0) {
        log().error(std::string("screen capture failed: ") + SDL_GetError());
        // Not `image`: its size is already set, and callers would take the unread pixels for a
        // picture.
        return {};
    }
    return image;
}

namespace {

// A write-only SDL stream that appends to a byte vector, so PNG encoding needs no file.
struct ByteSink {
    std::vector<uint8_t>* bytes;
    size_t position = 0;
};

ByteSink& sinkOf(SDL_RWops* stream) {
    return *static_cast<ByteSink*>(stream->hidden.unknown.data1);
}

Sint64 sinkSize(SDL_RWops* stream) {
    return static_cast<Sint64>(sinkOf(stream).bytes->size());
}

// Returns the new position, or -1 when it would lie before the start. The position may pass the
// end; a later write then fills the gap with zeros.
Sint64 sinkSeek(SDL_RWops* stream, Sint64 offset, int whence) {
    ByteSink& sink = sinkOf(stream);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) base = static_cast<Sint64>(sink.position);
    if (whence == RW_SEEK_END) base = static_cast<Sint64>(sink.bytes->size());
    if (base + offset < 0) return SDL_SetError("seek before the start of a PNG buffer");
    sink.position = static_cast<size_t>(base + offset);
    return static_cast<Sint64>(sink.position);
}

size_t sinkRead(SDL_RWops*, void*, size_t, size_t) {
    SDL_SetError("a PNG buffer is write-only");
    return 0;
}

// Grows the vector only as far as needed: with 10 bytes and position 4, writing 8 gives 12,
// replacing the last 6 and adding 2.
size_t sinkWrite(SDL_RWops* stream, const void* data, size_t size, size_t count) {
    ByteSink& sink = sinkOf(stream);
    const size_t length = size * count;
    if (sink.bytes->size() < sink.position + length) sink.bytes->resize(sink.position + length);
    std::memcpy(sink.bytes->data() + sink.position, data, length);
    sink.position += length;
    return count;
}

// Frees the stream alone; the sink and its bytes are locals of encodePng.
int sinkClose(SDL_RWops* stream) {
    SDL_FreeRW(stream);
    return 0;
}

// An SDL surface over `image`'s pixels (not copied), or nullptr with an error line.
SDL_Surface* surfaceOver(const RgbImage& image, const std::string& what) {
    // The surface borrows the pixels, so `image` must outlive it and stay unresized.
    if (image.width <= 0 || image.height <= 0) {
        log().error(what + ": nothing was captured");
        return nullptr;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                           image.height, 24, image.width * 3, SDL_PIXELFORMAT_RGB24);
    if (!surface) log().error(what + ": " + SDL_GetError());
    return surface;
}

}  // namespace

std::vector<uint8_t> encodePng(const RgbImage& image) {
    SDL_Surface* surface = surfaceOver(image, "PNG encoding");
    if (!surface) return {};
    std::vector<uint8_t> bytes;
    ByteSink sink{&bytes};
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream) {
        log().error(std::string("PNG encoding: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return {};
    }
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->size = sinkSize;
    stream->seek = sinkSeek;
    stream->read = sinkRead;
    stream->write = sinkWrite;
    stream->close = sinkClose;
    stream->hidden.unknown.data1 = &sink;
    // With freedst 0 the stream stays open whether or not encoding works, so the close below is
    // the only one.
    const bool ok = IMG_SavePNG_RW(surface, stream, /*freedst=*/0) == 0;
    SDL_RWclose(stream);
    SDL_FreeSurface(surface);
    if (!ok) {
        log().error(std::string("PNG encoding failed: ") + IMG_GetError());
        return {};
    }
    return bytes;
}

bool savePng(const RgbImage& image, const std::filesystem::path& file, std::string* why) {
    // Encoded in memory first: SDL's file stream does not report a write that failed (a full disk).
    const std::vector<uint8_t> png = encodePng(image);
    if (png.empty()) {
        if (why) *why = "the picture could not be encoded";
        return false;
    }
    return writeAllBytes(file, png, why);
}

}  // namespace engine::sdl
