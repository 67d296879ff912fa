#pragma once

namespace engine {

class ComponentRegistry;

/// Registers the template type "PlayerController" (the running character's fields).
void registerPlayerComponents(ComponentRegistry& registry);

}  // namespace engine
