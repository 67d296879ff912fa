#pragma once

#include <string>

#include "platform/links.hpp"

namespace ad::sdl {

/// Opens web addresses in the system's browser or store app (SDL_OpenURL).
class LinkOpener : public ad::LinkOpener {
  public:
    bool openUrl(const std::string& url) override;
};

}  // namespace ad::sdl
