#pragma once

#include <string>

#include "services/links.hpp"

namespace engine::sdl {

/// Opens web addresses in the system's browser or store app (SDL_OpenURL).
class LinkOpener : public engine::LinkOpener {
  public:
    bool openUrl(const std::string& url) override;
};

}  // namespace engine::sdl
