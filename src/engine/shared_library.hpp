#pragma once

#include <string>
#include <type_traits>

namespace engine {

/// A shared library opened at run time rather than linked, so a program that does not need it never loads
/// it (nor the libraries it brings), and its functions bound by name. The library stays open for the life
/// of the process: functions bound from it stay valid. problem() says the first thing that went wrong.
class SharedLibrary {
  public:
    /// Opens `file` (a name the dynamic loader looks up, such as "libcurl.so.4"), its symbols resolved now.
    explicit SharedLibrary(std::string file);

    /// Points `function` at the library's function `name`, or at nothing, noting the first one missing.
    template <class Function>
    void bind(Function*& function, const char* name) {
        static_assert(std::is_function_v<Function>);
        function = reinterpret_cast<Function*>(symbol(name));
    }

    /// Why the library cannot be used (it did not open, or a function bound from it is missing); empty
    /// while it can.
    const std::string& problem() const { return problem_; }

  private:
    void* symbol(const char* name);

    std::string file_;
    void* handle_ = nullptr;
    std::string problem_;
};

}  // namespace engine
