// The frame's mesh: the solids of the scene's renderers and particles,
// sorted into the painter's order and written in one batch per material.
// The pieces it is made of live in platform/mesh/.
#include "platform/SceneMesh.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/mesh/Backdrop.h"
#include "platform/mesh/InkTubes.h"
#include "platform/mesh/MeshItem.h"
#include "platform/mesh/SolidTriangles.h"
#include "platform/mesh/Solids.h"
#include "platform/mesh/Stacking.h"

namespace ink {

namespace {

using mesh::Item;

constexpr float kOutline = 0.07f;  // world units around every outlined shape

/// What the renderer makes of the camera this frame.
struct View {
    Pose backdrop;                 // the backdrop's turn
    std::optional<glm::vec3> eye;  // none without a camera: nothing is culled
    float side = 0.0f;             // how much of the lift the renderer applies
};

View ViewOf(const Scene& scene) {
    View v;
    v.backdrop = mesh::BackdropTurn(scene);
    if (const Camera* cam = Camera::Main(scene)) {
        const GameObject& o = cam->gameObject();
        v.eye = cam->viewPosition();
        v.side = 1.0f - FrontViewWeight(o.rotation() * glm::vec3(0, 0, 1));
    }
    return v;
}

/// The solids of the enabled renderers, each after its outline's hull.
void AddSolids(const Scene& scene, const View& view, std::vector<Item>& items,
               std::size_t& owners) {
    const float now = scene.clock().time();
    std::vector<const MeshRenderer*> shown;
    std::vector<Item> solids;
    for (const MeshRenderer* mr : scene.FindObjectsOfType<MeshRenderer>()) {
        if (!mr->enabled || mr->fade() <= 0.0f)
            continue;
        Item item;
        item.solid = mesh::SolidOf(*mr);
        if (item.solid.face.size() < 3)
            continue;
        item.pose = mr->gameObject().WorldPose();
        item.z = item.pose.position.z;
        item.layer = mesh::Layer(item.z);
        if (mr->backdrop)
            item.pose = mesh::TurnedBy(view.backdrop, item.pose);
        item.owner = owners++;
        item.lit = mr->lit;
        item.color = mesh::Shown(*mr, now);
        item.color.a *= std::min(mr->fade(), 1.0f);
        item.translucent = item.color.a < 0.999f;
        mesh::Bounds(item);
        shown.push_back(mr);
        solids.push_back(std::move(item));
    }
    mesh::SweepTubes(shown, solids);
    for (std::size_t i = 0; i < solids.size(); ++i) {
        const MeshRenderer& mr = *shown[i];
        Item& item = solids[i];
        // A faded solid is seen through; its outline would ring it in dark.
        if (mr.outline && mr.fade() >= 1.0f) {
            Item hull = item;
            hull.order = mr.order * 2;
            hull.hull = true;
            hull.lit = false;
            hull.solid = mesh::Grown(item.solid, kOutline);
            hull.color = mesh::Darker(item.color);
            items.push_back(std::move(hull));
        }
        item.order = mr.order * 2 + 1;
        items.push_back(std::move(item));
    }
}

/// A small unlit ball per live particle, fading with its age.
void AddParticles(const Scene& scene, std::vector<Item>& items, std::size_t& owners) {
    for (const ParticleSystem* ps : scene.FindObjectsOfType<ParticleSystem>()) {
        for (const auto& p : ps->particles()) {
            Item dot;
            dot.color = ps->startColor;
            dot.color.a *= std::clamp(1.0f - p.age / std::max(ps->lifetime, 1e-3f), 0.0f, 1.0f);
            dot.solid = mesh::SphereSolid(p.position, ps->size * 0.5f, -1.0f, 8);
            dot.z = ps->gameObject().position().z - 0.01f;
            dot.layer = mesh::Layer(dot.z);
            dot.pose.position = {0.0f, 0.0f, dot.z};
            dot.order = 1000;
            dot.owner = owners++;
            dot.lit = false;
            dot.translucent = true;
            dot.particle = true;
            items.push_back(std::move(dot));
        }
    }
}

/// The triangles of the sorted items: the opaque solids nearest first, so
/// the depth test spares the GPU what they hide (their depth keeps the
/// painter's order), then the translucent ones far to near, to blend in the
/// painter's order. Both batches share one list of vertices.
void EmitBatches(const std::vector<Item>& items, const std::vector<float>& lift, const View& view,
                 SceneMesh& out) {
    thread_local std::vector<std::uint32_t> translucent;
    translucent.clear();
    const float steps = static_cast<float>(items.size() + 1);
    auto emit = [&](std::size_t i) {
        const Item& item = items[i];
        mesh::SolidPaint paint{item.pose, item.color};
        paint.paint = static_cast<float>(i + 1) / steps;
        paint.lift = lift[item.owner];
        paint.lit = item.lit;
        paint.hull = item.hull;
        paint.eye = view.eye ? &*view.eye : nullptr;
        paint.drawnLift = paint.lift * view.side;
        const mesh::MeshOut to{out.vertices, item.translucent ? translucent : out.indices};
        if (item.particle)
            mesh::EmitBall(item.solid, paint, to);
        else
            mesh::EmitSolid(item.solid, paint, to);
    };
    for (std::size_t i = items.size(); i-- > 0;)
        if (!items[i].translucent)
            emit(i);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].translucent)
            emit(i);
    if (!out.indices.empty())
        out.batches.push_back({MeshMaterial::Opaque, 0, out.indices.size()});
    if (!translucent.empty()) {
        out.batches.push_back({MeshMaterial::Translucent, out.indices.size(), translucent.size()});
        out.indices.insert(out.indices.end(), translucent.begin(), translucent.end());
    }
}

}  // namespace

void BuildSceneMesh(const Scene& scene, SceneMesh& out) {
    out.vertices.clear();
    out.indices.clear();
    out.batches.clear();
    const View view = ViewOf(scene);
    std::vector<Item> items;
    std::size_t owners = 0;
    AddSolids(scene, view, items, owners);
    AddParticles(scene, items, owners);
    // Far things first, then by order: the painter's way. Depth in half-unit
    // layers, so shapes of one plane keep their order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer)
            return a.layer > b.layer;
        return a.order < b.order;
    });
    EmitBatches(items, mesh::StackLifts(items, owners), view, out);
}

}  // namespace ink
