/*
 * Loads a library through the dynamic loader and looks functions up by name; failures never throw
 * but fill problem_, and an open error is not overwritten by later lookups.
 */
#include "engine/shared_library.hpp"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(std::string file) : file_(std::move(file)) {
    handle_ = dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        problem_ = "cannot open " + file_ + ": " + (why ? why : "unknown reason");
    }
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    void* found = dlsym(handle_, name);
    if (!found && problem_.empty()) problem_ = file_ + " has no " + name;
    return found;
}

}  // namespace engine
