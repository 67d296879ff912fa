/*
 * Turns the live object tree into JSON by recursion: a scene becomes an array of its roots, and
 * each object's node nests the nodes of its children.
 */
#include "engine/scene_dump.hpp"

#include "engine/scene.hpp"
#include "engine/scene_object.hpp"

namespace engine {

nlohmann::json dumpObject(const SceneObject& object) {
    const Vec3 p = object.transform().position();
    nlohmann::json node = {
        {"name", object.name()},
        {"path", object.path()},
        {"tag", object.tag()},
        {"layer", object.layerName()},
        {"active", object.activeSelf()},
        {"position", {p.x, p.y, p.z}},
        {"euler_z", object.transform().eulerZ()},
    };
    // Components write into the node before `children` is assigned below, so a `children` key set
    // by a component is overwritten.
    for (const auto& component : object.components()) component->describe(node);
    nlohmann::json children = nlohmann::json::array();
    for (const SceneObject* child : object.children()) children.push_back(dumpObject(*child));
    node["children"] = std::move(children);
    return node;
}

nlohmann::json dumpScene(const Scene& scene) {
    nlohmann::json roots = nlohmann::json::array();
    for (const SceneObject* root : scene.roots()) roots.push_back(dumpObject(*root));
    return roots;
}

}  // namespace engine
