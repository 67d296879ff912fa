#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/object.hpp"

namespace engine {

class Scheduler;
struct ScheduledTask;
using SequenceId = uint64_t;

/// A timed sequence: a coroutine that waits with `co_await wait(seconds)`, `co_await nextFrame()` or
/// `co_await endOfFrame()`. Start it with Component::startSequence; it belongs to that component.
class Sequence {
  public:
    struct promise_type {
        ScheduledTask* task = nullptr;
        Sequence get_return_object() {
            return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept;
    ~Sequence();

    /// Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_;
};

/// Awaitable: resumes on the first frame at which `seconds` of game time have passed.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
/// Awaitable: resumes in the next frame's sequence phase, whatever the time scale.
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
/// Awaitable: resumes at the end of this frame, after drawing.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) {
    return {seconds};
}
inline WaitNextFrame nextFrame() {
    return {};
}
inline WaitEndOfFrame endOfFrame() {
    return {};
}

enum class WaitKind { Seconds, NextFrame, EndOfFrame };

/// One entry of the scheduler: a suspended sequence or a delayed call.
struct ScheduledTask {
    SequenceId id = 0;  // start order
    Handle owner;       // owning component (generation 0: the engine)
    bool stopsOnDeactivate = true;
    Sequence::Handle coroutine;  // or empty for a delayed call
    std::function<void()> call;
    WaitKind kind = WaitKind::Seconds;
    double resumeAt = 0;      // game time, for Seconds
    uint64_t armedFrame = 0;  // a wait set in frame F can end from frame F + 1 on
    bool cancelled = false;
    bool running = false;
    Scheduler* scheduler = nullptr;
};

/// Runs timed sequences and delayed calls on the game clock. Those whose waits end in the same frame
/// resume in the order they were started. Main thread only.
class Scheduler {
  public:
    ~Scheduler();

    /// Starts `sequence` for `owner` and runs it up to its first wait.
    SequenceId start(Sequence sequence, Handle owner);
    /// Calls `call` after `seconds` of game time; with an owner, only while the owner lives.
    SequenceId callLater(std::function<void()> call, float seconds, Handle owner = {});
    void stop(SequenceId id);
    /// Stops every sequence of `owner` (delayed calls too unless `sequencesOnly`).
    void stopOwner(Handle owner, bool sequencesOnly = false);

    /// Resumes everything whose Seconds or NextFrame wait has ended. `now` is game time.
    void runFrame(uint64_t frame, double now);
    /// Resumes everything waiting for the end of this frame.
    void runEndOfFrame(uint64_t frame);
    /// Whether anything waits for the end of this frame.
    bool waitsForEndOfFrame(uint64_t frame) const;

    size_t pending() const { return tasks_.size(); }

    // Used by the awaitables.
    void arm(ScheduledTask& task, WaitKind kind, float seconds);
    void setClock(uint64_t frame, double now) {
        frame_ = frame;
        now_ = now;
    }

  private:
    void resume(ScheduledTask& task);
    void run(std::vector<ScheduledTask*> ready);
    void collectFinished();

    std::vector<std::unique_ptr<ScheduledTask>> tasks_;
    SequenceId nextId_ = 1;
    uint64_t frame_ = 0;
    double now_ = 0;
    int depth_ = 0;
    bool inEndOfFrame_ = false;
};

}  // namespace engine
