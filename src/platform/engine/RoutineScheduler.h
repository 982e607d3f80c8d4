// The routine scheduler: runs each routine up to its first wait, resumes it at
// the point of the frame where its wait ends, and frees it when it returns or
// its owner ends it. When those points come is written down in Scene.h.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Routine.h"

namespace ink {

class Clock;
class Component;

/// The routines of one scene, each owned by a component.
class RoutineScheduler {
public:
    /// Waits in seconds are measured on `clock`.
    explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler() { Clear(); }

    /// Runs `handle` at once up to its first wait and keeps it, owned by
    /// `owner`, while it waits.
    void Start(Routine::Handle handle, const Component& owner);
    /// Ends every routine of `owner`. One that is running right now (it ended
    /// its own owner) is freed once it has suspended.
    void Stop(const Component& owner);
    /// Resumes the routines whose wait ends at this point of the frame: after
    /// a physics step (`PhysicsStep`), or after the frame callbacks (any other
    /// kind) for frame waits and the seconds waits that have run out.
    void Resume(RoutineWait::Kind point);
    /// Frees every routine without resuming it.
    void Clear();

private:
    struct Running {
        Routine::Handle handle;
        const Component* owner;  // a routine ends before its owner goes
        float wakeTime;
        bool ended;
    };

    /// Resumes the routine at `index` and ends it, frees it or sets its wake time.
    void Run(std::size_t index);
    void End(std::size_t index);
    bool Due(const Running& r, RoutineWait::Kind point, float now) const;

    const Clock& clock_;
    std::vector<Running> routines_;
    Routine::Handle resuming_;  // the routine running right now, if any
};

}  // namespace ink
