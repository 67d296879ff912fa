// Draws every picture of the game into <assets>/sprites. Usage: make_art ASSETS_DIR [--quiet]
#include <iostream>
#include <sstream>
#include <string>

#include "content/art.hpp"

// Passes the directory to writeArt and reports the result as exit status: 0 done, 1 failed, 2 bad
// usage.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--quiet")) {
        std::cerr
            << "usage: make_art ASSETS_DIR [--quiet]\n  writes ASSETS_DIR/sprites/*.png and sprites.json\n";
        return 2;
    }
    std::ostringstream discard;
    // The cast gives both branches one type, so the reference binds directly to either stream.
    std::ostream& progress = argc == 3 ? static_cast<std::ostream&>(discard) : std::cout;
    std::string why;
    if (!engine::content::writeArt(argv[1], progress, why)) {
        std::cerr << "make_art: " << why << '\n';
        return 1;
    }
    return 0;
}
