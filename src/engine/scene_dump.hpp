#pragma once

#include <nlohmann/json.hpp>

namespace engine {

class Scene;
class SceneObject;

/// One object and its subtree as JSON: name, path, tag, layer, active (its own flag), position, euler_z,
/// children, plus what its components add (a label adds "text").
nlohmann::json dumpObject(const SceneObject& object);
/// Every root object, in order.
nlohmann::json dumpScene(const Scene& scene);

}  // namespace engine
