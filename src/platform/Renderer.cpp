/*
 * Registers the drawn shape's public settings by name and turns the time since a hit into a fading
 * brightness.
 */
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
        .Add("order", &MeshRenderer::order)
        .Add("depth", &MeshRenderer::depth)
        .Add("lit", &MeshRenderer::lit)
        .Add("backdrop", &MeshRenderer::backdrop);
}

float MeshRenderer::FlashAt(float now) const {
    const float age = now - flashStart_;
    // The initial start of -1e9 makes the age huge, so an unflashed shape gives 0; 0.09 s into
    // 0.18 gives 0.5.
    if (age < 0.0f || age >= kFlashSeconds)
        return 0.0f;
    return 1.0f - age / kFlashSeconds;
}

}  // namespace ink
