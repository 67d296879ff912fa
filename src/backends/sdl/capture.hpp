#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

struct SDL_Renderer;

namespace engine::sdl {

/// A captured frame: 24-bit RGB pixels, rows from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 3 bytes

    const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
};

/// Reads back what `renderer` drew last (before present), or an empty image with an error line.
RgbImage captureFrame(SDL_Renderer* renderer);
/// `image` encoded as PNG bytes, or empty with an error line on failure.
std::vector<uint8_t> encodePng(const RgbImage& image);
/// Writes `image` as a PNG file. Returns false with an error line on failure, the reason in `why` when given;
/// no partial file is left behind.
bool savePng(const RgbImage& image, const std::filesystem::path& file, std::string* why = nullptr);

}  // namespace engine::sdl
