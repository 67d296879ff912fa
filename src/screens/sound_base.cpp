/*
 * Searches the scene's components in their order for the first SoundManager; a search that finds
 * none caches nothing, so the next call searches again.
 */
#include "screens/sound_base.hpp"

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "screens/sound.hpp"

namespace ad {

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

}  // namespace ad
