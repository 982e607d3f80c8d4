/*
 * Keeps suspended coroutines in one list and refers to them by index, because a resumed routine
 * may start others and so move the list's storage. Start and Resume both go through Run, the one
 * place that resumes a handle. End only marks an entry, and Resume erases the marked ones after
 * its loop, so indices hold while it runs.
 */
#include "platform/engine/RoutineScheduler.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>

#include "platform/Clock.h"

namespace ink {

void Routine::promise_type::unhandled_exception() {
    std::fputs("a routine threw an exception; the game cannot go on\n", stderr);
    std::terminate();
}

void RoutineScheduler::Start(Routine::Handle handle, const Component& owner) {
    routines_.push_back({handle, &owner, 0.0f, false});
    Run(routines_.size() - 1);
}

void RoutineScheduler::Run(std::size_t index) {
    Routine::Handle h = routines_[index].handle;
    // A routine may start another while it runs, so the outer handle is saved and put back for End
    // to recognise.
    Routine::Handle previous = std::exchange(resuming_, h);
    h.resume();
    resuming_ = previous;
    Running& r = routines_[index];  // the list may have grown meanwhile
    // End left this frame alone because a coroutine may only be destroyed while suspended, which
    // it now is.
    if (r.ended) {
        h.destroy();
    } else if (h.done()) {
        // resuming_ no longer names this handle, so End frees it at once.
        End(index);
    } else {
        r.wakeTime = clock_.time() + h.promise().wait.seconds;
    }
}

void RoutineScheduler::End(std::size_t index) {
    Running& r = routines_[index];
    // Guards against destroying one frame twice.
    if (r.ended)
        return;
    r.ended = true;
    // A routine that ends its own owner is freed by Run once it has suspended.
    if (r.handle != resuming_)
        r.handle.destroy();
}

void RoutineScheduler::Stop(const Component& owner) {
    for (std::size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].owner == &owner)
            End(i);
}

bool RoutineScheduler::Due(const Running& r, RoutineWait::Kind point, float now) const {
    const RoutineWait& wait = r.handle.promise().wait;
    if (point == RoutineWait::Kind::PhysicsStep)
        return wait.kind == RoutineWait::Kind::PhysicsStep;
    // A wait of 0.5 seconds begun at 2.0 ends at the first call with now at 2.5 or later.
    return wait.kind == RoutineWait::Kind::Frame ||
           (wait.kind == RoutineWait::Kind::Seconds && now >= r.wakeTime);
}

void RoutineScheduler::Resume(RoutineWait::Kind point) {
    const float now = clock_.time();
    // Routines started meanwhile have run up to their first wait already.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (!routines_[i].ended && Due(routines_[i], point, now))
            Run(i);
    std::erase_if(routines_, [](const Running& r) { return r.ended; });
}

void RoutineScheduler::Clear() {
    for (Running& r : routines_)
        if (!r.ended)
            r.handle.destroy();
    routines_.clear();
}

}  // namespace ink
