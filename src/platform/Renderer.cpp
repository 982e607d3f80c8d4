#include "platform/Renderer.h"

#include "platform/Fields.h"

namespace ink {

void MeshRenderer::DescribeFields(FieldTable<Component>& t) {
    t.Add("enabled", &MeshRenderer::enabled)
        .Add("color", &MeshRenderer::color)
        .Add("outline", &MeshRenderer::outline)
        .Add("shape", &MeshRenderer::shape)
        .Add("size", &MeshRenderer::size)
        .Add("offset", &MeshRenderer::offset)
        .Add("points", &MeshRenderer::points)
        .Add("order", &MeshRenderer::order);
}

}  // namespace ink
