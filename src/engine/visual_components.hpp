#pragma once

namespace engine {

class ComponentRegistry;

/// Registers the template types of what is seen: "Animator", "Camera" and "SpriteRenderer".
void registerVisualComponents(ComponentRegistry& registry);

}  // namespace engine
