#include <iostream>

#include "app/options.hpp"

namespace ad {

// Replaced by the SDL front end.
int runWindowed(const AppOptions& options) {
    (void)options;
    std::cerr << "arrowdash: the windowed front end is not built yet; use --headless\n";
    return 1;
}

}  // namespace ad
