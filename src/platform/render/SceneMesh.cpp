// The frame's mesh: the solids of the scene's renderers and particles,
// sorted into the painter's order and written in one batch per material.
// The pieces it is made of live beside it in platform/render/.
#include "platform/render/SceneMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/mat3x3.hpp>
#include <optional>
#include <string>
#include <utility>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/render/Backdrop.h"
#include "platform/render/FrameCache.h"
#include "platform/render/InkTubes.h"
#include "platform/render/MeshItem.h"
#include "platform/render/SolidTriangles.h"
#include "platform/render/Solids.h"
#include "platform/render/Stacking.h"

namespace ink {

namespace {

using mesh::Item;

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
void AddSolids(const Scene& scene, const View& view, mesh::FrameCache& cache, std::size_t& owners) {
    const float now = scene.clock().time();
    std::vector<const MeshRenderer*>& shown = cache.shown;
    std::vector<Item>& solids = cache.solids;
    shown.clear();
    solids.clear();
    for (mesh::KeptShape& kept : cache.shapes()) {
        const MeshRenderer* mr = kept.renderer;
        if (mr->removed() || !mr->gameObject().activeInHierarchy() || !mr->enabled ||
            mr->fade() <= 0.0f)
            continue;
        cache.Update(kept);
        if (kept.solid.face.size() < 3)
            continue;
        Item item;
        item.solid = &kept.solid;
        item.kept = &kept;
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
        solids.push_back(item);
    }
    mesh::SweepTubes(shown, solids, cache.tubes, cache.tubeHulls, mesh::kOutline);
    for (std::size_t i = 0; i < solids.size(); ++i) {
        const MeshRenderer& mr = *shown[i];
        Item& item = solids[i];
        // A faded solid is seen through; its outline would ring it in dark.
        if (mr.outline && mr.fade() >= 1.0f) {
            Item hull = item;
            hull.order = mr.order * 2;
            hull.hull = true;
            hull.lit = false;
            hull.solid =
                item.kept
                    ? &item.kept->hull
                    : &cache.tubeHulls[static_cast<std::size_t>(item.solid - cache.tubes.data())];
            hull.color = mesh::Darker(item.color);
            cache.items.push_back(hull);
        }
        item.order = mr.order * 2 + 1;
        cache.items.push_back(item);
    }
}

/// A small unlit ball per live particle, fading with its age.
void AddParticles(mesh::FrameCache& cache, std::size_t& owners) {
    std::vector<mesh::Solid>& balls = cache.balls;
    balls.clear();
    std::size_t live = 0;
    for (const ParticleSystem* ps : cache.particleSystems())
        if (!ps->removed() && ps->gameObject().activeInHierarchy())
            live += ps->particles().size();
    // Made before any item points at one: the storage does not move.
    balls.reserve(live);
    for (const ParticleSystem* ps : cache.particleSystems()) {
        if (ps->removed() || !ps->gameObject().activeInHierarchy())
            continue;
        for (const auto& p : ps->particles()) {
            Item dot;
            dot.color = ps->startColor;
            dot.color.a *= std::clamp(1.0f - p.age / std::max(ps->lifetime, 1e-3f), 0.0f, 1.0f);
            dot.solid = &balls.emplace_back(mesh::BallSolid(p.position, ps->size * 0.5f, 8));
            dot.z = ps->gameObject().position().z - 0.01f;
            dot.layer = mesh::Layer(dot.z);
            dot.pose.position = {0.0f, 0.0f, dot.z};
            dot.order = 1000;
            dot.owner = owners++;
            dot.lit = false;
            dot.translucent = true;
            dot.particle = true;
            cache.items.push_back(dot);
        }
    }
}

/// Where the opaque solids go as instances of library shapes, when they do.
struct Instancing {
    ShapeLibrary& library;
    SceneFrame& frame;
    /// Each instance's shape and culling, for grouping them into draws.
    std::vector<std::pair<std::size_t, bool>>& kinds;
    mesh::StrokeKeeper& strokes;
    /// The opaque links of the ink's tubes, for the strokes.
    std::vector<std::size_t>& links;
};

/// Every field a solid's geometry is made from, as bytes.
std::string ShapeKey(const mesh::Solid& s) {
    std::string key;
    auto put = [&key](const auto& value) {
        key.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    put(s.kind), put(s.centre), put(s.radius), put(s.half), put(s.vertical), put(s.depth);
    put(s.segments);
    for (const glm::vec2 v : s.face)
        put(v);
    return key;
}

std::size_t LibraryShape(ShapeLibrary& library, const mesh::Solid& s) {
    return library.Find(
        ShapeKey(s), [&s](std::vector<ShapeVertex>& vertices, std::vector<std::uint32_t>& indices) {
            thread_local std::vector<MeshVertex> made;
            thread_local std::vector<std::uint32_t> triangles;
            made.clear();
            triangles.clear();
            const Pose identity;
            // Painted 1 on its sides, 0 elsewhere: the side flag.
            mesh::SolidPaint marked{identity, Color{}};
            marked.sidePaint = 1.0f;
            mesh::EmitSolid(s, marked, {made, triangles});
            const auto base = static_cast<std::uint32_t>(vertices.size());
            for (const MeshVertex& v : made)
                vertices.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, v.paint});
            for (std::uint32_t i : triangles)
                indices.push_back(base + i);
        });
}

/// The library shape of an item's solid, looked up once per shape the
/// renderer has had and per library generation.
std::size_t LibraryShape(ShapeLibrary& library, const Item& item) {
    mesh::KeptShape* kept = item.kept;
    if (!kept)
        return LibraryShape(library, *item.solid);
    if (kept->libraryGeneration != library.generation())
        kept->shape = kept->hullShape = mesh::KeptShape::kNoShape;
    kept->libraryGeneration = library.generation();
    std::size_t& shape = item.hull ? kept->hullShape : kept->shape;
    if (shape == mesh::KeptShape::kNoShape)
        shape = LibraryShape(library, *item.solid);
    return shape;
}

/// The item as an instance: its pose as the emitter would place its corners.
MeshInstance InstanceOf(const Item& item, float paint, float sidePaint, float lift) {
    const Pose& pose = item.pose;
    auto safe = [](float v) { return std::abs(v) < 1e-6f ? (v < 0 ? -1e-6f : 1e-6f) : v; };
    const glm::mat3 turn = glm::mat3_cast(pose.rotation);
    const glm::mat3 place =
        turn * glm::mat3(glm::vec3(pose.scale.x, 0, 0), glm::vec3(0, pose.scale.y, 0),
                         glm::vec3(0, 0, pose.scale.z));
    const glm::mat3 normal = turn * glm::mat3(glm::vec3(1.0f / safe(pose.scale.x), 0, 0),
                                              glm::vec3(0, 1.0f / safe(pose.scale.y), 0),
                                              glm::vec3(0, 0, 1.0f / safe(pose.scale.z)));
    MeshInstance in{};
    for (int i = 0; i < 3; ++i) {
        in.position[i] = pose.position[i];
        for (int j = 0; j < 3; ++j) {
            in.place[i * 3 + j] = place[i][j];
            in.normal[i * 3 + j] = normal[i][j];
        }
    }
    in.paint = paint;
    in.sidePaint = sidePaint;
    in.lift = lift;
    in.lit = item.lit ? 1.0f : 0.0f;
    const Color c = item.color;
    in.color[0] = c.r, in.color[1] = c.g, in.color[2] = c.b, in.color[3] = c.a;
    return in;
}

/// The instances grouped by shape and culling, one draw each.
void GroupInstances(Instancing& inst) {
    thread_local std::vector<std::size_t> order;
    thread_local std::vector<MeshInstance> sorted;
    order.resize(inst.kinds.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Ties in creation order, as a stable sort would leave them.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return inst.kinds[a] != inst.kinds[b] ? inst.kinds[a] < inst.kinds[b] : a < b;
    });
    sorted.clear();
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto [shape, hull] = inst.kinds[order[k]];
        sorted.push_back(inst.frame.instances[order[k]]);
        std::vector<InstanceDraw>& draws = inst.frame.draws;
        if (draws.empty() || draws.back().shape != shape || draws.back().hull != hull)
            draws.push_back({shape, hull, k, 0});
        ++draws.back().count;
    }
    std::swap(inst.frame.instances, sorted);
}

/// The triangles of the sorted items: the opaque solids nearest first, so
/// the depth test spares the GPU what they hide (their depth keeps the
/// painter's order), then the translucent ones far to near, to blend in the
/// painter's order. Both batches share one list of vertices. With `inst`,
/// the opaque solids become its instances instead, the ink's tubes those
/// of its strokes where they can.
void EmitBatches(const std::vector<Item>& items, const std::vector<float>& lift, const View& view,
                 SceneMesh& out, Instancing* inst = nullptr) {
    thread_local std::vector<std::uint32_t> translucent;
    translucent.clear();
    const float steps = static_cast<float>(items.size() + 1);
    // Half a place before the first item of each order of a depth layer:
    // the paint of their sides.
    thread_local std::vector<float> floors;
    floors.resize(items.size());
    for (std::size_t i = 0, first = 0; i < items.size(); ++i) {
        if (items[i].layer != items[first].layer || items[i].order != items[first].order)
            first = i;
        floors[i] = (static_cast<float>(first) + 0.5f) / steps;
    }
    auto emit = [&](std::size_t i, bool onCpu) {
        const Item& item = items[i];
        mesh::SolidPaint paint{item.pose, item.color};
        paint.paint = static_cast<float>(i + 1) / steps;
        paint.sidePaint = floors[i];
        paint.lift = lift[item.owner];
        paint.lit = item.lit;
        paint.hull = item.hull;
        paint.eye = view.eye ? &*view.eye : nullptr;
        paint.drawnLift = paint.lift * view.side;
        if (inst && !onCpu && !item.translucent && !item.particle) {
            if (item.solid->kind == mesh::SolidKind::Tube) {
                inst->links.push_back(i);
                return;
            }
            inst->kinds.emplace_back(LibraryShape(inst->library, item), item.hull);
            inst->frame.instances.push_back(
                InstanceOf(item, paint.paint, paint.sidePaint, paint.lift));
            return;
        }
        const mesh::MeshOut to{out.vertices, item.translucent ? translucent : out.indices};
        if (item.particle)
            mesh::EmitBall(*item.solid, paint, to);
        else
            mesh::EmitSolid(*item.solid, paint, to);
    };
    for (std::size_t i = items.size(); i-- > 0;)
        if (!items[i].translucent)
            emit(i, false);
    if (inst) {
        GroupInstances(*inst);
        thread_local std::vector<std::size_t> cpu;
        cpu.clear();
        inst->strokes.Place(items, lift, inst->links, steps, inst->frame, cpu);
        std::sort(cpu.begin(), cpu.end());
        for (std::size_t k = cpu.size(); k-- > 0;)
            emit(cpu[k], true);
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].translucent)
            emit(i, false);
    if (!out.indices.empty())
        out.batches.push_back({MeshMaterial::Opaque, 0, out.indices.size()});
    if (!translucent.empty()) {
        out.batches.push_back({MeshMaterial::Translucent, out.indices.size(), translucent.size()});
        out.indices.insert(out.indices.end(), translucent.begin(), translucent.end());
    }
}

/// Every item of the frame in the painter's order, into the cache's items:
/// far things first, then by order. Depth in half-unit layers, so shapes of
/// one plane keep their order.
const std::vector<Item>& SortedItems(const Scene& scene, const View& view, mesh::FrameCache& cache,
                                     std::size_t& owners) {
    cache.Refresh(scene);
    cache.items.clear();
    AddSolids(scene, view, cache, owners);
    AddParticles(cache, owners);
    // Owners count up in creation order, and no owner has two items of one
    // order: the last key keeps the order a stable sort would.
    std::sort(cache.items.begin(), cache.items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer)
            return a.layer > b.layer;
        if (a.order != b.order)
            return a.order < b.order;
        return a.owner < b.owner;
    });
    return cache.items;
}

void Clear(SceneMesh& mesh) {
    mesh.vertices.clear();
    mesh.indices.clear();
    mesh.batches.clear();
}

}  // namespace

void BuildSceneMesh(const Scene& scene, SceneMesh& out) {
    Clear(out);
    const View view = ViewOf(scene);
    std::size_t owners = 0;
    mesh::FrameCache cache;
    const std::vector<Item>& items = SortedItems(scene, view, cache, owners);
    mesh::StackLifts(items, owners, cache.lifts);
    EmitBatches(items, cache.lifts, view, out);
}

void BuildSceneFrame(const Scene& scene, ShapeLibrary& library, SceneFrame& out) {
    Clear(out.mesh);
    out.instances.clear();
    out.draws.clear();
    library.Trim();
    if (!out.kept)
        out.kept = std::make_shared<mesh::FrameCache>();
    mesh::FrameCache& cache = *out.kept;
    const View view = ViewOf(scene);
    std::size_t owners = 0;
    const std::vector<Item>& items = SortedItems(scene, view, cache, owners);
    mesh::StackLifts(items, owners, cache.lifts);
    thread_local std::vector<std::pair<std::size_t, bool>> kinds;
    thread_local std::vector<std::size_t> links;
    kinds.clear();
    links.clear();
    Instancing inst{library, out, kinds, cache.strokes, links};
    EmitBatches(items, cache.lifts, view, out.mesh, &inst);
}

void ShapeLibrary::Trim() {
    if (vertices_.size() <= kMostVertices)
        return;
    byKey_.clear();
    ranges_.clear();
    vertices_.clear();
    indices_.clear();
    ++generation_;
}

}  // namespace ink
