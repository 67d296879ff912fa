#include "scenes/scenes.hpp"

#include "platform/engine.hpp"
#include "scenes/service_components.hpp"

namespace ad {

void registerGame(Engine& engine) {
    registerServiceComponents(engine.components());
}

}  // namespace ad
