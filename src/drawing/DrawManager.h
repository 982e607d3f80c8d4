// Turns pointer strokes before the match into drawn joints spaced evenly
// along the stroke, until the ink runs out or the match starts.
#pragma once

#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "drawing/DrawnJoint.h"
#include "platform/Camera.h"
#include "platform/Component.h"

namespace ink {

class DrawManager : public Component {
public:
    /// Spacing of joints along a stroke; also the welding radius.
    float jointDistance = 0.2f;
    /// How many joints the ink draws.
    int inkCount = 70;
    Ref<DrawnJoint> joint;
    /// A press this close to the player's hilt, in world units, begins the
    /// stroke on the nearest point of the hilt: a finger's width of leeway.
    float hiltReach = 0.0f;
    /// Every joint spawned, in spawn order; killed ones stay listed.
    std::vector<Ref<DrawnJoint>> joints;

    static DrawManager& Instance();
    void ResetVelocities();
    int spawned() const { return count; }

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    /// Spawns a joint at `pos`, or on the ground's surface above it when its
    /// collider would lie in the ground: ink in the ground would push the
    /// sword, and its fighter, up off it at the start.
    void LayJoint(glm::vec3 pos);
    void SpawnJoint(glm::vec3 pos);
    /// `p`, or the point above it where a joint clears the ground; none
    /// when no such point is near.
    std::optional<glm::vec3> AboveGround(glm::vec3 p) const;
    void OnGameStart();
    glm::vec3 PointerInWorld();
    /// Where a stroke pressed at `p` begins: on the player's hilt when `p` is
    /// within reach of it, else at `p`.
    glm::vec3 StrokeStart(glm::vec3 p) const;
    /// The reach around the hilt in world units: the scene's, or the
    /// screen's finger width where that is wider.
    float HiltReach() const;
    /// The hint line tells a player whose ink is all loose where to begin.
    void UpdateHint() const;

    int count = 0;
    glm::vec3 lastPos{0.0f};
    Ref<Camera> cam;
    bool gameStarted = false;
    float camPosZ = 0.0f;
    /// A stroke draws only from a press made off the interface, so dragging
    /// off a button never draws a line from an old point.
    bool strokeOpen = false;
    Ref<DrawnJoint> strokeTail;  // the newest joint of the open stroke
};

}  // namespace ink
