/*
 * Turns hits into a fading offset on the camera. Hit finds the main camera's shake and picks a
 * strength, Kick adds it to the trauma, and OnFrame wears the trauma down and writes the offset
 * from two noise channels. The noise depends only on seed, channel and position along it, so
 * trauma is the only state carried from frame to frame.
 */
#include "presentation/CameraShake.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Camera.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Settings.h"

namespace ink {

namespace {

/// A value in [-1, 1] for each integer lattice point of a channel.
float Lattice(std::uint32_t seed, std::uint32_t channel, std::int64_t i) {
    std::uint64_t h = (static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull) ^
                      (static_cast<std::uint64_t>(seed) << 32u) ^ channel;
    h ^= h >> 33u;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33u;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33u;
    // The top 24 bits fit a float exactly; divided by 2^23 they span 0 to just under 2, so the
    // result is at least -1 and below 1.
    return static_cast<float>(h >> 40u) / static_cast<float>(1u << 23u) - 1.0f;
}

/// Value noise: the lattice values eased into one another.
float Noise(std::uint32_t seed, std::uint32_t channel, double x) {
    const double cell = std::floor(x);
    const auto i = static_cast<std::int64_t>(cell);
    const auto t = static_cast<float>(x - cell);
    // This curve is flat at both ends, so the motion has no kink where one cell meets the next.
    const float s = t * t * (3.0f - 2.0f * t);
    const float a = Lattice(seed, channel, i), b = Lattice(seed, channel, i + 1);
    return a + (b - a) * s;
}

}  // namespace

void CameraShake::DescribeFields(FieldTable<Component>& t) {
    t.Add("heavyHitDamage", &CameraShake::heavyHitDamage)
        .Add("heavyHitTrauma", &CameraShake::heavyHitTrauma)
        .Add("killTrauma", &CameraShake::killTrauma)
        .Add("maxOffset", &CameraShake::maxOffset)
        .Add("decay", &CameraShake::decay)
        .Add("frequency", &CameraShake::frequency)
        .Add("seed", &CameraShake::seed)
        .Check<CameraShake>([](const CameraShake& s, LoadContext& ctx) {
            CheckRange(ctx, "heavyHitTrauma", s.heavyHitTrauma, 0.0f, 1.0f);
            CheckRange(ctx, "killTrauma", s.killTrauma, 0.0f, 1.0f);
            CheckRange(ctx, "maxOffset", s.maxOffset, 0.0f, 10.0f);
            // A shake that never fades would never let the view settle.
            CheckRange(ctx, "decay", s.decay, 0.01f, 100.0f, " a second");
            CheckRange(ctx, "frequency", s.frequency, 0.0f, 1000.0f, " a second");
        });
}

void CameraShake::Hit(Scene& scene, int damage, bool killing) {
    Camera* cam = Camera::Main(scene);
    CameraShake* shake = cam ? cam->gameObject().GetComponent<CameraShake>() : nullptr;
    if (!shake)
        return;
    // A killing hit uses its own strength however small the damage was.
    if (killing)
        shake->Kick(shake->killTrauma);
    else if (damage >= shake->heavyHitDamage)
        shake->Kick(shake->heavyHitTrauma);
}

void CameraShake::Kick(float trauma) {
    if (!scene().settings().GetSwitch(kSettingKey, true))
        return;
    // Kicks add up: two of 0.45 give 0.9 and a third stops at 1. A negative kick counts as 0.
    trauma_ = std::min(1.0f, trauma_ + std::max(trauma, 0.0f));
}

void CameraShake::OnFrame() {
    Camera* cam = gameObject().GetComponent<Camera>();
    if (!cam)
        return;
    trauma_ = std::max(0.0f, trauma_ - decay * scene().clock().deltaTime());
    if (trauma_ <= 0.0f) {
        // The camera keeps the last offset written, so without this the view would rest slightly
        // off centre.
        cam->shakeOffset = glm::vec3(0.0f);
        return;
    }
    const double x = static_cast<double>(scene().clock().time()) * frequency;
    const auto s = static_cast<std::uint32_t>(seed);
    // With the default maxOffset of 0.5, trauma 1 allows 0.5 units per axis and trauma 0.45 only
    // about 0.1.
    const float amount = maxOffset * trauma_ * trauma_;
    cam->shakeOffset = glm::vec3(Noise(s, 0, x), Noise(s, 1, x), 0.0f) * amount;
}

}  // namespace ink
