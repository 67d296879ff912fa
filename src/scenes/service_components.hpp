#pragma once

namespace engine {

class Engine;
class SceneObject;

/// Builds the services of the game scene: the root "Ads" (a Demo with its two dialogs "Ads/NoVideoDialog"
/// and "Ads/NoNetworkDialog", each an ErrorNetwork with an "OK" button; the Demo keeps "Ads" alive across
/// scene loads) and the root "LeaderBoard" (a LeaderBoard, signs in when the scene starts). Returns "Ads".
SceneObject& buildServices(Engine& engine);

}  // namespace engine
