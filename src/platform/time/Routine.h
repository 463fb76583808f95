// Routines: C++20 coroutines resumed by the engine once per frame, in the
// "timers and routines" phase after Update. A routine is started by a
// component (Component::StartCoroutine) and owned by it.
//
//   tb::Routine Blink(Light& l) {
//       for (;;) { l.on = !l.on; co_await tb::WaitSeconds(0.5); }
//   }
//
// A routine runs synchronously up to its first wait when started. Waits:
//   co_await WaitSeconds(s)   resumes on the first frame whose game time is
//                             at least start + s (so tiny waits last a frame);
//   co_await NextFrame()      resumes in the next frame;
//   co_await WaitUntil(pred)  checks at once, then once per frame;
//   co_await OtherRoutine()   runs the inner routine to its end first.
#pragma once
#include <coroutine>
#include <exception>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace tb {

class Routine {
public:
    enum class WaitKind { None, Seconds, Frame, Until, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0.0;    // for Seconds: how long
        double resumeAt = 0.0;   // for Seconds: absolute game time
        int64_t suspendFrame = 0;  // the frame it last suspended in
        std::function<bool()> until;
        std::coroutine_handle<promise_type> child;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine from another routine runs it as a child.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    void await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }
    bool Valid() const { return bool(handle_); }

private:
    Handle handle_;
    // A child handed to its parent is owned by the parent's frame stack.
    friend class RoutineRunner;
};

struct WaitSeconds {
    double seconds;
    explicit WaitSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = Routine::WaitKind::Frame; }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> pred;

    // GCC 12 destroys a temporary of a co_await expression twice, which
    // breaks a predicate that owns values (a lambda capturing a shared_ptr
    // or a string by value). Such predicates must be named first:
    //     auto loaded = [op] { return op->isDone; };
    //     co_await tb::WaitUntil(loaded);
    // Predicates capturing only references or pointers may be written inline.
    template <typename F>
        requires std::is_invocable_r_v<bool, F&>
    explicit WaitUntil(F&& f) : pred(std::forward<F>(f)) {
        static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
                      "name a predicate that owns values before awaiting it (see WaitUntil)");
    }

    // Checks at once; an empty predicate is left behind either way, so the
    // awaiter holds nothing when it is destroyed.
    bool await_ready() {
        if (pred && pred()) {
            pred = nullptr;
            return true;
        }
        return false;
    }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = Routine::WaitKind::Until;
        h.promise().until = std::move(pred);
        pred = nullptr;
    }
    void await_resume() const noexcept {}
};

// Drives the routines of one owner. Each started routine is a stack of
// coroutine frames (a routine awaiting a child routine pushes the child).
class RoutineRunner {
public:
    RoutineRunner() = default;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner() { StopAll(); }

    // Starts a routine in frame `frame` at game time `now`: it runs up to
    // its first wait.
    void Start(Routine routine, double now, int64_t frame);
    // Resumes every routine whose wait is over. A wait begun in `frame`
    // is never over in that same frame.
    void Tick(double now, int64_t frame);
    // Stops every routine. Safe from inside one of them: frames are
    // destroyed once the running one has suspended.
    void StopAll();
    bool Empty() const;
    size_t Count() const;

private:
    struct Task {
        std::vector<Routine::Handle> stack;
        bool finished = false;
    };
    // Runs the top of the stack until it waits on something not over yet;
    // returns false once the whole task has finished.
    bool Advance(Task& task, double now, int64_t frame, bool resumeNow);
    void Cleanup();

    std::vector<std::unique_ptr<Task>> tasks_;
    int depth_ = 0;  // > 0 while a routine of this runner is running
};

}  // namespace tb
