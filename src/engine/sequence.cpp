/*
 * Runs timed coroutines and delayed calls as tasks in one list. A wait inside a coroutine arms its
 * task with a kind, a time and a frame; the two frame phases gather the tasks that are due and
 * resume them in id order. Stopping a task only marks it cancelled. Marked tasks are freed when
 * `depth_` is back at zero, so running code may stop itself or others and start new ones.
 */
#include "engine/sequence.hpp"

#include <algorithm>
#include <exception>

#include "engine/log.hpp"

namespace engine {

namespace {
// Game time is accumulated from float frame times; this absorbs the rounding so that a 0.1 s wait at
// 60 frames per second ends on the sixth frame.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

// Rethrows the current exception to learn its type and lets none escape, so a failing sequence
// ends alone instead of breaking the frame that resumed it.
void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log().error(std::string("timed sequence stopped by an exception: ") + e.what());
    } catch (...) {
        log().error("timed sequence stopped by an unknown exception");
    }
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        // The source is left empty, so just one Sequence destroys the coroutine.
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
    // The promise has its task from Scheduler::start, so a wait works only in a sequence started
    // there. Arming merely records the wait; a later frame phase resumes it.
    ScheduledTask* task = h.promise().task;
    task->scheduler->arm(*task, WaitKind::Seconds, seconds);
}

void WaitNextFrame::await_suspend(Sequence::Handle h) const {
    ScheduledTask* task = h.promise().task;
    task->scheduler->arm(*task, WaitKind::NextFrame, 0);
}

void WaitEndOfFrame::await_suspend(Sequence::Handle h) const {
    ScheduledTask* task = h.promise().task;
    task->scheduler->arm(*task, WaitKind::EndOfFrame, 0);
}

Scheduler::~Scheduler() {
    for (auto& task : tasks_)
        if (task->coroutine) task->coroutine.destroy();
}

SequenceId Scheduler::start(Sequence sequence, Handle owner) {
    Sequence::Handle coroutine = sequence.release();
    // An empty sequence gives id 0, which no task has if `nextId_` starts above it.
    if (!coroutine) return 0;
    auto task = std::make_unique<ScheduledTask>();
    task->id = nextId_++;
    task->owner = owner;
    task->coroutine = coroutine;
    task->scheduler = this;
    // Must come before the first resume, because the first wait arms itself through this pointer.
    coroutine.promise().task = task.get();
    // The reference stays good if the sequence starts others and `tasks_` reallocates, since the
    // task itself lives on the heap.
    ScheduledTask& ref = *task;
    tasks_.push_back(std::move(task));
    resume(ref);
    // Read before collectFinished, which may free the task. The caller gets 0 when the sequence
    // ended or was stopped during this first run.
    const SequenceId id = ref.cancelled ? 0 : ref.id;
    collectFinished();
    return id;
}

SequenceId Scheduler::callLater(std::function<void()> call, float seconds, Handle owner) {
    auto task = std::make_unique<ScheduledTask>();
    task->id = nextId_++;
    task->owner = owner;
    // Lets the call survive stopOwner when that is asked to stop sequences only.
    task->stopsOnDeactivate = false;
    task->call = std::move(call);
    task->scheduler = this;
    arm(*task, WaitKind::Seconds, seconds);
    tasks_.push_back(std::move(task));
    return tasks_.back()->id;
}

void Scheduler::arm(ScheduledTask& task, WaitKind kind, float seconds) {
    task.kind = kind;
    task.resumeAt = now_ + static_cast<double>(seconds);
    // An end-of-frame wait set during the end-of-frame phase ends at the next frame's end.
    task.armedFrame = frame_ + (kind == WaitKind::EndOfFrame && inEndOfFrame_ ? 1 : 0);
}

void Scheduler::stop(SequenceId id) {
    for (auto& task : tasks_)
        if (task->id == id) task->cancelled = true;
    collectFinished();
}

void Scheduler::stopOwner(Handle owner, bool sequencesOnly) {
    for (auto& task : tasks_) {
        if (!(task->owner == owner)) continue;
        if (sequencesOnly && !task->stopsOnDeactivate) continue;
        task->cancelled = true;
    }
    collectFinished();
}

void Scheduler::resume(ScheduledTask& task) {
    ++depth_;
    task.running = true;
    if (task.coroutine) {
        task.coroutine.resume();
        if (task.coroutine.done()) task.cancelled = true;
    } else {
        task.cancelled = true;  // a delayed call runs once
        // An owner with generation 0 means the call depends on no object; otherwise the call is
        // dropped when its owner no longer resolves.
        if (task.owner.generation == 0 || Object::resolve(task.owner)) task.call();
    }
    task.running = false;
    --depth_;
}

void Scheduler::run(std::vector<ScheduledTask*> ready) {
    // Ids grow with each start, so tasks due together run in the order they were created.
    std::sort(ready.begin(), ready.end(), [](auto* a, auto* b) { return a->id < b->id; });
    ++depth_;  // keeps the tasks in `ready` alive while the batch runs
    // The flag is tested just before each resume, as an earlier task in the batch may have
    // cancelled a later one.
    for (ScheduledTask* task : ready)
        if (!task->cancelled) resume(*task);
    --depth_;
    collectFinished();
}

void Scheduler::runFrame(uint64_t frame, double now) {
    setClock(frame, now);
    std::vector<ScheduledTask*> ready;
    for (auto& task : tasks_) {
        // A task armed in this frame waits for a later one: armed in frame 10, even a wait of 0
        // seconds resumes in frame 11 at the earliest.
        if (task->cancelled || task->armedFrame >= frame) continue;
        const bool due = task->kind == WaitKind::NextFrame ||
                         (task->kind == WaitKind::Seconds && now + kTimeEpsilon >= task->resumeAt);
        // Gathered first and run afterwards, because a resumed task may add to `tasks_` and
        // invalidate this loop.
        if (due) ready.push_back(task.get());
    }
    run(std::move(ready));
}

void Scheduler::runEndOfFrame(uint64_t frame) {
    std::vector<ScheduledTask*> ready;
    for (auto& task : tasks_)
        if (!task->cancelled && task->kind == WaitKind::EndOfFrame && task->armedFrame <= frame)
            ready.push_back(task.get());
    inEndOfFrame_ = true;
    run(std::move(ready));
    inEndOfFrame_ = false;
}

// Uses the same test as runEndOfFrame, so it is true exactly when that call would find a task to
// run.
bool Scheduler::waitsForEndOfFrame(uint64_t frame) const {
    return std::any_of(tasks_.begin(), tasks_.end(), [frame](const auto& task) {
        return !task->cancelled && task->kind == WaitKind::EndOfFrame && task->armedFrame <= frame;
    });
}

void Scheduler::collectFinished() {
    // Nothing is freed while a task runs: a task cancelled from inside a running one (its object deactivated)
    // is destroyed once the outermost run returns.
    if (depth_ > 0) return;
    auto finished = [](const std::unique_ptr<ScheduledTask>& task) {
        return task->cancelled && !task->running;
    };
    // Coroutines are destroyed in a pass of their own, so the destructors of their locals run
    // before the list is being erased.
    for (auto& task : tasks_)
        if (finished(task) && task->coroutine) {
            task->coroutine.destroy();
            task->coroutine = {};
        }
    std::erase_if(tasks_, finished);
}

}  // namespace engine
