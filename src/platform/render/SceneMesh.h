// The geometry of a frame: every visible shape of a scene as a lit solid in
// world space (spheres, capsules, boxes, extruded polygons), with a darker
// inverted hull as its outline, grouped in material batches. The GL renderer
// uploads it as it is; nothing here needs a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ink {

class Scene;
namespace mesh {
class FrameCache;
}

struct MeshVertex {
    float x, y, z;
    /// Outward unit normal; zero for what is not lit (outlines, glows, particles).
    float nx, ny, nz;
    float r, g, b, a;
    /// Place in the painter's order, 0 (painted first) to 1 (last). From the
    /// front the renderer takes it as depth, so the game's front view keeps
    /// the order the scene gives.
    float paint;
    /// How far toward -z the solid moves when seen from an angle, so a shape
    /// painted over another still shows from the side (an eye on a head).
    float lift;
};

/// What a batch needs of the GL state: opaque solids write depth, the
/// translucent ones (particles, clouds, flashes fading) are blended after them.
enum class MeshMaterial { Opaque, Translucent };

/// One draw call: the triangles of `count` indices from `first`, all of one
/// material.
struct MeshBatch {
    MeshMaterial material;
    std::size_t first;
    std::size_t count;
};

struct SceneMesh {
    /// Each shared by the triangles of one face or band of a solid.
    std::vector<MeshVertex> vertices;
    /// Triangles, three indices into `vertices` each, front faces
    /// counter-clockwise on screen.
    std::vector<std::uint32_t> indices;
    /// The opaque batch (its solids nearest first) then the translucent one
    /// (far to near); empty ones left out.
    std::vector<MeshBatch> batches;
};

/// A corner of a shape's geometry in its object's own frame.
struct ShapeVertex {
    float x, y, z;
    float nx, ny, nz;
    /// 1 on the side of a prism (between its face and its back), else 0.
    float side;
};

/// The geometry of every shape drawn so far, each made once (in its object's
/// own frame, every face kept, wound to face outward) and placed per frame
/// by the GPU. Shapes come and go with the scene: past kMostVertices the
/// library starts afresh, and `generation` tells its user to upload anew.
class ShapeLibrary {
public:
    static constexpr std::size_t kMostVertices = 1u << 20;

    /// Every shape's corners, one after the other.
    const std::vector<ShapeVertex>& vertices() const { return vertices_; }
    /// Every shape's triangles, as indices into `vertices()`.
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    /// Bumped whenever the library was cleared.
    std::uint64_t generation() const { return generation_; }

    struct Range {
        std::size_t first = 0;  ///< into indices()
        std::size_t count = 0;
    };
    /// The shape with `key`, made by `make` the first time.
    template <typename Make>
    std::size_t Find(const std::string& key, Make make);
    const Range& range(std::size_t shape) const { return ranges_[shape]; }
    /// Starts afresh when it has grown past its bound.
    void Trim();

private:
    std::unordered_map<std::string, std::size_t> byKey_;
    std::vector<Range> ranges_;
    std::vector<ShapeVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::uint64_t generation_ = 0;
};

/// One placed copy of a library shape: its object's pose as matrices (the
/// corners turned and scaled, the normals turned and scaled inversely, then
/// moved to `position`), and how it is painted, as a MeshVertex would carry it.
struct MeshInstance {
    float position[3];
    float paint;
    float place[9];
    float lift;
    float normal[9];
    float lit;  ///< 1 shaded by the light, 0 flat (outlines)
    float color[4];
    /// The place in the painter's order of the shape's sides: before every
    /// solid of its order in its depth layer.
    float sidePaint;
};

/// The instances of one shape that draw with one face culling: a solid
/// keeps the faces turned to the camera, an outline's hull those turned away.
struct InstanceDraw {
    std::size_t shape;  ///< into the library, or into SceneFrame::strokes
    bool hull;
    std::size_t first;  ///< into SceneFrame::instances
    std::size_t count;
    bool stroke = false;  ///< a stroke's tube, of SceneFrame::strokes
};

/// A corner of a stroke's tube, in the frame of the stroke's first joint,
/// with what its link paints it with: the instance's colour is multiplied by
/// `tone`, its lift raised by `lift`, and its place in the painter's order
/// moved `rank` places on (the links of one tube follow one another there).
struct StrokeVertex {
    float x, y, z;
    float nx, ny, nz;
    float tone[4];
    float lift;
    float rank;
};

/// The tubes of the scene's strokes, each built when its stroke changes (a
/// joint drawn, torn away, marked or lifted differently) and otherwise only
/// placed anew, as one instance each, as the stroke's body moves.
struct StrokeShapes {
    std::vector<StrokeVertex> vertices;
    std::vector<std::uint32_t> indices;
    /// Each tube's triangles, as indices into `indices`.
    std::vector<ShapeLibrary::Range> ranges;
    /// Bumped whenever a tube was built anew.
    std::uint64_t generation = 0;
};

/// A frame as the GL renderer draws it: the opaque solids as instances of
/// library shapes, and what changes shape every frame (the ink's tubes, the
/// particles, the translucent solids) as a mesh built on the CPU.
struct SceneFrame {
    SceneMesh mesh;
    std::vector<MeshInstance> instances;
    std::vector<InstanceDraw> draws;
    StrokeShapes strokes;
    /// One place in the painter's order (the instances' `paint` are such
    /// steps): a stroke's links are `rank` steps after its instance.
    float paintStep = 0.0f;
    /// What the next frame's build takes from this one: the scene's
    /// renderers and their shapes. Made by the first build.
    std::shared_ptr<mesh::FrameCache> kept;
};

/// The frame of BuildSceneMesh, its opaque solids but the ink as instances
/// of `library`'s shapes (added there when new): the same picture.
void BuildSceneFrame(const Scene& scene, ShapeLibrary& library, SceneFrame& out);

/// Builds the solids of every enabled MeshRenderer on an active object (its
/// own shape or its collider's, over its outline when asked) and the live
/// particles of active particle systems. The painter's order is far to near
/// in half-unit depth layers, then by `order` within a layer (particles over
/// the shapes of theirs), then in creation order.
void BuildSceneMesh(const Scene& scene, SceneMesh& out);

/// The main camera's heading: its turn about the upright axis away from
/// looking along +z (none without a camera, or looking straight up or down).
glm::quat ViewHeading(const Scene& scene);

/// How much the view along `forward` counts as the game's front view: 1
/// looking straight along +z (the painter's order decides what covers
/// what), 0 from a few degrees off (true depth decides), smooth between.
float FrontViewWeight(glm::vec3 forward);

template <typename Make>
std::size_t ShapeLibrary::Find(const std::string& key, Make make) {
    if (const auto it = byKey_.find(key); it != byKey_.end())
        return it->second;
    Range range{indices_.size(), 0};
    make(vertices_, indices_);
    range.count = indices_.size() - range.first;
    ranges_.push_back(range);
    byKey_.emplace(key, ranges_.size() - 1);
    return ranges_.size() - 1;
}

}  // namespace ink
