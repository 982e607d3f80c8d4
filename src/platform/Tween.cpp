/*
 * Moves and turns game objects over time along easing curves. MoveLocal and RotateLocal each
 * record the object's current local value and the end value in one list, after dropping the
 * object's earlier tween of the same kind. Update then advances each entry, turns elapsed time
 * into a fraction, bends it through Eased and writes the blended value to the object. Entries that
 * are finished or whose object is gone leave the list at the end of that same Update.
 */
#include "platform/Tween.h"

#include <tweeny/tweeny.h>

#include <algorithm>

#include "platform/GameObject.h"

namespace ink {

namespace {

template <class Curve>
float Run(Curve curve, float p) {
    // Running from 0 to 1 makes the result a plain blend fraction, usable for positions and
    // rotations alike.
    return curve.run(p, 0.0f, 1.0f);
}

}  // namespace

// Elastic and back curves overshoot, so the result can lie outside 0 to 1 and the blended value
// can pass its end for a while.
float Eased(Ease ease, float p) {
    using E = tweeny::easing;
    p = std::clamp(p, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return Run(E::linear, p);
        case Ease::QuadraticIn:
            return Run(E::quadraticIn, p);
        case Ease::QuadraticOut:
            return Run(E::quadraticOut, p);
        case Ease::QuadraticInOut:
            return Run(E::quadraticInOut, p);
        case Ease::CubicIn:
            return Run(E::cubicIn, p);
        case Ease::CubicOut:
            return Run(E::cubicOut, p);
        case Ease::CubicInOut:
            return Run(E::cubicInOut, p);
        case Ease::QuarticIn:
            return Run(E::quarticIn, p);
        case Ease::QuarticOut:
            return Run(E::quarticOut, p);
        case Ease::QuarticInOut:
            return Run(E::quarticInOut, p);
        case Ease::QuinticIn:
            return Run(E::quinticIn, p);
        case Ease::QuinticOut:
            return Run(E::quinticOut, p);
        case Ease::QuinticInOut:
            return Run(E::quinticInOut, p);
        case Ease::SinusoidalIn:
            return Run(E::sinusoidalIn, p);
        case Ease::SinusoidalOut:
            return Run(E::sinusoidalOut, p);
        case Ease::SinusoidalInOut:
            return Run(E::sinusoidalInOut, p);
        case Ease::ExponentialIn:
            return Run(E::exponentialIn, p);
        case Ease::ExponentialOut:
            return Run(E::exponentialOut, p);
        case Ease::ExponentialInOut:
            return Run(E::exponentialInOut, p);
        case Ease::CircularIn:
            return Run(E::circularIn, p);
        case Ease::CircularOut:
            return Run(E::circularOut, p);
        case Ease::CircularInOut:
            return Run(E::circularInOut, p);
        case Ease::BounceIn:
            return Run(E::bounceIn, p);
        case Ease::BounceOut:
            return Run(E::bounceOut, p);
        case Ease::BounceInOut:
            return Run(E::bounceInOut, p);
        case Ease::ElasticIn:
            return Run(E::elasticIn, p);
        case Ease::ElasticOut:
            return Run(E::elasticOut, p);
        case Ease::ElasticInOut:
            return Run(E::elasticInOut, p);
        case Ease::BackIn:
            return Run(E::backIn, p);
        case Ease::BackOut:
            return Run(E::backOut, p);
        case Ease::BackInOut:
            return Run(E::backInOut, p);
    }
    // Reached only for a value outside the enumeration, which then acts as linear.
    return p;
}

// MoveLocal and RotateLocal fill this by position, so a change in field order must be made there
// too.
struct Tweens::Tween {
    Ref<GameObject> object;
    // Picks the pair of ends in use, and keeps a move and a turn of one object from replacing each
    // other.
    bool rotation;
    glm::vec3 fromPosition, toPosition;
    glm::quat fromRotation, toRotation;
    float seconds;
    float elapsed = 0.0f;
    Ease ease;
};

// Defined here because the list's unique_ptr needs the complete Tween, which the header only
// declares.
Tweens::Tweens() = default;
Tweens::~Tweens() = default;

// The start is read from the object now, so a move that replaces a half-finished one carries on
// from where the object stands, without a jump.
void Tweens::MoveLocal(GameObject& object, glm::vec3 to, float seconds, Ease ease) {
    std::erase_if(tweens_,
                  [&](const auto& t) { return !t->rotation && t->object.get() == &object; });
    tweens_.push_back(std::make_unique<Tween>(Tween{
        Ref<GameObject>(object), false, object.localPosition(), to, {}, {}, seconds, 0.0f, ease}));
}

void Tweens::RotateLocal(GameObject& object, glm::quat to, float seconds, Ease ease) {
    std::erase_if(tweens_,
                  [&](const auto& t) { return t->rotation && t->object.get() == &object; });
    tweens_.push_back(std::make_unique<Tween>(Tween{
        Ref<GameObject>(object), true, {}, {}, object.localRotation(), to, seconds, 0.0f, ease}));
}

void Tweens::Update(float dt) {
    for (auto& t : tweens_) {
        GameObject* o = t->object.get();
        if (!o)
            continue;
        t->elapsed += dt;
        // With 2 seconds and 0.5 elapsed this is 0.25. A duration of zero or less skips the
        // division and jumps to the end on the first update.
        const float p = t->seconds > 0.0f ? std::min(t->elapsed / t->seconds, 1.0f) : 1.0f;
        // The end value is met exactly on the last frame.
        const float e = p >= 1.0f ? 1.0f : Eased(t->ease, p);
        if (t->rotation)
            o->SetLocalRotation(p >= 1.0f ? t->toRotation
                                          : glm::slerp(t->fromRotation, t->toRotation, e));
        else
            o->SetLocalPosition(p >= 1.0f ? t->toPosition
                                          : glm::mix(t->fromPosition, t->toPosition, e));
    }
    // Removal waits until the loop is over, since erasing inside it would invalidate the
    // iteration.
    std::erase_if(tweens_, [](const auto& t) { return !t->object || t->elapsed >= t->seconds; });
}

// Counts a tween whose object has been destroyed until the next Update drops it.
std::size_t Tweens::running() const {
    return tweens_.size();
}

void Tweens::Clear() {
    tweens_.clear();
}

}  // namespace ink
