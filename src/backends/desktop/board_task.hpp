#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

/// A lazily started coroutine that gives a `T`: the board client's conversations with its server are written
/// as plain sequences of requests, and run the same whether each request blocks its thread (libcurl) or
/// resumes them later from the page's event loop (fetch). Awaiting one runs it to its end and gives its
/// value; `start` runs one that nothing awaits (it is destroyed with its owner).
///
/// Every `co_await` stands alone as `T x = co_await named;` on a task or request held in a named local:
/// GCC 12 and clang both miscompile an await inside `?:` (its result destroyed twice: a double free that
/// smashed the network thread's stack) and are shaky with one inside `&&`, `||` or a condition, or with
/// temporaries that die at the end of an awaiting expression.
template <typename T>
class [[nodiscard]] BoardTask {
  public:
    struct promise_type {
        T value{};
        std::coroutine_handle<> continuation;

        BoardTask get_return_object() {
            return BoardTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // An awaiter still waiting (the task suspended on the way) goes on here; one that saw it end
        // inside its own call already has. (No symmetric transfer: WebAssembly has no tail calls by default.)
        struct Final {
            bool await_ready() noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> self) noexcept {
                if (std::coroutine_handle<> next = self.promise().continuation) next.resume();
            }
            void await_resume() noexcept {}
        };
        Final final_suspend() noexcept { return {}; }
        void return_value(T v) { value = std::move(v); }
        void unhandled_exception() { std::terminate(); }
    };

    BoardTask() = default;
    BoardTask(BoardTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    BoardTask& operator=(BoardTask&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    BoardTask(const BoardTask&) = delete;
    BoardTask& operator=(const BoardTask&) = delete;
    ~BoardTask() {
        if (handle_) handle_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> caller) {
        handle_.resume();
        if (handle_.done()) return false;
        handle_.promise().continuation = caller;
        return true;
    }
    T await_resume() { return std::move(handle_.promise().value); }

    void start() {
        if (handle_ && !handle_.done()) handle_.resume();
    }
    bool done() const { return !handle_ || handle_.done(); }

  private:
    explicit BoardTask(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    std::coroutine_handle<promise_type> handle_;
};

}  // namespace engine
