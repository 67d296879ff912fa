#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// Identity of a live engine object (a scene object or a component): a slot index and the slot's generation.
/// Destroying the object bumps the generation, so every old handle to it reads as empty.
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const Handle&) const = default;
};

/// Base of scene objects and components: registers itself so weak references can find it.
class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }
    /// Resolves a handle to its live object, or nullptr once that object is gone.
    static Object* resolve(Handle handle);

  private:
    Handle handle_;
};

namespace detail {

/// The table behind handles, one for the process: handles stay valid across scene loads and across engines
/// in tests. A slot's generation moves on when its object goes.
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct ObjectRegistry {
    std::vector<ObjectSlot> slots;
    std::vector<uint32_t> free;
};

#if defined(__cpp_lib_constexpr_vector)
// Constant-initialised (no guard), so it exists before any object is made; every weak reference reads it,
// so the lookup is inline.
extern ObjectRegistry theObjectRegistry;
#endif

}  // namespace detail

#if defined(__cpp_lib_constexpr_vector)
inline Object* Object::resolve(Handle handle) {
    if (handle.generation == 0) return nullptr;
    const detail::ObjectRegistry& r = detail::theObjectRegistry;
    if (handle.index >= r.slots.size()) return nullptr;
    const detail::ObjectSlot& slot = r.slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}
#endif

/// A weak reference: reads as empty (nullptr) once the object or component it names is destroyed.
/// Keep these, never raw pointers, in fields that outlive a frame.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}

    T* get() const { return static_cast<T*>(Object::resolve(handle_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

  private:
    Handle handle_;
};

/// True for a component whose scene object is being destroyed (at the end of this frame or later).
bool leavingScene(const Object& object);

/// The `_instance` slot of a manager class: claimed at creation when empty; a slot whose component has been
/// destroyed, or whose object is on its way out, counts as empty (so a character created in the frame its
/// predecessor was destroyed takes the slot).
template <class T>
class InstanceSlot {
  public:
    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.get(); }
    explicit operator bool() const { return ref_.get() != nullptr; }
    bool operator==(const T* o) const { return ref_.get() == o; }
    /// Takes the slot for `candidate` when it is empty. Returns whether `candidate` now holds it.
    bool claim(T* candidate) {
        const T* holder = ref_.get();
        if (!holder || (holder != candidate && leavingScene(*holder))) ref_ = candidate;
        return ref_.get() == candidate;
    }

  private:
    Ref<T> ref_;
};

}  // namespace engine
