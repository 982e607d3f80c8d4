// What the window paints of a scene, without a display: the shapes of its
// renderers and particles, placed in the world, coloured, and in the
// painter's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/ParticleSystem.h"
#include "platform/Renderer.h"
#include "platform/SceneMesh.h"
#include "support/TestScene.h"

namespace ink::test {
namespace {

constexpr float kEps = 1e-4f;
constexpr float kPi = glm::pi<float>();

/// One painted shape: a run of vertices of one colour, and where they lie.
struct Painted {
    Color color;
    std::size_t vertices = 0;
    glm::vec2 min{0.0f}, max{0.0f};
    /// Of its triangles together: a fan folded over itself covers more.
    float area = 0.0f;
    float z = 0.0f;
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
    std::vector<MeshVertex> Mesh() const {
        std::vector<MeshVertex> mesh;
        BuildSceneMesh(*scene, mesh);
        return mesh;
    }
    /// The mesh as runs of one colour; the tests give neighbours distinct colours.
    std::vector<Painted> Runs() const {
        std::vector<Painted> runs;
        const std::vector<MeshVertex> mesh = Mesh();
        EXPECT_EQ(mesh.size() % 3, 0u);
        for (std::size_t i = 0; i + 2 < mesh.size(); i += 3) {
            const MeshVertex& v = mesh[i];
            const Color c{v.r, v.g, v.b, v.a};
            if (runs.empty() || !(runs.back().color == c))
                runs.push_back({c, 0, glm::vec2(v.x, v.y), glm::vec2(v.x, v.y), 0.0f, v.z});
            Painted& run = runs.back();
            glm::vec2 corner[3];
            for (std::size_t k = 0; k < 3; ++k) {
                corner[k] = {mesh[i + k].x, mesh[i + k].y};
                run.min = glm::min(run.min, corner[k]);
                run.max = glm::max(run.max, corner[k]);
            }
            const glm::vec2 a = corner[1] - corner[0], b = corner[2] - corner[0];
            run.area += std::abs(a.x * b.y - a.y * b.x) / 2.0f;
            run.vertices += 3;
        }
        return runs;
    }

    std::unique_ptr<Scene> scene;
};

struct ShapeCase {
    std::string name;
    std::function<void(MeshRenderer&)> build;  // on a box renderer at the origin
    std::size_t vertices;
    float area;  // of the true shape; the fans cut curves short
    glm::vec2 min, max;
};

TEST_F(SceneMeshTest, EveryShapeKindLandsInTheWorldWhereItsObjectPutsIt) {
    const auto collider = [](auto setUp) {
        return [setUp](MeshRenderer& mr) {
            mr.shape = MeshShape::FromCollider;
            setUp(mr.gameObject());
        };
    };
    // A fan of n points is n - 2 triangles: a box 6 vertices, a circle of 20
    // points 54, a capsule (two half circles of 11 points) 60.
    const std::vector<ShapeCase> cases = {
        {"box",
         [](MeshRenderer& mr) {
             mr.size = {2, 1};
         },
         6,
         2,
         {-1, -0.5f},
         {1, 0.5f}},
        {"circle off centre",
         [](MeshRenderer& mr) {
             mr.shape = MeshShape::Circle;
             mr.size = {2, 2};
             mr.offset = {1, 0};
         },
         54,
         kPi,
         {0, -1},
         {2, 1}},
        {"upright capsule",
         [](MeshRenderer& mr) {
             mr.shape = MeshShape::Capsule;
             mr.size = {1, 3};
         },
         60,
         2 + kPi / 4,
         {-0.5f, -1.5f},
         {0.5f, 1.5f}},
        {"lying capsule",
         [](MeshRenderer& mr) {
             mr.shape = MeshShape::Capsule;
             mr.size = {3, 1};
         },
         60,
         2 + kPi / 4,
         {-1.5f, -0.5f},
         {1.5f, 0.5f}},
        {"polygon",
         [](MeshRenderer& mr) {
             mr.shape = MeshShape::Polygon;
             mr.points = {{0, 0}, {1, 0}, {0, 2}};
         },
         3,
         1,
         {0, 0},
         {1, 2}},
        {"box collider",
         collider([](GameObject& o) {
             auto& c = o.AddComponent<BoxCollider2D>();
             c.size = {1, 2};
             c.offset = {0.5f, 0};
         }),
         6,
         2,
         {0, -1},
         {1, 1}},
        {"circle collider",
         collider([](GameObject& o) { o.AddComponent<CircleCollider2D>().radius = 0.25f; }),
         54,
         kPi / 16,
         {-0.25f, -0.25f},
         {0.25f, 0.25f}},
        {"lying capsule collider",
         collider([](GameObject& o) {
             auto& c = o.AddComponent<CapsuleCollider2D>();
             c.size = {2, 0.5f};
             c.direction = CapsuleDirection::Horizontal;
         }),
         60,
         0.75f + kPi / 16,
         {-1, -0.25f},
         {1, 0.25f}},
        {"polygon collider",
         collider([](GameObject& o) {
             auto& c = o.AddComponent<PolygonCollider2D>();
             c.points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
             c.offset = {-2, 0};
         }),
         6,
         1,
         {-2, 0},
         {-1, 1}},
        {"no collider: the renderer's size",
         collider([](GameObject&) {}),
         6,
         1,
         {-0.5f, -0.5f},
         {0.5f, 0.5f}},
        {"turned a quarter",
         [](MeshRenderer& mr) {
             mr.size = {2, 1};
             mr.gameObject().Rotate({0, 0, 90});
         },
         6,
         2,
         {-0.5f, -1},
         {0.5f, 1}},
        {"scaled",
         [](MeshRenderer& mr) {
             mr.gameObject().SetLocalScale({2, 3, 1});
         },
         6,
         6,
         {-1, -1.5f},
         {1, 1.5f}},
        {"under a moved parent",
         [this](MeshRenderer& mr) {
             GameObject& parent = scene->CreateObject("parent");
             parent.SetPosition({5, 0, 0});
             mr.gameObject().SetParent(&parent, false);
         },
         6,
         1,
         {4.5f, -0.5f},
         {5.5f, 0.5f}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene = MakeScene();
        MeshRenderer& mr = Shape("shape", {0, 0, 0}, Rgb(0.2f, 0.4f, 0.6f));
        c.build(mr);
        const std::vector<Painted> runs = Runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].vertices, c.vertices);
        EXPECT_NEAR(runs[0].area, c.area, 0.02f * c.area);
        EXPECT_EQ(runs[0].color, Rgb(0.2f, 0.4f, 0.6f));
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
    EXPECT_FLOAT_EQ(runs[1].z, 1.0f);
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
    const std::vector<MeshVertex> mesh = Mesh();
    // Eight points around each, so six triangles.
    ASSERT_EQ(mesh.size(), 3u * 18u);
    for (std::size_t i = 0; i < alive.size(); ++i) {
        SCOPED_TRACE(i);
        const float fade = 1.0f - alive[i].age / particles.lifetime;
        ASSERT_GT(alive[i].age, 0.0f);
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (std::size_t k = i * 18; k < (i + 1) * 18; ++k) {
            const MeshVertex& v = mesh[k];
            lo = glm::min(lo, glm::vec2(v.x, v.y));
            hi = glm::max(hi, glm::vec2(v.x, v.y));
            EXPECT_NEAR(v.a, 0.8f * fade, kEps);
            EXPECT_EQ(v.r, 1.0f);
            EXPECT_NEAR(v.z, 0.49f, kEps);
        }
        EXPECT_NEAR((lo.x + hi.x) / 2, alive[i].position.x, kEps);
        EXPECT_NEAR((lo.y + hi.y) / 2, alive[i].position.y, kEps);
        EXPECT_NEAR(hi.x - lo.x, 0.2f, kEps);
        EXPECT_NEAR(hi.y - lo.y, 0.2f, kEps);
    }
}

}  // namespace
}  // namespace ink::test
