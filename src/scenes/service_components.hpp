#pragma once

namespace ad {

class ComponentRegistry;
class Engine;
class SceneObject;

/// Registers the template types "Demo", "ErrorNetwork", "LeaderBoard" and "AvataFacebook".
/// Fields (all optional):
///   Demo           CheckNoloadVideoDialog, checkNetwork (object paths), CheckInternet
///   AvataFacebook  checkAvataFacebookl
void registerServiceComponents(ComponentRegistry& registry);

/// Builds the services of the game scene: the root "Ads" (a Demo with its two dialogs "Ads/NoVideoDialog"
/// and "Ads/NoNetworkDialog", each an ErrorNetwork with an "OK" button; the Demo keeps "Ads" alive across
/// scene loads) and the root "LeaderBoard" (a LeaderBoard, signs in when the scene starts). Returns "Ads".
SceneObject& buildServices(Engine& engine);

}  // namespace ad
