// The winner kept in sight during the orbit after the match: solids in the
// way are faded while they stand between the camera and him.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "platform/render/Solids.h"
#include "presentation/ClearView.h"
#include "support/InkScene.h"

namespace ink::test {
namespace {

class ClearViewTest : public InkScene {
protected:
    static bool IsPart(const MeshRenderer& mr, const GameObject& of) {
        for (const GameObject* o = &mr.gameObject(); o; o = o->parent())
            if (o == &of)
                return true;
        return false;
    }
    static bool IsPart(const MeshRenderer& mr, const char* tag) {
        for (const GameObject* o = &mr.gameObject(); o; o = o->parent())
            if (o->CompareTag(tag))
                return true;
        return false;
    }
    Camera& cam() { return *GameManager::Instance().cam; }
    ClearView& clear() { return *cam().gameObject().GetComponent<ClearView>(); }
    glm::vec3 Chest(bool isPlayer) {
        return Fighter(isPlayer).gameObject().position() + glm::vec3(0, 3, 0);
    }
    MeshRenderer& Slab(const char* name, glm::vec3 at) {
        GameObject& o = scene->CreateObject(name);
        o.SetPosition(at);
        auto& mr = o.AddComponent<MeshRenderer>();
        mr.shape = MeshShape::Box;
        mr.size = {3, 3};
        mr.depth = 0.5f;
        return mr;
    }
    /// How much of the screen the box around `mr`'s solid covers, 0 to 1;
    /// corners behind the camera are taken onto its near plane.
    float ScreenShare(const MeshRenderer& mr) {
        const mesh::Solid solid = mesh::SolidOf(mr);
        const Pose pose = mr.gameObject().WorldPose();
        const GameObject& eye = cam().gameObject();
        glm::vec2 lo(1e30f), hi(-1e30f), fLo(1e30f), fHi(-1e30f);
        for (glm::vec2 v : solid.face)
            fLo = glm::min(fLo, v), fHi = glm::max(fHi, v);
        const float w = static_cast<float>(scene->input().screenWidth());
        const float h = static_cast<float>(scene->input().screenHeight());
        int inFront = 0;
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 local((corner & 1) ? fHi.x : fLo.x, (corner & 2) ? fHi.y : fLo.y,
                                  ((corner & 4) ? 0.5f : -0.5f) * solid.depth);
            const glm::vec3 world = pose.position + pose.rotation * (local * pose.scale);
            glm::vec3 view = glm::inverse(eye.rotation()) * (world - cam().viewPosition());
            inFront += view.z > cam().nearClip ? 1 : 0;
            view.z = std::max(view.z, cam().nearClip);
            const glm::vec3 s =
                cam().WorldToScreenPoint(cam().viewPosition() + eye.rotation() * view);
            lo = glm::min(lo, glm::vec2(s)), hi = glm::max(hi, glm::vec2(s));
        }
        if (inFront == 0)
            return 0.0f;
        lo = glm::clamp(lo, glm::vec2(0), glm::vec2(w, h));
        hi = glm::clamp(hi, glm::vec2(0), glm::vec2(w, h));
        return (hi.x - lo.x) * (hi.y - lo.y) / (w * h);
    }
};

TEST_F(ClearViewTest, ASolidInTheWayFadesAndComesBackAndTheWinnerAndHisGroundStay) {
    StartMatch();
    Run(60);
    GameManager::Instance().GameOver(true);
    Run(30);
    MeshRenderer& between = Slab("Between", {});
    MeshRenderer& beside = Slab("Beside", {});
    // Kept halfway to the winner, and well above that, as the camera circles.
    for (int frame = 0; frame < 20; ++frame) {
        const glm::vec3 halfway = glm::mix(cam().viewPosition(), Chest(true), 0.5f);
        between.gameObject().SetPosition(halfway);
        beside.gameObject().SetPosition(halfway + glm::vec3(0, 9, 0));
        scene->Frame(kFrame);
    }
    EXPECT_FLOAT_EQ(between.fade(), clear().fadedOpacity);
    EXPECT_FLOAT_EQ(beside.fade(), 1.0f);
    for (const MeshRenderer* mr : scene->FindObjectsOfType<MeshRenderer>()) {
        const std::string path = mr->gameObject().Path();
        if (path.starts_with("Ground") || path.starts_with(Fighter(true).gameObject().Path())) {
            EXPECT_FLOAT_EQ(mr->fade(), 1.0f) << path;
        }
    }
    between.gameObject().SetPosition(between.gameObject().position() + glm::vec3(0, 9, 0));
    Run(20);
    EXPECT_FLOAT_EQ(between.fade(), 1.0f) << "out of the way, it is drawn whole again";
}

// Whole matches on several seeds, then a full turn of the orbit: whatever
// fell where, no solid larger than a fifth of the screen hides the winner.
TEST_F(ClearViewTest, NoLargeSolidHidesTheWinnerThroughTheOrbit) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        Load("scene.json", seed);
        Run(2);
        const glm::vec3 hilt = Base().position();
        DrawStroke(*scene, hilt, hilt + glm::vec3(9, 0.5f, 0));
        StartMatch();
        bool over = false, won = false;
        GameManager::Instance().onGameOver.Subscribe(clear(),
                                                     [&](bool win) { over = true, won = win; });
        // The drag held toward the opponent, as the hold player does.
        const float w = static_cast<float>(scene->input().screenWidth());
        scene->input().Press({w * 0.4f, 300.0f});
        scene->Frame(kStep);
        scene->input().Move({w * 0.6f, 300.0f});
        for (int frame = 0; frame < 6000 && !over; ++frame)
            scene->Frame(kStep);
        scene->input().Release();
        ASSERT_TRUE(over) << "the match ended";
        // Once the rig has come to the winner, a full turn at 30 degrees a second.
        Run(60);
        int hidden = 0;
        for (int frame = 0; frame < 650; ++frame) {
            scene->Frame(kStep);
            const glm::vec3 eye = cam().viewPosition();
            const glm::vec3 sight = Chest(won);
            const float winnerDepth = cam().WorldToScreenPoint(sight).z;
            for (const MeshRenderer* mr : scene->FindObjectsOfType<MeshRenderer>()) {
                if (mr->backdrop || mr->fade() <= clear().fadedOpacity + 1e-4f ||
                    IsPart(*mr, Fighter(won).gameObject()))
                    continue;
                // On the line to him, or before him in the view, but for the
                // ground the camera looks down on.
                const float depth = cam().WorldToScreenPoint(mr->gameObject().position()).z;
                const bool before = !IsPart(*mr, "Ground") && depth > 0.0f && depth < winnerDepth;
                if (!CrossesSolid(*mr, eye, sight) && !before)
                    continue;
                if (ScreenShare(*mr) > 0.2f && ++hidden <= 5)
                    ADD_FAILURE() << mr->gameObject().Path() << " hides the winner at frame "
                                  << frame << ", fade " << mr->fade();
            }
        }
        EXPECT_EQ(hidden, 0);
    }
}

}  // namespace
}  // namespace ink::test
