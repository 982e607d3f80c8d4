// The frame the GL renderer draws, kept from one frame to the next: its
// instances of shapes made once and its strokes' tubes, built only when a
// stroke changes, must paint what the all-CPU mesh of the same scene paints,
// corner for corner, whatever changed since the frame before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "platform/render/SceneMesh.h"
#include "support/TestScene.h"

namespace ink::test {
namespace {

/// A corner as it is painted: where, in which colour, at which place in the
/// painter's order and lifted how far.
struct Corner {
    glm::vec3 at;
    Color color;
    float paint, lift;
};

constexpr float kReach = 2e-4f;

bool Same(const Corner& a, const Corner& b) {
    auto near = [](float x, float y, float by) { return std::abs(x - y) <= by; };
    return glm::distance(a.at, b.at) <= kReach && near(a.color.r, b.color.r, 1e-5f) &&
           near(a.color.g, b.color.g, 1e-5f) && near(a.color.b, b.color.b, 1e-5f) &&
           near(a.color.a, b.color.a, 1e-5f) && near(a.paint, b.paint, 1e-5f) &&
           near(a.lift, b.lift, 1e-5f);
}

std::vector<Corner> MeshCorners(const SceneMesh& mesh) {
    std::vector<Corner> out;
    for (std::uint32_t i : mesh.indices) {
        const MeshVertex& v = mesh.vertices[i];
        out.push_back({{v.x, v.y, v.z}, {v.r, v.g, v.b, v.a}, v.paint, v.lift});
    }
    return out;
}

/// Every corner of the frame as the instanced shader places and paints it.
std::vector<Corner> FrameCorners(const SceneFrame& f, const ShapeLibrary& library) {
    std::vector<Corner> out = MeshCorners(f.mesh);
    for (const InstanceDraw& d : f.draws) {
        const ShapeLibrary::Range range =
            d.stroke ? f.strokes.ranges[d.shape] : library.range(d.shape);
        for (std::size_t k = d.first; k < d.first + d.count; ++k) {
            const MeshInstance& in = f.instances[k];
            for (std::size_t i = range.first; i < range.first + range.count; ++i) {
                glm::vec3 local;
                Color tone{1, 1, 1, 1};
                float lift = 0.0f, rank = 0.0f;
                bool side = false;
                if (d.stroke) {
                    const StrokeVertex& v = f.strokes.vertices[f.strokes.indices[i]];
                    local = {v.x, v.y, v.z};
                    tone = {v.tone[0], v.tone[1], v.tone[2], v.tone[3]};
                    lift = v.lift;
                    rank = v.rank;
                } else {
                    const ShapeVertex& v = library.vertices()[library.indices()[i]];
                    local = {v.x, v.y, v.z};
                    side = v.side > 0.5f;
                }
                glm::vec3 at(in.position[0], in.position[1], in.position[2]);
                for (std::size_t c = 0; c < 3; ++c)
                    at += local[static_cast<int>(c)] *
                          glm::vec3(in.place[c * 3], in.place[c * 3 + 1], in.place[c * 3 + 2]);
                out.push_back({at,
                               {in.color[0] * tone.r, in.color[1] * tone.g, in.color[2] * tone.b,
                                in.color[3] * tone.a},
                               side ? in.sidePaint : in.paint + rank * f.paintStep,
                               in.lift + lift});
            }
        }
    }
    return out;
}

/// How many of `of` have no match in `in`.
std::size_t Unmatched(const std::vector<Corner>& of, std::vector<Corner> in) {
    auto byX = [](const Corner& a, const Corner& b) { return a.at.x < b.at.x; };
    std::sort(in.begin(), in.end(), byX);
    std::size_t missing = 0;
    for (const Corner& c : of) {
        Corner from = c;
        from.at.x -= kReach;
        bool found = false;
        for (auto it = std::lower_bound(in.begin(), in.end(), from, byX);
             !found && it != in.end() && it->at.x <= c.at.x + kReach; ++it)
            found = Same(c, *it);
        missing += found ? 0 : 1;
    }
    return missing;
}

class SceneFrameTest : public ::testing::Test {
public:
    void SetUp() override {
        scene = MakeScene();
        joints.clear();
        MeshRenderer& ground = Shape("ground", {0, -2, 0.5f}, {0.4f, 0.3f, 0.2f, 1});
        ground.shape = MeshShape::Box;
        ground.size = {12, 1};
        // A slab of the level's, end to end with the ground.
        MeshRenderer& slab = Shape("slab", {8, -2, 0.5f}, {0.4f, 0.3f, 0.25f, 1});
        slab.shape = MeshShape::Box;
        slab.size = {4, 1};
        MeshRenderer& head = Shape("head", {-3, 1, 0}, {0.9f, 0.7f, 0.6f, 1}, 1);
        head.shape = MeshShape::Circle;
        head.size = {0.8f, 0.8f};
        for (int i = 0; i < 6; ++i) {
            MeshRenderer& mr =
                Shape("joint", {0.2f * static_cast<float>(i), 0.5f, 0}, {0.1f, 0.1f, 0.2f, 1}, 4);
            mr.shape = MeshShape::Circle;
            mr.size = {0.44f, 0.44f};
            if (!joints.empty())
                mr.SweepFrom(*joints.back());
            joints.push_back(&mr);
        }
    }
    MeshRenderer& Shape(const std::string& name, glm::vec3 at, Color color, int order = 0) {
        GameObject& o = scene->CreateObject(name);
        o.SetPosition(at);
        auto& mr = o.AddComponent<MeshRenderer>();
        mr.color = color;
        mr.order = order;
        return mr;
    }
    /// The kept frame built once more, and what it paints beside the
    /// all-CPU mesh of the same scene.
    void ExpectPaintedAsTheMesh() {
        BuildSceneFrame(*scene, library, frame);
        SceneMesh mesh;
        BuildSceneMesh(*scene, mesh);
        const std::vector<Corner> expected = MeshCorners(mesh);
        const std::vector<Corner> drawn = FrameCorners(frame, library);
        // Corner for corner both ways; a triangle too thin to draw may be
        // kept by one and dropped by the other.
        EXPECT_EQ(Unmatched(expected, drawn), 0u) << "painted by the mesh, not by the frame";
        EXPECT_EQ(Unmatched(drawn, expected), 0u) << "painted by the frame, not by the mesh";
    }

    std::unique_ptr<Scene> scene;
    std::vector<MeshRenderer*> joints;
    ShapeLibrary library;
    SceneFrame frame;
};

TEST_F(SceneFrameTest, AKeptFramePaintsWhatTheMeshPaintsWhateverChangedSinceTheLast) {
    struct Case {
        std::string name;
        std::function<void(SceneFrameTest&)> change;
        bool strokeBuilt;  // its tube made anew
    };
    const std::vector<Case> cases = {
        {"nothing", [](SceneFrameTest&) {}, false},
        {"the whole stroke moved and turned",
         [](SceneFrameTest& t) {
             const glm::quat turn = glm::angleAxis(0.7f, glm::vec3(0, 0, 1));
             for (MeshRenderer* j : t.joints) {
                 GameObject& o = j->gameObject();
                 o.SetPosition(turn * o.position() + glm::vec3(1.5f, -0.25f, 0));
                 o.SetRotation(turn * o.rotation());
             }
         },
         false},
        {"a joint moved along the stroke",
         [](SceneFrameTest& t) {
             t.joints[3]->gameObject().SetPosition({0.65f, 0.55f, 0});
         },
         true},
        {"a joint greyed", [](SceneFrameTest& t) { t.joints[2]->SetInkMark(InkMark::Detached); },
         true},
        {"a joint hidden", [](SceneFrameTest& t) { t.joints[4]->enabled = false; }, true},
        {"a joint destroyed",
         [](SceneFrameTest& t) {
             t.scene->Destroy(t.joints[1]->gameObject());
             t.scene->Frame(kFrame);
         },
         true},
        {"a joint added",
         [](SceneFrameTest& t) {
             MeshRenderer& mr = t.Shape("joint", {1.2f, 0.5f, 0}, {0.1f, 0.1f, 0.2f, 1}, 4);
             mr.shape = MeshShape::Circle;
             mr.size = {0.44f, 0.44f};
             mr.SweepFrom(*t.joints.back());
         },
         true},
        {"the head grown",
         [](SceneFrameTest& t) {
             t.scene->Find("head")->GetComponent<MeshRenderer>()->size = {1.2f, 1.2f};
         },
         false},
        {"the ground made a capsule",
         [](SceneFrameTest& t) {
             t.scene->Find("ground")->GetComponent<MeshRenderer>()->shape = MeshShape::Capsule;
         },
         false},
        {"the head taken away",
         [](SceneFrameTest& t) {
             t.scene->Destroy(*t.scene->Find("head"));
             t.scene->Frame(kFrame);
         },
         false},
        // Painted between two of the stroke's joints, so the tube cannot be
        // one instance: drawn on the CPU as before.
        {"a shape painted amid the stroke",
         [](SceneFrameTest& t) {
             t.joints[2]->order = 5;
             t.joints[3]->order = 5;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        library = ShapeLibrary{};
        frame = SceneFrame{};
        ExpectPaintedAsTheMesh();
        const std::uint64_t built = frame.strokes.generation;
        c.change(*this);
        ExpectPaintedAsTheMesh();
        EXPECT_EQ(frame.strokes.generation != built, c.strokeBuilt);
    }
}

TEST_F(SceneFrameTest, AStrokeOnTheMoveIsPlacedNotBuiltAndDrawnAsInstances) {
    ExpectPaintedAsTheMesh();
    const std::uint64_t built = frame.strokes.generation;
    std::size_t strokeDraws = 0;
    for (const InstanceDraw& d : frame.draws)
        strokeDraws += d.stroke ? 1 : 0;
    EXPECT_EQ(strokeDraws, 2u) << "the tube and its outline's hull";
    EXPECT_TRUE(frame.mesh.indices.empty()) << "nothing opaque left to the CPU";
    for (int f = 1; f <= 20; ++f) {
        for (MeshRenderer* j : joints) {
            GameObject& o = j->gameObject();
            o.SetPosition(o.position() + glm::vec3(0.05f, 0.02f * std::sin(0.3f * f), 0));
        }
        BuildSceneFrame(*scene, library, frame);
    }
    EXPECT_EQ(frame.strokes.generation, built);
    ExpectPaintedAsTheMesh();
}

TEST(SideFaces, ASlabsEndNeverCoversTheFaceOfTheGroundItMeets) {
    // The level's slab is made after the scene's ground and painted later;
    // from a camera off to the ground's side its inner end shows, and would
    // paint a dark strip over the ground's face.
    auto scene = MakeScene();
    GameObject& eye = scene->CreateObject("eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    eye.SetPosition({0, 1, -20});
    auto box = [&](const char* name, float x, float width, Color c) {
        GameObject& o = scene->CreateObject(name);
        o.SetPosition({x, -2, 0});
        auto& mr = o.AddComponent<MeshRenderer>();
        mr.shape = MeshShape::Box;
        mr.size = {width, 4};
        mr.depth = 4;
        mr.color = c;
    };
    box("ground", 0, 44, {1, 0, 0, 1});
    box("slab", 41, 38, {0, 0, 1, 1});
    SceneMesh mesh;
    BuildSceneMesh(*scene, mesh);
    float groundFace = 2.0f, slabEnd = -1.0f;
    for (std::uint32_t i : mesh.indices) {
        const MeshVertex& v = mesh.vertices[i];
        if (v.r == 1.0f && v.nz < -0.9f)
            groundFace = std::min(groundFace, v.paint);
        if (v.b == 1.0f && v.nx < -0.9f)
            slabEnd = std::max(slabEnd, v.paint);
    }
    ASSERT_LE(groundFace, 1.0f) << "the ground's face is drawn";
    ASSERT_GE(slabEnd, 0.0f) << "the slab's end is in sight";
    EXPECT_LT(slabEnd, groundFace) << "seen from the front the ground's face covers the slab's end";
}

}  // namespace
}  // namespace ink::test
