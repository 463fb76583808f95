/*
 * Runs coroutines as stacks of frames, where the top frame is the one being resumed and those
 * below wait for it. An awaiter only records in the promise what it waits for; Advance reads that
 * record, checks it on later ticks and resumes the frame. Start and Tick raise `depth_` around
 * Advance, so stopping only marks tasks, and Cleanup destroys their frames once no routine is
 * running.
 */
#include "platform/time/Routine.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace tb {

// The exception ends here: the coroutine goes on to its final suspend, so a waiting parent resumes
// as if the child had finished normally.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& ex) {
        Log::Error("routine failed: {}", ex.what());
    } catch (...) {
        Log::Error("routine failed with an unknown error");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

// Release empties this object, so its destructor does not destroy the child frame that Advance
// will push.
void Routine::await_suspend(Handle parent) noexcept {
    parent.promise().wait = WaitKind::Child;
    parent.promise().child = Release();
}

void RoutineRunner::Start(Routine routine, double now, int64_t frame) {
    if (!routine.Valid()) return;
    auto task = std::make_unique<Task>();
    task->stack.push_back(routine.Release());
    Task* t = task.get();
    tasks_.push_back(std::move(task));
    ++depth_;
    // The first resume skips the wait checks, since a new routine has no wait recorded yet.
    if (!Advance(*t, now, frame, true)) t->finished = true;
    --depth_;
    Cleanup();
}

void RoutineRunner::Tick(double now, int64_t frame) {
    ++depth_;
    // Index loop: a routine may start others, which append to the list.
    for (size_t i = 0; i < tasks_.size(); ++i) {
        Task* t = tasks_[i].get();
        if (t->finished) continue;
        if (!Advance(*t, now, frame, false)) t->finished = true;
    }
    --depth_;
    Cleanup();
}

bool RoutineRunner::Advance(Task& t, double now, int64_t frame, bool resumeNow) {
    for (;;) {
        if (t.finished || t.stack.empty()) return false;
        Routine::Handle h = t.stack.back();
        auto& p = h.promise();
        if (!resumeNow) {
            if (p.suspendFrame >= frame) return true;
            switch (p.wait) {
                case Routine::WaitKind::Seconds:
                    // A hair of tolerance so that sums of frame times land on
                    // the second they aim at.
                    if (now + 1e-6 < p.resumeAt) return true;
                    break;
                case Routine::WaitKind::Until:
                    if (p.until && !p.until()) return true;
                    break;
                default:
                    break;
            }
            // The predicate may have called StopAll, so the flag is read again before resuming.
            if (t.finished) return false;  // the predicate stopped us
        }
        p.wait = Routine::WaitKind::None;
        p.until = nullptr;
        h.resume();
        resumeNow = false;
        if (t.finished) return false;  // stopped from inside
        if (h.done()) {
            h.destroy();
            t.stack.pop_back();
            if (t.stack.empty()) return false;
            resumeNow = true;  // the parent goes on in the same frame
            continue;
        }
        p.suspendFrame = frame;
        if (p.wait == Routine::WaitKind::Child) {
            t.stack.push_back(p.child);
            p.child = {};
            resumeNow = true;
            continue;
        }
        // The deadline counts from the time of suspension: a 0.5 second wait begun at 10.0 ends at
        // 10.5.
        if (p.wait == Routine::WaitKind::Seconds) p.resumeAt = now + p.seconds;
        return true;
    }
}

void RoutineRunner::StopAll() {
    for (auto& t : tasks_) t->finished = true;
    Cleanup();
}

void RoutineRunner::Cleanup() {
    // Destroying a coroutine that is still executing is undefined behaviour, so nested calls leave
    // the work to the outermost one.
    if (depth_ > 0) return;
    for (auto& t : tasks_) {
        if (!t->finished) continue;
        for (auto h : t->stack) h.destroy();
        t->stack.clear();
    }
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return t->finished; }),
                 tasks_.end());
}

bool RoutineRunner::Empty() const { return Count() == 0; }

size_t RoutineRunner::Count() const {
    return size_t(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished; }));
}

}  // namespace tb
