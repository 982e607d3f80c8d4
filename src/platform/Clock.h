// The game clock: time stands still within a frame and within a physics step.
#pragma once

namespace ink {

/// Game time in seconds since the scene runner started. Scene reloads keep it.
class Clock {
public:
    /// Game time as of the current frame, or of the current physics step while
    /// physics-step and contact callbacks run.
    float time() const { return inStep_ ? stepTime_ : frameTime_; }
    /// Game time that passed since the previous frame.
    float deltaTime() const { return inStep_ ? fixedDeltaTime_ : deltaTime_; }
    /// Length of one fixed physics step.
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    /// Time of the last physics step that ran.
    float fixedTime() const { return stepTime_; }
    /// Frames run since the scene runner started.
    long frameCount() const { return frames_; }

    /// Sets the length of one fixed physics step, in seconds.
    void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step; }

private:
    friend class Scene;
    float frameTime_ = 0.0f;
    float deltaTime_ = 0.0f;
    float stepTime_ = 0.0f;
    float fixedDeltaTime_ = 0.02f;
    double accumulated_ = 0.0;  // frame time in double, so long runs do not drift
    double stepped_ = 0.0;
    long frames_ = 0;
    bool inStep_ = false;
};

}  // namespace ink
