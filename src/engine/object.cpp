#include "engine/object.hpp"

namespace engine {

namespace {

using detail::ObjectRegistry;

}  // namespace

#if defined(__cpp_lib_constexpr_vector)
constinit ObjectRegistry detail::theObjectRegistry;

namespace {

ObjectRegistry& registry() {
    return detail::theObjectRegistry;
}

}  // namespace
#else
namespace {

// A standard library without a constexpr vector (the browser build's) cannot constant-initialise it: it is
// made on first use instead, which is just as early.
ObjectRegistry& registry() {
    static ObjectRegistry made;
    return made;
}

}  // namespace

Object* Object::resolve(Handle handle) {
    if (handle.generation == 0) return nullptr;
    ObjectRegistry& r = registry();
    if (handle.index >= r.slots.size()) return nullptr;
    const detail::ObjectSlot& slot = r.slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}
#endif

Object::Object() {
    ObjectRegistry& r = registry();
    uint32_t index;
    if (!r.free.empty()) {
        index = r.free.back();
        r.free.pop_back();
    } else {
        index = static_cast<uint32_t>(r.slots.size());
        r.slots.push_back({});
    }
    r.slots[index].object = this;
    handle_ = {index, r.slots[index].generation};
}

Object::~Object() {
    ObjectRegistry& r = registry();
    detail::ObjectSlot& slot = r.slots[handle_.index];
    slot.object = nullptr;
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    r.free.push_back(handle_.index);
}

}  // namespace engine
