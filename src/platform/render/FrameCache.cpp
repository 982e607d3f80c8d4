#include "platform/render/FrameCache.h"

#include <utility>

#include "platform/ParticleSystem.h"
#include "platform/Physics2D.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"

namespace ink::mesh {

namespace {

ShapeSourceKind KindOf(const Collider2D* c) {
    if (dynamic_cast<const CircleCollider2D*>(c))
        return ShapeSourceKind::Circle;
    if (dynamic_cast<const BoxCollider2D*>(c))
        return ShapeSourceKind::Box;
    if (dynamic_cast<const CapsuleCollider2D*>(c))
        return ShapeSourceKind::Capsule;
    if (dynamic_cast<const PolygonCollider2D*>(c))
        return ShapeSourceKind::Polygon;
    return ShapeSourceKind::None;
}

void FindSource(KeptShape& kept) {
    kept.source = ShapeSource(*kept.renderer);
    kept.sourceKind = KindOf(kept.source);
}

/// The values the solid of `kept` is made from this frame, into `in`; the
/// collider's only where the renderer takes its shape.
void ReadInputs(const KeptShape& kept, ShapeInputs& in) {
    const MeshRenderer& mr = *kept.renderer;
    in.shape = static_cast<int>(mr.shape);
    in.size = mr.size;
    in.offset = mr.offset;
    in.depth = mr.depth;
    in.points = mr.points;
    in.colliderOffset = glm::vec2(0.0f), in.colliderSize = glm::vec2(0.0f);
    in.radius = 0.0f;
    in.vertical = false;
    in.colliderPoints.clear();
    if (mr.shape != MeshShape::FromCollider || !kept.source)
        return;
    in.colliderOffset = kept.source->offset;
    // The kind was found with the collider: no lookup per frame.
    switch (kept.sourceKind) {
        case ShapeSourceKind::Circle:
            in.radius = static_cast<const CircleCollider2D*>(kept.source)->radius;
            break;
        case ShapeSourceKind::Box:
            in.colliderSize = static_cast<const BoxCollider2D*>(kept.source)->size;
            break;
        case ShapeSourceKind::Capsule: {
            const auto* k = static_cast<const CapsuleCollider2D*>(kept.source);
            in.colliderSize = k->size;
            in.vertical = k->direction == CapsuleDirection::Vertical;
            break;
        }
        case ShapeSourceKind::Polygon:
            in.colliderPoints = static_cast<const PolygonCollider2D*>(kept.source)->points;
            break;
        case ShapeSourceKind::None:
            break;
    }
}

}  // namespace

void FrameCache::Refresh(const Scene& scene) {
    if (scene.componentsVersion() == version_)
        return;
    version_ = scene.componentsVersion();
    std::unordered_map<const MeshRenderer*, std::size_t> kept;
    for (std::size_t i = 0; i < shapes_.size(); ++i)
        kept.emplace(shapes_[i].renderer, i);
    std::vector<KeptShape> now;
    for (const MeshRenderer* mr : scene.ComponentsOfType<MeshRenderer>()) {
        // A renderer seen before keeps its solid; a new one at the same
        // address is told apart by its inputs.
        KeptShape k;
        if (const auto it = kept.find(mr); it != kept.end())
            k = std::move(shapes_[it->second]);
        k.renderer = mr;
        FindSource(k);
        now.push_back(std::move(k));
    }
    shapes_ = std::move(now);
    particles_.clear();
    for (const ParticleSystem* ps : scene.ComponentsOfType<ParticleSystem>())
        particles_.push_back(ps);
}

void FrameCache::Update(KeptShape& kept) {
    // A collider taken away leaves its object's shape to the next one.
    if (kept.source && kept.source->removed())
        FindSource(kept);
    ReadInputs(kept, read_);
    if (kept.made && read_ == kept.inputs)
        return;
    std::swap(kept.inputs, read_);
    kept.solid = SolidOf(*kept.renderer, kept.source);
    kept.hull = Grown(kept.solid, kOutline);
    kept.shape = kept.hullShape = KeptShape::kNoShape;
    kept.made = true;
}

}  // namespace ink::mesh
