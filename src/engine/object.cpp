#include "engine/object.hpp"

namespace engine {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// One table for the process: handles stay valid across scene loads and across engines in tests.
struct Registry {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
};

#if defined(__cpp_lib_constexpr_vector)
// Constant-initialised (no guard on the hot resolve path), so it exists before any object is made.
constinit Registry theRegistry;

Registry& registry() {
    return theRegistry;
}
#else
// A standard library without a constexpr vector (the browser build's) cannot constant-initialise it: it is
// made on first use instead, which is just as early.
Registry& registry() {
    static Registry made;
    return made;
}
#endif

}  // namespace

Object::Object() {
    Registry& r = registry();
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
    Registry& r = registry();
    Slot& slot = r.slots[handle_.index];
    slot.object = nullptr;
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    r.free.push_back(handle_.index);
}

Object* Object::resolve(Handle handle) {
    if (handle.generation == 0) return nullptr;
    Registry& r = registry();
    if (handle.index >= r.slots.size()) return nullptr;
    const Slot& slot = r.slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}

}  // namespace engine
