// What the renderer draws of an object: its shape, colour and order.
#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Types.h"

namespace ink {

/// The outline a renderer draws: its object's collider's, or one of its own.
enum class MeshShape { FromCollider, Box, Circle, Capsule, Polygon };
/// MeshShape's names in the asset files.
template <>
struct EnumNames<MeshShape> {
    static constexpr std::array<std::pair<std::string_view, MeshShape>, 5> values{
        {{"FromCollider", MeshShape::FromCollider},
         {"Box", MeshShape::Box},
         {"Circle", MeshShape::Circle},
         {"Capsule", MeshShape::Capsule},
         {"Polygon", MeshShape::Polygon}}};
};

/// How the ink of a drawn sword is marked for the player: greyed once it no
/// longer counts, tinted while it welds to the opponent's sword.
enum class InkMark { None, Detached, Warning };

/// A lit solid built on the object's x-y shape, drawn through the main camera.
/// A disabled renderer draws nothing; an inactive object neither.
class MeshRenderer : public Component {
public:
    bool enabled = true;  ///< drawn at all
    /// The material's colour.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Drawn darker around the edge when set.
    bool outline = true;
    MeshShape shape = MeshShape::FromCollider;  ///< the outline drawn
    glm::vec2 size{1.0f, 1.0f};     ///< box and capsule: full width and height; circle: diameter
    glm::vec2 offset{0.0f, 0.0f};   ///< of a box, circle or capsule, in the object's frame
    std::vector<glm::vec2> points;  ///< polygon, in the object's frame
    /// Drawn later (on top) with a higher order.
    int order = 0;
    /// Thickness along z; below zero it follows the shape (a circle's
    /// diameter, a capsule's width, a box's smaller side); zero is a flat
    /// card seen from both sides.
    float depth = -1.0f;
    /// Shaded by the scene's light; off for what glows (the sun).
    bool lit = true;
    /// Scenery far behind the stage: it turns with the main camera about the
    /// camera's upright axis, so from any side it stays behind what the
    /// camera looks at, while moving the camera still shifts near layers
    /// more than far ones.
    bool backdrop = false;

    /// Sets `enabled`.
    void SetEnabled(bool on) { enabled = on; }
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

    /// Presentation only: the colour the ink shows, not its physics.
    void SetInkMark(InkMark m) { inkMark_ = m; }
    /// The mark SetInkMark gave.
    InkMark inkMark() const { return inkMark_; }
    /// Presentation only: how opaque the solid is drawn, 1 as its colour
    /// says, 0 left out (a solid the camera looks through). Not saved.
    void SetFade(float opacity) { fade_ = opacity; }
    /// The opacity SetFade gave.
    float fade() const { return fade_; }
    /// Lights the shape up for a moment from game time `now` (a hit).
    void Flash(float now) { flashStart_ = now; }
    /// How bright the flash still is at game time `now`: 1 as it starts, 0
    /// once `kFlashSeconds` have passed (and before any flash).
    float FlashAt(float now) const;
    /// How long a flash lasts, in seconds of game time.
    static constexpr float kFlashSeconds = 0.18f;

    /// Joins this round shape to `previous` by a tube swept between their
    /// centres, as a stroke of ink is drawn: a chain of such links is one
    /// tube, capped where it ends. The tube parts where either end is gone,
    /// hidden or pulled further apart than a few widths.
    void SweepFrom(MeshRenderer& previous) { sweptFrom_ = previous; }
    /// The shape SweepFrom joined this one to, while it lives.
    MeshRenderer* sweptFrom() const { return sweptFrom_.get(); }

private:
    Ref<MeshRenderer> sweptFrom_;
    InkMark inkMark_ = InkMark::None;
    float fade_ = 1.0f;
    float flashStart_ = -1e9f;
};

/// The box around the solid `mr` draws, in its object's frame: its outline
/// across, its depth along z (a flat card a hair deep). False when it draws
/// no solid.
bool SolidBox(const MeshRenderer& mr, glm::vec3& lo, glm::vec3& hi);

/// Whether the straight line between two world points passes through the
/// solid `mr` draws, taken as the box around its outline in its object's
/// frame, as deep as the solid along z.
bool CrossesSolid(const MeshRenderer& mr, glm::vec3 from, glm::vec3 to);

}  // namespace ink
