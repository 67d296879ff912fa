#pragma once

namespace ad {

class ComponentRegistry;

/// Registers the template types "FollowCamera", "RotationCamera" and "ChangeColorCamera".
/// (The runtime's own "Camera" type is registered by registerCameraComponents.)
void registerGameCameraComponents(ComponentRegistry& registry);

}  // namespace ad
