#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace engine::test {

/// The shape of a WAV file to write; the defaults make half a second of 16-bit mono silence at 8 kHz.
struct WavShape {
    uint16_t tag = 1;  // 1 PCM, 3 float, others are compressed formats
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    int blockAlign = -1;  // -1: channels * bits / 8
    uint32_t frames = 4000;
    int64_t declaredDataBytes = -1;  // -1: the bytes actually written
    bool extensible = false;         // the 40-byte header, with `tag` as its sub-format
    bool listChunkFirst = false;     // an odd-sized "LIST" chunk (and its pad byte) before "fmt "
    bool withFormat = true;
    bool withData = true;
};

inline void putLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string wavBytes(const WavShape& shape) {
    const int align = shape.blockAlign >= 0 ? shape.blockAlign : shape.channels * shape.bits / 8;
    std::string body = "WAVE";
    if (shape.listChunkFirst) {
        body += "LIST";
        putLe(body, 3, 4);
        body += "abc";
        body += '\0';
    }
    if (shape.withFormat) {
        body += "fmt ";
        putLe(body, shape.extensible ? 40 : 16, 4);
        putLe(body, shape.extensible ? 0xFFFE : shape.tag, 2);
        putLe(body, shape.channels, 2);
        putLe(body, shape.rate, 4);
        putLe(body, static_cast<uint64_t>(shape.rate) * static_cast<uint64_t>(align), 4);
        putLe(body, static_cast<uint64_t>(align), 2);
        putLe(body, shape.bits, 2);
        if (shape.extensible) {
            putLe(body, 22, 2);            // extension size
            putLe(body, shape.bits, 2);    // valid bits
            putLe(body, 0, 4);             // channel mask
            putLe(body, shape.tag, 2);     // sub-format GUID, first two bytes
            body += std::string(14, 'g');  // rest of the GUID
        }
    }
    if (shape.withData) {
        const uint64_t bytes = static_cast<uint64_t>(shape.frames) * static_cast<uint64_t>(align);
        body += "data";
        putLe(body, shape.declaredDataBytes >= 0 ? static_cast<uint64_t>(shape.declaredDataBytes) : bytes, 4);
        body += std::string(bytes, '\0');
    }
    std::string out = "RIFF";
    putLe(out, body.size(), 4);
    return out + body;
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Writes `<assets>/sounds/NAME.wav`.
inline void writeSound(const std::filesystem::path& assets, const std::string& name,
                       const WavShape& shape = {}) {
    writeFile(assets / "sounds" / (name + ".wav"), wavBytes(shape));
}

/// A fresh folder under the system's temp folder, named for the running test.
inline std::filesystem::path freshTempDir(const std::string& testName) {
    std::string name = "arrowdash-" + testName + "-" + std::to_string(getpid());
    for (char& c : name)
        if (c == '/') c = '_';
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace engine::test
