// Tweens: a local position or rotation animated to an end value over a
// duration with an easing curve. The curves are the tweening library's.
#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Ref.h"
#include "platform/Types.h"

namespace ink {

class GameObject;

/// The curves a tween can follow from start to end.
enum class Ease {
    Linear,
    QuadraticIn,
    QuadraticOut,
    QuadraticInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuarticIn,
    QuarticOut,
    QuarticInOut,
    QuinticIn,
    QuinticOut,
    QuinticInOut,
    SinusoidalIn,
    SinusoidalOut,
    SinusoidalInOut,
    ExponentialIn,
    ExponentialOut,
    ExponentialInOut,
    CircularIn,
    CircularOut,
    CircularInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BackIn,
    BackOut,
    BackInOut,
};

/// Ease's names in the asset files.
template <>
struct EnumNames<Ease> {
    static constexpr std::array<std::pair<std::string_view, Ease>, 31> values{{
        {"Linear", Ease::Linear},
        {"QuadraticIn", Ease::QuadraticIn},
        {"QuadraticOut", Ease::QuadraticOut},
        {"QuadraticInOut", Ease::QuadraticInOut},
        {"CubicIn", Ease::CubicIn},
        {"CubicOut", Ease::CubicOut},
        {"CubicInOut", Ease::CubicInOut},
        {"QuarticIn", Ease::QuarticIn},
        {"QuarticOut", Ease::QuarticOut},
        {"QuarticInOut", Ease::QuarticInOut},
        {"QuinticIn", Ease::QuinticIn},
        {"QuinticOut", Ease::QuinticOut},
        {"QuinticInOut", Ease::QuinticInOut},
        {"SinusoidalIn", Ease::SinusoidalIn},
        {"SinusoidalOut", Ease::SinusoidalOut},
        {"SinusoidalInOut", Ease::SinusoidalInOut},
        {"ExponentialIn", Ease::ExponentialIn},
        {"ExponentialOut", Ease::ExponentialOut},
        {"ExponentialInOut", Ease::ExponentialInOut},
        {"CircularIn", Ease::CircularIn},
        {"CircularOut", Ease::CircularOut},
        {"CircularInOut", Ease::CircularInOut},
        {"BounceIn", Ease::BounceIn},
        {"BounceOut", Ease::BounceOut},
        {"BounceInOut", Ease::BounceInOut},
        {"ElasticIn", Ease::ElasticIn},
        {"ElasticOut", Ease::ElasticOut},
        {"ElasticInOut", Ease::ElasticInOut},
        {"BackIn", Ease::BackIn},
        {"BackOut", Ease::BackOut},
        {"BackInOut", Ease::BackInOut},
    }};
};

/// The eased fraction of a curve at `progress` in [0, 1].
float Eased(Ease ease, float progress);

/// The running tweens of a scene, advanced once per frame after routines in
/// game time. A tween of a destroyed object ends; a new tween of the same
/// property of an object replaces the old one.
class Tweens {
public:
    Tweens();
    ~Tweens();
    /// Moves `object` from its local position to `to` over `seconds`.
    void MoveLocal(GameObject& object, glm::vec3 to, float seconds, Ease ease);
    /// Turns `object` from its local rotation to `to` over `seconds`.
    void RotateLocal(GameObject& object, glm::quat to, float seconds, Ease ease);
    /// Advances every tween by `dt` seconds; the scene calls it once a frame.
    void Update(float dt);
    /// Tweens still running.
    std::size_t running() const;
    /// Ends every tween where it stands.
    void Clear();

private:
    struct Tween;
    std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace ink
