#pragma once

namespace ad {

class ComponentRegistry;

/// Registers the template types of what is seen: "Animator", "Camera" and "SpriteRenderer".
void registerVisualComponents(ComponentRegistry& registry);

}  // namespace ad
