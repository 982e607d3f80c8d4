/*
 * Goes through a scene's simulated bodies in list order and stops at the first with broken
 * figures, so one call describes at most one body, along with the numbers that condemned it.
 */
#include "sim/BodyCheck.h"

#include <cmath>
#include <cstdio>

#include "platform/Physics2D.h"
#include "platform/Scene.h"

namespace ink {

namespace {

bool Finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

std::optional<std::string> FindRunawayBody(const Scene& scene, const BodyBounds& bounds) {
    for (const Rigidbody2D* body : scene.physics().bodies()) {
        if (!body->simulated())
            continue;
        const glm::vec2 p = body->position(), v = body->velocity();
        const float spin = body->angularVelocity();
        const char* problem = nullptr;
        // Finiteness is tested first because comparisons with NaN are false: a NaN position would
        // pass the bounds test below as if it were in range.
        if (!Finite(p) || !Finite(v) || !std::isfinite(spin))
            problem = "is not a number";
        else if (std::abs(p.x) > bounds.maxAbsX || p.y > bounds.maxY || p.y < bounds.minY)
            problem = "ran away";
        if (!problem)
            continue;
        char figures[160];
        std::snprintf(figures, sizeof figures, " at (%g, %g) moving (%g, %g) turning %g deg/s", p.x,
                      p.y, v.x, v.y, spin);
        return "body " + body->gameObject().Path() + " " + problem + figures;
    }
    return std::nullopt;
}

}  // namespace ink
