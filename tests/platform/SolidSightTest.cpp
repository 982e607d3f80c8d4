// Lines of sight through the solids the renderer draws, and how a faded
// solid is painted: seen through, or left out.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/Renderer.h"
#include "platform/render/SceneMesh.h"
#include "support/TestScene.h"

namespace ink::test {
namespace {

// Each case builds its own box at the same place and asks about a line between two points. Earlier
// boxes stay in the scene, but CrossesSolid is handed one renderer, so only that case's box is
// tested.
TEST(SolidSight, ALineCrossesTheSolidWhereItPassesThroughItsBox) {
    auto scene = MakeScene();
    // A box 2 wide, 1 high and 0.5 deep at (5, 0, 0), and the same turned a
    // quarter about z (so 1 wide and 2 high), scaled, and as a flat card.
    struct Case {
        const char* what;
        // Degrees about z, turned to radians where the rotation is set.
        float turn = 0.0f;
        float scale = 1.0f;
        float depth = 0.5f;
        glm::vec3 from, to;
        bool crosses;
    };
    // Unturned at scale 1, the box spans x 4 to 6, y -0.5 to 0.5 and z -0.25 to 0.25. The line is
    // a segment: one that stops at z -0.3 falls short of the face at -0.25. The slanting one is at
    // (4.25, 0, 0) halfway along, which is inside. Turned, x reaches only 5.5 but y reaches 1, so
    // 5.8 misses and 5.2 hits. At scale 2, x reaches 7, which takes in 6.5.
    const Case cases[] = {
        {"straight through along z", 0, 1, 0.5f, {5, 0, -10}, {5, 0, 10}, true},
        {"ending in front of it", 0, 1, 0.5f, {5, 0, -10}, {5, 0, -0.3f}, false},
        {"passing beside it", 0, 1, 0.5f, {6.2f, 0, -10}, {6.2f, 0, 10}, false},
        {"passing over it", 0, 1, 0.5f, {5, 0.6f, -10}, {5, 0.6f, 10}, false},
        {"slanting through a corner", 0, 1, 0.5f, {3, -1, -1}, {5.5f, 1, 1}, true},
        {"along x, through its depth", 0, 1, 0.5f, {0, 0, 0.2f}, {10, 0, 0.2f}, true},
        {"along x, behind it", 0, 1, 0.5f, {0, 0, 0.3f}, {10, 0, 0.3f}, false},
        {"turned: beside the high box", 90, 1, 0.5f, {5.8f, 0.9f, -10}, {5.8f, 0.9f, 10}, false},
        {"turned: through its top", 90, 1, 0.5f, {5.2f, 0.9f, -10}, {5.2f, 0.9f, 10}, true},
        {"scaled twice: wider", 0, 2, 0.5f, {6.5f, 0, -10}, {6.5f, 0, 10}, true},
        {"a flat card met head on", 0, 1, 0.0f, {5, 0, -10}, {5, 0, 10}, true},
        {"a flat card passed along", 0, 1, 0.0f, {0, 0, 0.01f}, {10, 0, 0.01f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& o = scene->CreateObject(c.what);
        o.SetPosition({5, 0, 0});
        o.SetRotation(glm::angleAxis(glm::radians(c.turn), glm::vec3(0, 0, 1)));
        o.SetLocalScale(glm::vec3(c.scale));
        auto& mr = o.AddComponent<MeshRenderer>();
        mr.shape = MeshShape::Box;
        mr.size = {2, 1};
        mr.depth = c.depth;
        EXPECT_EQ(CrossesSolid(mr, c.from, c.to), c.crosses);
        EXPECT_EQ(CrossesSolid(mr, c.to, c.from), c.crosses) << "either way round";
    }
}

// One scene is built into three meshes with only the fade changed between them, so any difference
// in batches or vertices comes from the fade.
TEST(SolidSight, AFadedSolidIsSeenThroughWithoutItsOutlineAndAGoneOneIsLeftOut) {
    auto scene = MakeScene();
    auto& mr = scene->CreateObjectWith<MeshRenderer>("Slab");
    mr.shape = MeshShape::Box;
    mr.color = {0.2f, 0.3f, 0.4f, 1.0f};
    scene->Frame(kFrame);
    SceneMesh whole, faded, gone;
    BuildSceneMesh(*scene, whole);
    mr.SetFade(0.25f);
    BuildSceneMesh(*scene, faded);
    mr.SetFade(0.0f);
    BuildSceneMesh(*scene, gone);

    // Asserted rather than expected, because the next line indexes the first batch.
    ASSERT_EQ(whole.batches.size(), 1u);
    EXPECT_EQ(whole.batches[0].material, MeshMaterial::Opaque);
    ASSERT_EQ(faded.batches.size(), 1u);
    EXPECT_EQ(faded.batches[0].material, MeshMaterial::Translucent);
    EXPECT_LT(faded.vertices.size(), whole.vertices.size()) << "the outline's hull is left out";
    // The slab's own colour has alpha 1, so a vertex alpha of 0.25 can come only from the fade.
    for (const MeshVertex& v : faded.vertices)
        EXPECT_FLOAT_EQ(v.a, 0.25f);
    EXPECT_TRUE(gone.vertices.empty());
}

}  // namespace
}  // namespace ink::test
