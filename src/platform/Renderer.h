// What the renderer draws of an object: its shape, colour and order.
#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Types.h"

namespace ink {

enum class MeshShape { FromCollider, Box, Circle, Capsule, Polygon };
template <>
struct EnumNames<MeshShape> {
    static constexpr std::array<std::pair<std::string_view, MeshShape>, 5> values{
        {{"FromCollider", MeshShape::FromCollider},
         {"Box", MeshShape::Box},
         {"Circle", MeshShape::Circle},
         {"Capsule", MeshShape::Capsule},
         {"Polygon", MeshShape::Polygon}}};
};

/// Flat geometry in the object's x-y plane, drawn through the main camera. A
/// disabled renderer draws nothing; an inactive object neither.
class MeshRenderer : public Component {
public:
    bool enabled = true;
    /// The material's colour.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Drawn darker around the edge when set.
    bool outline = true;
    MeshShape shape = MeshShape::FromCollider;
    glm::vec2 size{1.0f, 1.0f};     ///< box and capsule: full width and height; circle: diameter
    glm::vec2 offset{0.0f, 0.0f};   ///< of a box, circle or capsule, in the object's frame
    std::vector<glm::vec2> points;  ///< polygon, in the object's frame
    /// Drawn later (on top) with a higher order.
    int order = 0;

    void SetEnabled(bool on) { enabled = on; }
    static void DescribeFields(FieldTable<Component>& t);
};

}  // namespace ink
