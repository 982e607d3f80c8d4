// What the window paints of a scene, without a display: the solids of its
// renderers and particles, placed in the world, coloured, in the painter's
// order and in as few draw calls as there are materials.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/ParticleSystem.h"
#include "platform/Renderer.h"
#include "platform/render/SceneMesh.h"
#include "support/TestScene.h"

namespace ink::test {
namespace {

constexpr float kEps = 1e-4f;

/// One painted solid: a run of vertices of one colour and one place in the
/// painter's order, and where they lie.
struct Painted {
    Color color;
    float paint = 0.0f;
    std::size_t vertices = 0;
    glm::vec3 min{0.0f}, max{0.0f};
};

Color Rgb(float r, float g, float b) {
    return {r, g, b, 1.0f};
}

class SceneMeshTest : public ::testing::Test {
protected:
    void SetUp() override { scene = MakeScene(); }

    MeshRenderer& Shape(const std::string& name, glm::vec3 at, Color color, int order = 0) {
        GameObject& o = scene->CreateObject(name);
        o.SetPosition(at);
        auto& mr = o.AddComponent<MeshRenderer>();
        mr.shape = MeshShape::Box;
        mr.color = color;
        mr.order = order;
        mr.outline = false;
        return mr;
    }
    SceneMesh Mesh() const {
        SceneMesh mesh;
        BuildSceneMesh(*scene, mesh);
        return mesh;
    }
    /// The corners of the mesh's triangles in drawing order, three a triangle.
    std::vector<MeshVertex> Corners() const {
        const SceneMesh mesh = Mesh();
        EXPECT_EQ(mesh.indices.size() % 3, 0u);
        std::vector<MeshVertex> corners;
        for (std::uint32_t i : mesh.indices) {
            EXPECT_LT(i, mesh.vertices.size());
            if (i < mesh.vertices.size())
                corners.push_back(mesh.vertices[i]);
        }
        return corners;
    }
    /// The mesh as runs of one colour, in the painter's order; the tests
    /// give neighbours distinct colours.
    std::vector<Painted> Runs() const {
        std::vector<Painted> runs;
        const std::vector<MeshVertex> mesh = Corners();
        for (const MeshVertex& v : mesh) {
            const Color c{v.r, v.g, v.b, v.a};
            const glm::vec3 at(v.x, v.y, v.z);
            // A prism's sides, written after its back face, are painted at
            // the back of its layer: the solid's place is that of its faces.
            if (runs.empty() || !(runs.back().color == c) || runs.back().paint < v.paint)
                runs.push_back({c, v.paint, 0, at, at});
            Painted& run = runs.back();
            run.min = glm::min(run.min, at);
            run.max = glm::max(run.max, at);
            ++run.vertices;
        }
        std::stable_sort(runs.begin(), runs.end(),
                         [](const Painted& a, const Painted& b) { return a.paint < b.paint; });
        return runs;
    }

    std::unique_ptr<Scene> scene;
};

struct ShapeCase {
    std::string name;
    std::function<void(MeshRenderer&)> build;  // on a box renderer at the origin
    float depth;                               // whole, along z, centred on the object
    glm::vec2 min, max;
};

TEST_F(SceneMeshTest, EveryShapeKindLandsInTheWorldWhereItsObjectPutsIt) {
    const auto collider = [](auto setUp) {
        return [setUp](MeshRenderer& mr) {
            mr.shape = MeshShape::FromCollider;
            setUp(mr.gameObject());
        };
    };
    // Unless told, a solid is as deep as the shape is narrow: a ball, a
    // round capsule, a box as deep as its smaller side.
    const std::vector<ShapeCase> cases = {
        {"box",
         [](MeshRenderer& mr) {
             mr.size = {2, 1};
         },
         1,
         {-1, -0.5f},
         {1, 0.5f}},
        {"circle off centre",
         [](MeshRenderer& mr) {
             mr.shape = MeshShape::Circle;
             mr.size = {2, 2};
             mr.offset = {1, 0};
         },
         2,
         {0, -1},
         {2, 1}},
        {"upright capsule",
         [](MeshRenderer& mr) {
             mr.shape = MeshShape::Capsule;
             mr.size = {1, 3};
         },
         1,
         {-0.5f, -1.5f},
         {0.5f, 1.5f}},
        {"lying capsule",
         [](MeshRenderer& mr) {
             mr.shape = MeshShape::Capsule;
             mr.size = {3, 1};
         },
         1,
         {-1.5f, -0.5f},
         {1.5f, 0.5f}},
        {"polygon",
         [](MeshRenderer& mr) {
             mr.shape = MeshShape::Polygon;
             mr.points = {{0, 0}, {1, 0}, {0, 2}};
         },
         1,
         {0, 0},
         {1, 2}},
        {"box collider",
         collider([](GameObject& o) {
             auto& c = o.AddComponent<BoxCollider2D>();
             c.size = {1, 2};
             c.offset = {0.5f, 0};
         }),
         1,
         {0, -1},
         {1, 1}},
        {"circle collider",
         collider([](GameObject& o) { o.AddComponent<CircleCollider2D>().radius = 0.25f; }),
         0.5f,
         {-0.25f, -0.25f},
         {0.25f, 0.25f}},
        {"lying capsule collider",
         collider([](GameObject& o) {
             auto& c = o.AddComponent<CapsuleCollider2D>();
             c.size = {2, 0.5f};
             c.direction = CapsuleDirection::Horizontal;
         }),
         0.5f,
         {-1, -0.25f},
         {1, 0.25f}},
        {"polygon collider",
         collider([](GameObject& o) {
             auto& c = o.AddComponent<PolygonCollider2D>();
             c.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
             c.offset = {-2, 0};
         }),
         1,
         {-2, 0},
         {-1, 1}},
        {"no collider: the renderer's size",
         collider([](GameObject&) {}),
         1,
         {-0.5f, -0.5f},
         {0.5f, 0.5f}},
        {"turned a quarter",
         [](MeshRenderer& mr) {
             mr.size = {2, 1};
             mr.gameObject().Rotate({0, 0, 90});
         },
         1,
         {-0.5f, -1},
         {0.5f, 1}},
        {"scaled",
         [](MeshRenderer& mr) {
             mr.gameObject().SetLocalScale({2, 3, 1});
         },
         1,
         {-1, -1.5f},
         {1, 1.5f}},
        {"under a moved parent",
         [this](MeshRenderer& mr) {
             GameObject& parent = scene->CreateObject("parent");
             parent.SetPosition({5, 0, 0});
             mr.gameObject().SetParent(&parent, false);
         },
         1,
         {4.5f, -0.5f},
         {5.5f, 0.5f}},
        {"told its depth", [](MeshRenderer& mr) { mr.depth = 3; }, 3, {-0.5f, -0.5f}, {0.5f, 0.5f}},
        {"a flat card",
         [](MeshRenderer& mr) {
             mr.shape = MeshShape::Circle;
             mr.depth = 0;
         },
         0,
         {-0.5f, -0.5f},
         {0.5f, 0.5f}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene = MakeScene();
        MeshRenderer& mr = Shape("shape", {0, 0, 0}, Rgb(0.2f, 0.4f, 0.6f));
        c.build(mr);
        const std::vector<Painted> runs = Runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].color, Rgb(0.2f, 0.4f, 0.6f));
        EXPECT_NEAR(runs[0].min.z, -c.depth / 2, kEps);
        EXPECT_NEAR(runs[0].max.z, c.depth / 2, kEps);
        EXPECT_NEAR(runs[0].min.x, c.min.x, kEps);
        EXPECT_NEAR(runs[0].min.y, c.min.y, kEps);
        EXPECT_NEAR(runs[0].max.x, c.max.x, kEps);
        EXPECT_NEAR(runs[0].max.y, c.max.y, kEps);
    }
}

TEST_F(SceneMeshTest, NothingIsPaintedOfWhatIsHiddenOrNoShape) {
    Shape("disabled", {0, 0, 0}, Rgb(1, 0, 0)).enabled = false;
    Shape("inactive", {0, 0, 0}, Rgb(1, 0, 0)).gameObject().SetActive(false);
    GameObject& hidden = scene->CreateObject("hidden parent");
    Shape("under an inactive parent", {0, 0, 0}, Rgb(1, 0, 0)).gameObject().SetParent(&hidden);
    hidden.SetActive(false);
    MeshRenderer& line = Shape("two points", {0, 0, 0}, Rgb(1, 0, 0));
    line.shape = MeshShape::Polygon;
    line.points = {{0, 0}, {1, 0}};
    auto& particles = hidden.AddComponent<ParticleSystem>();
    particles.Play();
    ASSERT_TRUE(particles.isPlaying());
    Shape("shown", {0, 0, 0}, Rgb(0, 1, 0));

    const std::vector<Painted> runs = Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].color, Rgb(0, 1, 0));
}

TEST_F(SceneMeshTest, AnOutlineIsADarkerGrownCopyPaintedUnderItsShape) {
    MeshRenderer& mr = Shape("outlined", {0, 0, 1}, {1.0f, 0.5f, 0.2f, 0.8f});
    mr.outline = true;
    // A shape of a lower order in the same layer still goes under the outline.
    Shape("below", {0, 0, 1}, Rgb(0, 0, 1), -1);

    const std::vector<Painted> runs = Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].color, Rgb(0, 0, 1));
    const Color dark = runs[1].color;
    EXPECT_NEAR(dark.r, 0.35f, kEps);
    EXPECT_NEAR(dark.g, 0.175f, kEps);
    EXPECT_NEAR(dark.b, 0.08f, kEps);
    EXPECT_NEAR(dark.a, 0.8f, kEps);
    EXPECT_EQ(runs[2].color, mr.color);
    // The corners move out along their diagonals by the outline's width.
    EXPECT_NEAR(runs[1].max.x, 0.5f + 0.07f / std::sqrt(2.0f), kEps);
    EXPECT_NEAR(runs[1].min.y, -0.5f - 0.07f / std::sqrt(2.0f), kEps);
    EXPECT_NEAR(runs[2].max.x, 0.5f, kEps);
    // Grown in depth too, around the box's own 1 from z 0.5 to 1.5.
    EXPECT_NEAR(runs[1].min.z, 0.5f - 0.07f, kEps);
    EXPECT_NEAR(runs[1].max.z, 1.5f + 0.07f, kEps);
}

TEST_F(SceneMeshTest, PaintsFarToNearThenByOrderThenByCreation) {
    const Color high = Rgb(1, 0, 0), low = Rgb(0, 1, 0), lowLater = Rgb(0, 0, 1),
                far = Rgb(1, 1, 0), near = Rgb(0, 1, 1), dust = Rgb(1, 0, 1);
    Shape("high", {0, 0, 0}, high, 2);
    // 0.2 deep rounds to the same half-unit layer as 0: order decides.
    Shape("low", {0, 0, 0.2f}, low, 1);
    Shape("far", {0, 0, 3}, far, 5);
    Shape("low, later", {0, 0, 0}, lowLater, 1);
    Shape("near", {0, 0, -2}, near, -5);
    auto& particles = scene->CreateObject("dust").AddComponent<ParticleSystem>();
    particles.count = 1;
    particles.startColor = dust;
    particles.Play();

    std::vector<Color> painted;
    for (const Painted& run : Runs())
        painted.push_back(run.color);
    EXPECT_EQ(painted, (std::vector<Color>{far, low, lowLater, high, dust, near}));
}

TEST_F(SceneMeshTest, ADetailIsLiftedOntoTheFrontOfWhatItLiesOnButNotOfWhatItTouches) {
    // The lift each vertex carries is how far the renderer moves it toward
    // the camera once the view has turned away from the front.
    struct Case {
        std::string name;
        MeshShape under;
        glm::vec2 underSize, underOffset;
        float underDepth;
        glm::vec2 detailSize, detailAt;
        float lift;
    };
    const std::vector<Case> cases = {
        // From the ball's front at -0.5 to the eye's at -0.1, and a gap.
        {"an eye on a head",
         MeshShape::Circle,
         {1, 1},
         {0, 0},
         -1,
         {0.2f, 0.2f},
         {0.1f, 0.1f},
         0.42f},
        {"a guard across a blade",
         MeshShape::Box,
         {0.2f, 2},
         {0, 0},
         0.8f,
         {1, 0.2f},
         {0, 0.5f},
         0.32f},
        // A spike lying on the grass of a slab 4 deep stays where it lies.
        {"a spike resting on the ground",
         MeshShape::Box,
         {30, 40},
         {0, -20},
         4,
         {0.6f, 1},
         {0, 0.5f},
         0},
        {"a limb sunk a little into it",
         MeshShape::Box,
         {30, 40},
         {0, -20},
         4,
         {0.3f, 1},
         {0, 0.45f},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = MakeScene();
        MeshRenderer& under = Shape("under", {0, 0, 0}, Rgb(0, 0, 1), 0);
        under.shape = c.under;
        under.size = c.underSize;
        under.offset = c.underOffset;
        under.depth = c.underDepth;
        MeshRenderer& detail = Shape("detail", glm::vec3(c.detailAt, 0), Rgb(1, 0, 0), 1);
        detail.shape = c.under == MeshShape::Circle ? MeshShape::Circle : MeshShape::Box;
        detail.size = c.detailSize;
        std::vector<float> detailLifts, underLifts;
        for (const MeshVertex& v : Corners())
            (v.r == 1.0f ? detailLifts : underLifts).push_back(v.lift);
        ASSERT_FALSE(detailLifts.empty());
        const auto [low, high] = std::minmax_element(detailLifts.begin(), detailLifts.end());
        EXPECT_NEAR(*low, c.lift, kEps);
        EXPECT_NEAR(*high, c.lift, kEps);
        EXPECT_EQ(*std::max_element(underLifts.begin(), underLifts.end()), 0.0f);
    }
}

TEST_F(SceneMeshTest, ParticlesAreSmallDiscsThatFadeWithAge) {
    GameObject& o = scene->CreateObject("sparks");
    o.SetPosition({1, 2, 0.5f});
    auto& particles = o.AddComponent<ParticleSystem>();
    particles.count = 3;
    particles.size = 0.2f;
    particles.lifetime = 0.5f;
    particles.startColor = {1.0f, 0.5f, 0.0f, 0.8f};
    particles.Play();
    for (int i = 0; i < 6; ++i)
        scene->Frame(kFrame);

    const auto& alive = particles.particles();
    ASSERT_EQ(alive.size(), 3u);
    const std::vector<Painted> runs = Runs();
    ASSERT_EQ(runs.size(), 3u);
    for (std::size_t i = 0; i < alive.size(); ++i) {
        SCOPED_TRACE(i);
        const float fade = 1.0f - alive[i].age / particles.lifetime;
        ASSERT_GT(alive[i].age, 0.0f);
        // The runs come in the order the particles are listed.
        const glm::vec3 lo = runs[i].min, hi = runs[i].max;
        EXPECT_NEAR(runs[i].color.a, 0.8f * fade, kEps);
        EXPECT_EQ(runs[i].color.r, 1.0f);
        EXPECT_NEAR((lo.z + hi.z) / 2, 0.49f, kEps);
        EXPECT_NEAR((lo.x + hi.x) / 2, alive[i].position.x, kEps);
        EXPECT_NEAR((lo.y + hi.y) / 2, alive[i].position.y, kEps);
        EXPECT_NEAR(hi.x - lo.x, 0.2f, kEps);
        EXPECT_NEAR(hi.y - lo.y, 0.2f, kEps);
    }
}

/// Round joints of ink along a gently bent line, each swept from the one
/// before it as a stroke links them.
class InkTubeTest : public SceneMeshTest {
protected:
    static constexpr float kRadius = 0.22f;
    // Around a tube: 8 quads a stretch; a cap is a half ball of 2 rings of
    // 8, less the 8 triangles that close up at its pole; a ball of its own 4
    // rings of 16, less 32.
    static constexpr std::size_t kStretch = std::size_t{8} * 6;
    static constexpr std::size_t kCap = std::size_t{2 * 8 * 2 - 8} * 3;
    static constexpr std::size_t kBall = std::size_t{4 * 16 * 2 - 32} * 3;

    std::vector<MeshRenderer*> Stroke(int count) {
        std::vector<MeshRenderer*> joints;
        for (int i = 0; i < count; ++i) {
            const float x = 0.2f * static_cast<float>(i);
            MeshRenderer& mr = Shape("joint", {x, 0.05f * x * x, 0}, Rgb(0.1f, 0.1f, 0.2f), 4);
            mr.shape = MeshShape::Circle;
            mr.size = glm::vec2(2 * kRadius);
            if (!joints.empty())
                mr.SweepFrom(*joints.back());
            joints.push_back(&mr);
        }
        return joints;
    }
    static glm::vec3 Centre(const MeshRenderer* mr) { return mr->gameObject().position(); }
};

TEST_F(InkTubeTest, AStrokeIsOneTubeOfRingsRoundItsLineCappedAtBothEnds) {
    const std::vector<MeshRenderer*> joints = Stroke(5);
    const std::vector<MeshVertex> mesh = Corners();
    ASSERT_EQ(mesh.size(), 4 * kStretch + 2 * kCap);
    for (const MeshVertex& v : mesh) {
        const glm::vec3 p(v.x, v.y, v.z), n(v.nx, v.ny, v.nz);
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
        // The nearest point of the line the joints' centres make.
        glm::vec3 nearest = Centre(joints[0]);
        for (std::size_t i = 1; i < joints.size(); ++i) {
            const glm::vec3 a = Centre(joints[i - 1]), b = Centre(joints[i]);
            const float t = std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
            const glm::vec3 q = a + (b - a) * t;
            if (glm::distance(p, q) < glm::distance(p, nearest))
                nearest = q;
        }
        // On the tube's skin, facing away from its line.
        EXPECT_NEAR(glm::distance(p, nearest), kRadius, 0.02f * kRadius);
        EXPECT_GT(glm::dot(n, glm::normalize(p - nearest)), 0.97f);
    }
}

TEST_F(InkTubeTest, TheTubePartsWhereAJointIsHiddenOrTornAway) {
    struct Case {
        std::string name;
        std::function<void(std::vector<MeshRenderer*>&)> change;
        std::size_t vertices;
    };
    const std::vector<Case> cases = {
        {"whole", [](auto&) {}, 4 * kStretch + 2 * kCap},
        {"the middle one hidden", [](auto& j) { j[2]->enabled = false; }, 2 * kStretch + 4 * kCap},
        {"the middle one broken",
         [this](auto& j) {
             scene->Destroy(j[2]->gameObject());
             scene->Frame(kFrame);
         },
         2 * kStretch + 4 * kCap},
        // A joint thrown clear is a ball of its own.
        {"the last one thrown clear",
         [](auto& j) {
             j[4]->gameObject().SetPosition({3, 0, 0});
         },
         3 * kStretch + 2 * kCap + kBall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = MakeScene();
        std::vector<MeshRenderer*> joints = Stroke(5);
        c.change(joints);
        EXPECT_EQ(Corners().size(), c.vertices);
    }
}

TEST_F(SceneMeshTest, AFrameIsOneDrawCallPerMaterialHoweverMuchIsDrawn) {
    MeshRenderer& cloud = Shape("cloud", {0, 5, 3}, {1, 1, 1, 0.8f});
    cloud.shape = MeshShape::Capsule;
    cloud.size = {4, 1};
    Shape("ground", {0, -1, 0}, Rgb(0.4f, 0.3f, 0.2f)).outline = true;
    auto& dust = scene->CreateObject("dust").AddComponent<ParticleSystem>();
    dust.count = 4;
    dust.Play();
    scene->Frame(kFrame);
    MeshRenderer* last = nullptr;
    int made = 0;
    for (int joints : {1, 10, 70}) {
        SCOPED_TRACE(joints);
        while (scene->FindObjectsOfType<MeshRenderer>().size() <
               2u + static_cast<std::size_t>(joints)) {
            const float x = 0.2f * static_cast<float>(made++);
            MeshRenderer& mr = Shape("joint", {x, 1, 0}, Rgb(0, 0, 0), 4);
            mr.shape = MeshShape::Circle;
            mr.size = {0.44f, 0.44f};
            mr.outline = true;
            if (last)
                mr.SweepFrom(*last);
            last = &mr;
        }
        const SceneMesh mesh = Mesh();
        ASSERT_EQ(mesh.batches.size(), 2u);
        EXPECT_EQ(mesh.batches[0].material, MeshMaterial::Opaque);
        EXPECT_EQ(mesh.batches[1].material, MeshMaterial::Translucent);
        // Together they draw every triangle of the mesh once.
        EXPECT_EQ(mesh.batches[0].first, 0u);
        EXPECT_EQ(mesh.batches[1].first, mesh.batches[0].count);
        EXPECT_EQ(mesh.batches[0].count + mesh.batches[1].count, mesh.indices.size());
        for (const MeshBatch& b : mesh.batches)
            for (std::size_t i = b.first; i < b.first + b.count; ++i)
                ASSERT_EQ(mesh.vertices[mesh.indices[i]].a < 0.999f,
                          b.material == MeshMaterial::Translucent);
    }
}

TEST_F(SceneMeshTest, InkShowsWhetherItCountsAndAHitLimbFlashes) {
    const Color ink = Rgb(0.1f, 0.1f, 0.2f);
    MeshRenderer& mr = Shape("joint", {0, 0, 0}, ink);
    const float now = scene->clock().time();
    struct Case {
        std::string name;
        InkMark mark;
        float flashedAgo;  // below zero: never
        Color shown;
    };
    const Color grey{0.6f, 0.6f, 0.62f, 1.0f};
    const Color warning{0.775f, 0.34f, 0.11f, 1.0f};
    const float t = MeshRenderer::kFlashSeconds;
    const std::vector<Case> cases = {
        {"as drawn", InkMark::None, -1, ink},
        {"detached", InkMark::Detached, -1, grey},
        {"welded to the other side", InkMark::Warning, -1, warning},
        // A flash starts near white and fades back to the colour it lights.
        {"just hit", InkMark::None, 0, {0.82f, 0.788f, 0.744f, 1.0f}},
        {"hit half a flash ago", InkMark::None, t / 2, {0.46f, 0.444f, 0.472f, 1.0f}},
        {"hit a flash ago", InkMark::None, t, ink},
        {"detached and just hit", InkMark::Detached, 0, {0.92f, 0.888f, 0.828f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mr.SetInkMark(c.mark);
        mr.Flash(c.flashedAgo < 0 ? -1e9f : now - c.flashedAgo);
        const std::vector<Painted> runs = Runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_NEAR(runs[0].color.r, c.shown.r, kEps);
        EXPECT_NEAR(runs[0].color.g, c.shown.g, kEps);
        EXPECT_NEAR(runs[0].color.b, c.shown.b, kEps);
    }
}

TEST_F(SceneMeshTest, TheBackdropTurnsWithTheCameraAndTheStageDoesNot) {
    GameObject& eye = scene->CreateObject("eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    eye.SetPosition({2, 1, -10});
    const Color hill = Rgb(0, 1, 0), stage = Rgb(1, 0, 0);
    MeshRenderer& far = Shape("hill", {2, 1, 30}, hill);
    far.backdrop = true;
    far.depth = 0;
    Shape("stage", {2, 1, 0}, stage);
    // Turned to look along +x, as the win camera does from the side.
    eye.Rotate({0, 90, 0});
    ASSERT_NEAR((eye.rotation() * glm::vec3(0, 0, 1)).x, 1.0f, kEps);
    for (const Painted& run : Runs()) {
        const glm::vec3 centre = (run.min + run.max) / 2.0f;
        if (run.color == hill) {
            // Still 40 ahead of the camera, now along x, and facing it.
            EXPECT_NEAR(centre.x, 42.0f, kEps);
            EXPECT_NEAR(centre.z, -10.0f, kEps);
            EXPECT_NEAR(run.max.x - run.min.x, 0.0f, kEps);
            EXPECT_NEAR(run.max.z - run.min.z, 1.0f, kEps);
        } else {
            // Where it stood, though only the faces the camera sees are left.
            EXPECT_GE(run.min.x, 1.5f - kEps);
            EXPECT_LE(run.max.x, 2.5f + kEps);
            EXPECT_GE(run.min.z, -0.5f - kEps);
            EXPECT_LE(run.max.z, 0.5f + kEps);
        }
    }
}

TEST_F(SceneMeshTest, OnlyTheFacesTheCameraCanSeeAreGivenEachCornerOnce) {
    struct Case {
        std::string name;
        bool camera;
        bool outline;
        std::size_t corners;   // three a triangle
        std::size_t vertices;  // four a face or side, for the triangles kept
    };
    // A box: two faces and four sides of two triangles each. From straight in
    // front only its face shows; its outline's hull keeps what faces away.
    const std::vector<Case> cases = {
        {"no camera", false, false, 36, 24},
        {"a camera in front", true, false, 6, 4},
        {"outlined, a camera in front", true, true, 6 + 30, 4 + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = MakeScene();
        if (c.camera) {
            GameObject& eye = scene->CreateObject("eye");
            eye.SetTag("MainCamera");
            eye.AddComponent<Camera>();
            eye.SetPosition({0, 0, -10});
        }
        Shape("box", {0, 0, 0}, Rgb(1, 0, 0)).outline = c.outline;
        EXPECT_EQ(Corners().size(), c.corners);
        EXPECT_EQ(Mesh().vertices.size(), c.vertices);
    }
}

}  // namespace
}  // namespace ink::test
