#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/vec.hpp"

namespace engine {

class Engine;

/// A picture by name: a PNG under `assets/sprites/`, its size in pixels, and how it maps to world units.
/// Owned by the SpriteLibrary; pointers stay valid for the engine's lifetime.
struct Sprite {
    std::string name;
    std::filesystem::path file;
    int width = 0;   // pixels
    int height = 0;  // pixels
    float pixelsPerUnit = 100;
    Vec2 pivot{0.5f, 0.5f};  // 0..1 from the bottom left

    /// Size in world units at scale 1.
    Vec2 worldSize() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
};

/// Finds sprites by name ("GreenArrow" is `assets/sprites/GreenArrow.png`); per-sprite settings come from
/// `assets/sprites/sprites.json` ({"Name": {"pixelsPerUnit": 64, "pivot": [0.5, 0.5]}}). Headless: it reads
/// only PNG headers; the renderer loads the pixels. Main thread only.
class SpriteLibrary {
  public:
    explicit SpriteLibrary(std::filesystem::path folder);

    /// The sprite named `name`, loaded on first use; nullptr when there is none, with one error line per
    /// name.
    const Sprite* find(std::string_view name);
    const std::filesystem::path& folder() const { return folder_; }

  private:
    void readSettings();

    std::filesystem::path folder_;
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites_;
    bool settingsRead_ = false;
    std::map<std::string, std::pair<float, Vec2>, std::less<>> settings_;
};

/// The sprite library of `engine` (`<assets>/sprites`), created on first use.
SpriteLibrary& sprites(Engine& engine);

}  // namespace engine
