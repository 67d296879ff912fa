#include "scenes/scenes.hpp"

#include "platform/engine.hpp"

namespace ad {

void registerGame(Engine& engine) {
    (void)engine;
}

}  // namespace ad
