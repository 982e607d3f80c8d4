// The haptics stand-in: the one call the game makes, and the devices behind it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace ink {

class Component;

/// Haptic patterns, numbered as the haptics library numbers them.
enum class HapticType {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
};

/// Where a haptic pattern is played.
class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    /// Plays `type`. `defaultToRegularVibrate`: fall back to a plain vibration
    /// without haptic support; `alsoRumbleControllers`: rumble connected game
    /// controllers too; `host`: a component for timed playback, or none;
    /// `controllerId`: which controller, -1 for the default.
    virtual void Play(HapticType type, bool defaultToRegularVibrate, bool alsoRumbleControllers,
                      Component* host, int controllerId) = 0;
};

/// Remembers every call, for tests and headless runs.
class RecordingHaptics : public HapticDevice {
public:
    struct Call {
        HapticType type;
        bool defaultToRegularVibrate;
        bool alsoRumbleControllers;
        Component* host;
        int controllerId;
    };
    void Play(HapticType type, bool defaultToRegularVibrate, bool alsoRumbleControllers,
              Component* host, int controllerId) override {
        calls.push_back({type, defaultToRegularVibrate, alsoRumbleControllers, host, controllerId});
    }
    std::vector<Call> calls;
};

/// How a pattern feels on one device: how strong, and for how long it runs.
struct HapticFeel {
    float strength = 0.0f;
    double seconds = 0.0;
};

/// Plays on a device where each effect replaces the one running (a phone's
/// motor, a controller's rumble), without letting a weaker effect cut a
/// stronger one short: a request weaker than the effect still running is
/// dropped, one at least as strong replaces it. `now` is a steady clock in
/// seconds; requests in one frame come at one time.
class StrongerFirstHaptics : public HapticDevice {
public:
    StrongerFirstHaptics(std::unique_ptr<HapticDevice> device,
                         std::function<HapticFeel(HapticType)> feelOf, std::function<double()> now);
    void Play(HapticType type, bool defaultToRegularVibrate, bool alsoRumbleControllers,
              Component* host, int controllerId) override;

private:
    std::unique_ptr<HapticDevice> device_;
    std::function<HapticFeel(HapticType)> feelOf_;
    std::function<double()> now_;
    float runningStrength_ = 0.0f;
    double runningUntil_ = -1.0;
};

/// Seconds on the machine's steady clock.
double SteadySeconds();

/// Rumbles connected SDL game controllers: heavy and light impacts differ in
/// strength and length. Does nothing without a controller.
std::unique_ptr<HapticDevice> MakeControllerHaptics();

}  // namespace ink
