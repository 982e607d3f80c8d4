// Timed routines: C++20 coroutines that wait in game time.
//
//     Routine Blink(float period) {
//         for (;;) {
//             co_await WaitSeconds{period};
//             ...
//         }
//     }
//     StartRoutine(Blink(0.5f));   // from a component
//
// A routine runs at once, inside StartRoutine, up to its first wait. It is
// owned by the component that started it: when that component's object is
// destroyed or deactivated the routine is ended (its frame and locals freed)
// and never resumes. Waits end in the frame loop (Scene.h): WaitSeconds after
// the frame callbacks of the first frame whose game time has reached the end
// of the wait, WaitPhysicsStep after the next physics step.
#pragma once

#include <coroutine>
#include <utility>

namespace ink {

/// What a suspended routine is waiting for.
struct RoutineWait {
    /// Game time, the next physics step, or the next frame.
    enum class Kind { Seconds, PhysicsStep, Frame } kind = Kind::Frame;
    float seconds = 0.0f;  ///< how long, for Kind::Seconds
};

/// The return type of a routine. Move-only; owns its coroutine frame until
/// handed to Component::StartRoutine.
class Routine {
public:
    /// The coroutine's promise, as the language asks for one: a routine
    /// starts suspended, keeps its frame when it ends and keeps what it waits for.
    struct promise_type {
        RoutineWait wait;  ///< what the routine waits for now
        /// The Routine that owns the new frame.
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        /// Suspended at once: StartRoutine runs it.
        std::suspend_always initial_suspend() noexcept { return {}; }
        /// Suspended at its end: the scheduler frees the frame.
        std::suspend_always final_suspend() noexcept { return {}; }
        /// Nothing to hand back.
        void return_void() {}
        /// An exception escaping a routine ends the program, saying so on stderr.
        void unhandled_exception();
    };
    /// The coroutine frame's handle.
    using Handle = std::coroutine_handle<promise_type>;

    /// Takes `o`'s frame; `o` owns none after.
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    /// Frees the frame held and takes `o`'s.
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    /// Frees the frame unless it was handed on.
    ~Routine() { Reset(); }

    /// Gives up ownership of the coroutine frame.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
/// What co_await on a wait gives: the routine suspends with that wait.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits this many seconds of game time.
struct WaitSeconds {
    float seconds;  ///< of game time
    /// Suspends the routine for that long.
    detail::WaitAwaiter operator co_await() const {
        return {{RoutineWait::Kind::Seconds, seconds}};
    }
};
/// Waits until after the next fixed physics step.
struct WaitPhysicsStep {
    /// Suspends the routine until then.
    detail::WaitAwaiter operator co_await() const { return {{RoutineWait::Kind::PhysicsStep}}; }
};
/// Waits until the next frame.
struct WaitFrame {
    /// Suspends the routine until then.
    detail::WaitAwaiter operator co_await() const { return {{RoutineWait::Kind::Frame}}; }
};

}  // namespace ink
