// A short shake of the view on heavy hits and kills. It moves only what is
// drawn: the camera's transform, and so its path and the physics, stay as
// they are, and it draws nothing from the game's random source, so a seed
// plays the same match with the shake on or off.
#pragma once

#include "platform/Component.h"

namespace ink {

class Scene;

/// On the main camera. Each kick adds trauma (at most 1), which fades at
/// `decay` a second; the view is offset by maxOffset x trauma squared along
/// smooth noise of game time, so a small kick barely shows and a kill rocks.
class CameraShake : public Component {
public:
    /// The settings switch that turns the shake off (0) or on (1, or absent;
    /// any other value reads as on, with a warning). Read at every kick, so a
    /// change shows at the next.
    static constexpr const char* kSettingKey = "CameraShake";

    /// A hit taking at least this much health counts as heavy.
    int heavyHitDamage = 10;
    float heavyHitTrauma = 0.45f;
    float killTrauma = 1.0f;
    /// World units at full trauma, across and up in the camera's own frame.
    float maxOffset = 0.5f;
    /// Trauma lost per second.
    float decay = 1.8f;
    /// How fast the noise wanders, per second of game time.
    float frequency = 22.0f;
    /// Chooses the noise; two seeds shake differently, one seed always alike.
    int seed = 7;

    /// A hit of `damage` on a fighter; `killing` when it ended the match.
    /// Shakes the main camera's view when it has a CameraShake.
    static void Hit(Scene& scene, int damage, bool killing);

    void Kick(float trauma);
    float trauma() const { return trauma_; }

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnFrame() override;

private:
    float trauma_ = 0.0f;
};

}  // namespace ink
