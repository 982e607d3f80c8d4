// Ink drawn into the ground: the stroke keeps to the ground's surface, so at
// the start the sword does not prop its fighter up off the grass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/InkScene.h"

namespace ink::test {
namespace {

class InkGroundTest : public InkScene {
protected:
    /// The height of the player's lower foot.
    float FeetHeight() {
        float lowest = 1e9f;
        auto visit = [&](const GameObject& o, auto& self) -> void {
            if (o.name().find("Foot") != std::string::npos)
                lowest = std::min(lowest, o.position().y);
            for (const GameObject* child : o.children())
                self(*child, self);
        };
        visit(player().gameObject(), visit);
        return lowest;
    }
    /// Drags from `from` through `through` to `to`, a joint's spacing a frame.
    void DrawThrough(glm::vec3 from, glm::vec3 through, glm::vec3 to) {
        Press(from);
        for (const auto& [a, b] : {std::pair(from, through), std::pair(through, to)})
            for (int i = 1; i <= 30; ++i)
                MoveTo(a + (b - a) * (static_cast<float>(i) / 30.0f));
        Release();
    }
};

TEST_F(InkGroundTest, AStrokeDrawnIntoTheGroundKeepsToItsSurfaceAndTheFighterStands) {
    const float standing = FeetHeight();
    const glm::vec3 hilt = Base().position();
    // Down from the hilt, two units into the ground, and back up ahead.
    DrawThrough(hilt, {hilt.x + 3.0f, -2.0f, 0.0f}, {hilt.x + 6.0f, 3.0f, 0.0f});
    ASSERT_GT(draw().joints.size(), 30u) << "ink before and after the ground";
    // The ground's top is at y = 0; a joint's collider is 0.22 round.
    for (const Ref<DrawnJoint>& j : draw().joints)
        EXPECT_GE(j->gameObject().position().y, 0.2f) << "no ink in the ground";
    StartMatch();
    for (const Ref<DrawnJoint>& j : draw().joints)
        EXPECT_FALSE(Detached(*j)) << "along the surface the stroke stays one sword";
    float highest = standing;
    for (int frame = 0; frame < 150; ++frame) {
        scene->Frame(kStep);
        highest = std::max(highest, FeetHeight());
    }
    EXPECT_LT(highest - standing, 0.05f) << "world units the feet rose off the grass";
}

}  // namespace
}  // namespace ink::test
