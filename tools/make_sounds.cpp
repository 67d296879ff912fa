// Synthesises every sound of the game into <assets>/sounds. Usage: make_sounds ASSETS_DIR [--quiet]
#include <iostream>
#include <sstream>
#include <string>

#include "content/sound.hpp"

// Runs writeSounds on the given directory, sending errors to stderr even under --quiet, which
// silences only progress.
int main(int argc, char** argv) {
    // Short-circuiting reads argv[2] only when argc is 3; any other third word is refused.
    if (argc < 2 || argc > 3 || (argc == 3 && std::string(argv[2]) != "--quiet")) {
        std::cerr << "usage: make_sounds ASSETS_DIR [--quiet]\n  writes ASSETS_DIR/sounds/*.wav\n";
        return 2;
    }
    std::ostringstream discard;
    std::ostream& progress = argc == 3 ? static_cast<std::ostream&>(discard) : std::cout;
    std::string why;
    if (!engine::content::writeSounds(argv[1], progress, why)) {
        std::cerr << "make_sounds: " << why << '\n';
        return 1;
    }
    return 0;
}
