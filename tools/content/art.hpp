#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "content/canvas.hpp"

namespace engine::content {

/// One picture of the game: its name (the file is NAME.png), its size, how many pixels make a world unit,
/// and the code that draws it.
struct SpriteRecipe {
    std::string name;
    int width = 0;
    int height = 0;
    float pixelsPerUnit = 64;
    std::function<void(Canvas&)> draw;
};

/// Every picture of the game, in a fixed order.
const std::vector<SpriteRecipe>& spriteCatalogue();
/// The entry named `name`, or nullptr.
const SpriteRecipe* findSprite(const std::string& name);
/// Draws one picture.
Canvas render(const SpriteRecipe& recipe);
/// The text of sprites.json for the whole catalogue.
std::string spriteSettingsJson();

/// The sizes of the application icon, in pixels: the usual sizes of the desktop's hicolor icon theme.
const std::vector<int>& iconSizes();
/// The application icon, `size` × `size` pixels: the runner before a green arrow on a rounded tile.
Canvas renderIcon(int size);
/// Where the icon of `size` lives under `<assets>`: icons/hicolor/NxN/apps/arrowdash.png (installed under
/// share/icons/).
std::filesystem::path iconPath(int size);

/// Writes every picture and sprites.json into `<assets>/sprites`, and the application icon at every size.
/// False with the reason in `why` when a folder cannot be made or a file cannot be written; one line per file
/// goes to `progress`.
bool writeArt(const std::filesystem::path& assets, std::ostream& progress, std::string& why);

}  // namespace engine::content
