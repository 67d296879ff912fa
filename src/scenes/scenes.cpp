#include "scenes/scenes.hpp"

#include "platform/engine.hpp"
#include "scenes/camera_components.hpp"

namespace ad {

void registerGame(Engine& engine) {
    registerGameCameraComponents(engine.components());
}

}  // namespace ad
