// The simulated player of a duel: one long press, dragged each frame by how
// far and which way the policy wants to go.
#pragma once

#include <glm/vec3.hpp>
#include <optional>

#include "sim/Sim.h"

namespace ink {

class Scene;

class Pilot {
public:
    Pilot(Scene& scene, SimPolicy policy) : scene_(scene), policy_(policy) {}

    /// Moves the pointer for the frame about to be played.
    void BeforeFrame();

private:
    /// Holds the press dragged `dir` of the way to full deflection.
    void Drag(float dir);
    /// While breaking a standstill, the direction to take (1 toward the
    /// opponent, -1 away); nothing while the duel moves on by itself.
    std::optional<float> BreakStandstill(double now, float me, float them, bool touching);
    /// Walks in at half speed once close, and away for a moment after each hit taken.
    float Scripted(double now, glm::vec3 me, glm::vec3 them, float toward) const;
    /// Holds the band of distances; an opponent that turns away is chased.
    float Cautious(double now, glm::vec3 me, glm::vec3 them, float toward);
    /// How fast the opponent comes on toward this player, units per second.
    float Closing(glm::vec3 them, float toward);

    Scene& scene_;
    SimPolicy policy_;
    bool pressed_ = false;
    int lastHealth_ = 0;
    double backOffUntil_ = -1.0;
    float lastThemX_ = 0.0f;
    bool seenThem_ = false;
    double lungeUntil_ = -1.0;
    /// When the fighters last stood where stillMe_ and stillThem_ say; below
    /// 0 before the first frame.
    double stillSince_ = -1.0;
    float stillMe_ = 0.0f;
    float stillThem_ = 0.0f;
    bool pushedIn_ = false;
    float unstickDir_ = 0.0f;
    double unstickUntil_ = -1.0;
};

}  // namespace ink
