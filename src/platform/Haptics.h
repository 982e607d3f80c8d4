// Haptics: the patterns the game plays and the device that plays them.
#pragma once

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

}  // namespace ink
