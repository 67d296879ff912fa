/*
 * Turns a sprite name into a Sprite record from the first bytes of its PNG and optional settings.
 * The first find() for a new name loads sprites.json once, then every new name gets a slot in
 * sprites_, filled on success and left null on failure, so repeat lookups end at the map.
 * sprites() attaches one library to the engine as a system, built on the first request.
 */
#include "engine/sprite.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/content_limits.hpp"
#include "engine/engine.hpp"
#include "engine/file_cache.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"

namespace engine {

namespace {

// The type is tested first because get<double>() throws on a value such as a string.
bool isPivotNumber(const nlohmann::json& v) {
    return v.is_number() && !refuseQuantity(v.get<double>(), Quantity::Number);
}

struct PngSize {
    int width = 0;
    int height = 0;
};

// PNG stores integers with the most significant byte first: 00 00 01 2C gives 1 * 256 + 44 = 300.
// Each byte is widened before the shift, since a promoted int would overflow into its sign bit for
// 0x80 << 24.
uint32_t bigEndian32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

// Width and height from the IHDR chunk, which a valid PNG must have right after its signature.
std::optional<PngSize> readPngSize(const std::filesystem::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "no such file";
        return std::nullopt;
    }
    // 24 bytes reach just past the size: 8 of signature, 4 of chunk length, 4 of chunk type, 4 of
    // width and 4 of height.
    std::array<unsigned char, 24> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in.gcount() != static_cast<std::streamsize>(header.size())) {
        why = "the file is too short for a PNG header";
        return std::nullopt;
    }
    static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(kSignature.begin(), kSignature.end(), header.begin())) {
        why = "not a PNG file";
        return std::nullopt;
    }
    if (bigEndian32(&header[8]) != 13 || header[12] != 'I' || header[13] != 'H' || header[14] != 'D' ||
        header[15] != 'R') {
        why = "the PNG does not start with an IHDR chunk";
        return std::nullopt;
    }
    const uint32_t width = bigEndian32(&header[16]);
    const uint32_t height = bigEndian32(&header[20]);
    // The PNG format caps both at 2^31 - 1; zero is invalid.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
        why = "the PNG has an invalid size";
        return std::nullopt;
    }
    // The range check above makes both casts to int lossless.
    return PngSize{static_cast<int>(width), static_cast<int>(height)};
}

// Holds the engine's sprite library as a system, so it lives and dies with the engine.
class SpriteLibrarySystem : public EngineSystem {
  public:
    explicit SpriteLibrarySystem(std::filesystem::path folder) : library(std::move(folder)) {}
    SpriteLibrary library;
};

}  // namespace

SpriteLibrary::SpriteLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

void SpriteLibrary::readSettings() {
    // Set before the file is opened, so a missing or malformed file is not tried again for each
    // new name.
    settingsRead_ = true;
    const std::filesystem::path file = folder_ / "sprites.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) return;  // every sprite keeps the defaults
    // With exceptions turned off by the last argument, a syntax error yields a discarded value,
    // tested below.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    const std::string where = file.string();
    if (json.is_discarded() || !json.is_object()) {
        log().error(where + ": the sprite settings are not a JSON object");
        return;
    }
    for (const auto& [name, entry] : json.items()) {
        // Each field falls back on its own: an entry with a bad pivot is logged, yet its valid
        // pixelsPerUnit still counts.
        const Sprite defaults;
        float ppu = defaults.pixelsPerUnit;
        Vec2 pivot = defaults.pivot;
        if (!entry.is_object()) {
            log().error(where + ": '" + name + "' must be an object");
            continue;
        }
        if (auto it = entry.find("pixelsPerUnit"); it != entry.end()) {
            if (it->is_number() && !refuseQuantity(it->get<double>(), Quantity::Size))
                ppu = static_cast<float>(it->get<double>());
            else
                log().error(where + ": '" + name + "': \"pixelsPerUnit\" must be a positive number");
        }
        if (auto it = entry.find("pivot"); it != entry.end()) {
            if (it->is_array() && it->size() == 2 && isPivotNumber((*it)[0]) && isPivotNumber((*it)[1]))
                pivot = {(*it)[0].get<float>(), (*it)[1].get<float>()};
            else
                log().error(where + ": '" + name + "': \"pivot\" must be [x, y]");
        }
        settings_[name] = {ppu, pivot};
    }
}

const Sprite* SpriteLibrary::find(std::string_view name) {
    // The stored pointer may be null, which marks an earlier failure and returns without a second
    // log line.
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second.get();
    if (!settingsRead_) readSettings();
    // A miss is remembered too, so a name looked up every frame reports once.
    auto& slot = sprites_[std::string(name)];
    std::string why;
    // Checked before the name becomes part of a path; a refused name leaves its slot null.
    if (!Resources::isSafePath(name, &why)) {
        log().error("sprite '" + printable(name) + "' refused: " + why);
        return nullptr;
    }
    const std::filesystem::path file = folder_ / (std::string(name) + ".png");
    auto size = readOncePerVersion<PngSize>(file, why, readPngSize);
    if (!size) {
        log().error("sprite '" + std::string(name) + "' not loaded (" + file.string() + "): " + why);
        return nullptr;
    }
    auto sprite = std::make_unique<Sprite>();
    sprite->name = std::string(name);
    sprite->file = file;
    sprite->width = size->width;
    sprite->height = size->height;
    if (auto it = settings_.find(name); it != settings_.end()) {
        sprite->pixelsPerUnit = it->second.first;
        sprite->pivot = it->second.second;
    }
    // The slot reference is still good because std::map never moves its elements, and the Sprite
    // lives on the heap, so later lookups leave the returned pointer valid.
    slot = std::move(sprite);
    return slot.get();
}

SpriteLibrary& sprites(Engine& engine) {
    if (auto* existing = engine.system<SpriteLibrarySystem>()) return existing->library;
    return engine.addSystem(std::make_unique<SpriteLibrarySystem>(engine.options().assetsDir / "sprites"))
        .library;
}

}  // namespace engine
