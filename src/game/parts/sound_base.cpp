/*
 * Searches the scene's components for a SoundManager and remembers the first; a failed search is
 * not remembered, so the next call looks again.
 */
#include "game/parts/sound_base.hpp"

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "game/parts/sound.hpp"

namespace engine {

SoundManager* SoundBase::soundManager() {
    if (!_soundManager) {
        for (Component* c : engine().scene().components()) {
            if (auto* manager = dynamic_cast<SoundManager*>(c)) {
                _soundManager = manager;
                break;
            }
        }
    }
    return _soundManager.get();
}

}  // namespace engine
