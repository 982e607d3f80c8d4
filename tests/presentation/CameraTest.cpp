// The duel camera on the game scene: the rig following and zooming on the
// fighters, the health bars shrinking with the zoom, the intro onto the rig and
// the orbit round the winner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <optional>
#include <vector>

#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "fighters/RagdolController.h"
#include "match/GameManager.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "platform/Ui.h"
#include "presentation/CameraFollow.h"
#include "presentation/CameraMove.h"
#include "presentation/CameraShake.h"
#include "presentation/UIManager.h"
#include "support/MatchScene.h"

namespace ink::test {
namespace {

::testing::AssertionResult Near(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
    // The tolerance bounds the length of the difference, not each axis on its own. A NaN in either
    // point makes this comparison false, so it ends in the failure below and not in a silent pass.
    if (glm::length(actual - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// 1 when both rotations are the same.
float Alike(glm::quat a, glm::quat b) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. For unit quaternions the result is the cosine of half the angle between them: the
    // bound 1 - 1e-6 used below allows about 0.16 degrees.
    return std::abs(glm::dot(a, b));
}

// Fixture for the tests on the full scene. The accessors look their objects up at each call
// instead of keeping references, because several tests load the scene again inside a loop; a
// reference taken before a Load must not be used after it.
class CameraTest : public MatchScene {
protected:
    void SetUp() override { Load("scene.json"); }

    GameObject& rig() { return *scene->Find("Camera Rig"); }
    GameObject& pivot() { return *scene->Find("Camera Rig/Zoom Pivot"); }
    CameraFollow& follow() { return *rig().GetComponent<CameraFollow>(); }
    // Reached through GameManager and not by a path, since StartGame hangs the camera under the
    // zoom pivot and so changes its place in the hierarchy.
    GameObject& camera() { return GameManager::Instance().cam->gameObject(); }
    GameObject& player() { return PlayerController::Instance().gameObject(); }
    GameObject& enemy() { return EnemyController::Instance().gameObject(); }

    /// Frames one physics step long, so each runs exactly one step.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            scene->Frame(scene->clock().fixedDeltaTime());
    }
    // Both fighters stand at y = 0 and z = 0, so the midpoint is the mean of the two x values and
    // the distance their difference: Place(-10, 20) gives midpoint 5 and distance 30.
    void Place(float playerX, float enemyX) {
        player().SetPosition({playerX, 0.0f, 0.0f});
        enemy().SetPosition({enemyX, 0.0f, 0.0f});
    }
    glm::vec3 BarScale(bool playerBar) {
        UIManager& ui = UIManager::Instance();
        return (playerBar ? ui.playerHealth : ui.enemyHealth)->gameObject().localScale();
    }
};

TEST(CameraFollowRemap, MapsLinearlyAndKeepsGoingPastTheEnds) {
    struct Case {
        float value, from1, to1, from2, to2, expected;
    };
    // The last two run over falling ranges.
    const Case cases[] = {
        {15, 10, 20, 0, 100, 50}, {30, 10, 20, 0, 100, 200}, {5, 10, 20, 0, 100, -50},
        {12, 10, 20, 100, 0, 80}, {15, 20, 10, 0, 100, 50},
    };
    // 15 lies halfway through [10, 20] and lands on 50; 30 lies two lengths in and lands on 200,
    // as nothing is clamped. Over the falling target range, 12 is a fifth of the way from 100 to
    // 0, which gives 80.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraFollow::Remap(c.value, c.from1, c.to1, c.from2, c.to2), c.expected)
            << c.value << " from [" << c.from1 << ", " << c.to1 << "] to [" << c.from2 << ", "
            << c.to2 << "]";
}

TEST_F(CameraTest, BeforeTheMatchTheRigSlidesAlongXOnly) {
    // The odd y and z make any change on those axes show up: both must still be 7 and 2 after each
    // step.
    rig().SetPosition({-3.0f, 7.0f, 2.0f});
    Place(-10.0f, 20.0f);
    // Before StartGame the camera is not a child of the rig, so the rig's slide must not carry it
    // along.
    const glm::vec3 drawingView = camera().position();
    const glm::vec3 pivotLocal = pivot().localPosition();
    Step();
    EXPECT_TRUE(Near(rig().position(), {5.0f, 7.0f, 2.0f})) << "on the midpoint from the start";

    Place(-10.0f, 30.0f);
    Step();
    // The first step jumped to the midpoint, whatever the dampening. From then on a step covers
    // the share moveDampening of the gap, here from 5 toward the new midpoint 10: a dampening of
    // 0.1 would give 5.5.
    const float x = 5.0f + 5.0f * follow().moveDampening;
    EXPECT_TRUE(Near(rig().position(), {x, 7.0f, 2.0f})) << "eased toward the new midpoint";
    EXPECT_TRUE(Near(pivot().localPosition(), pivotLocal)) << "no zoom before the intro";
    EXPECT_TRUE(Near(camera().position(), drawingView)) << "the drawing view stays put";
    EXPECT_TRUE(Near(BarScale(true), glm::vec3(1.0f)));
}

TEST_F(CameraTest, ZoomAndHealthBarsFollowTheFighterDistance) {
    Step();
    GameManager::Instance().StartGame();
    follow().ZoomDampening = 1.0f;  // the target in one step

    // The bars shrink evenly from full size at distance 10 to half size at 28 and stay there
    // outside that range: 1 - (19 - 10) / 18 * 0.5 = 0.75. The zoom runs over the same range, so
    // 19 is halfway from -16 to -30, which is -23.
    struct Case {
        glm::vec2 zoom;
        float distance, pivotZ, barScale;
    };
    // The defaults cross their bounds: the lower bound 20 lies above the upper
    // -57 and is tested first, so only from 28 on does -57 win.
    const glm::vec2 defaults{-57.0f, 20.0f}, closeToFar{-16.0f, -30.0f};
    // Far to near: the fighters' swords may meet only in the last step.
    const Case cases[] = {
        {defaults, 40.0f, -57.0f, 0.5f},    {defaults, 28.0f, -57.0f, 0.5f},
        {defaults, 27.9f, 20.0f, 0.50278f}, {defaults, 19.0f, 20.0f, 0.75f},
        {closeToFar, 40.0f, -30.0f, 0.5f},  {closeToFar, 28.0f, -30.0f, 0.5f},
        {closeToFar, 19.0f, -23.0f, 0.75f}, {closeToFar, 10.0f, -16.0f, 1.0f},
        {closeToFar, 6.0f, -16.0f, 1.0f},
    };
    // All cases share one running scene, which works because a dampening of 1 leaves nothing of
    // the earlier zoom. With the defaults, distance 19 maps to -18.5, which is below 20 and is
    // raised to 20; distance 28 maps to exactly 20, passes that first test and is cut to -57.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "zoom (" << c.zoom.x << ", " << c.zoom.y << ") at distance " << c.distance);
        follow().minMaxZoom = c.zoom;
        const glm::vec2 pivotXY = pivot().localPosition();
        Place(-c.distance / 2.0f, c.distance / 2.0f);
        Step();
        EXPECT_NEAR(pivot().localPosition().z, c.pivotZ, 1e-4f);
        EXPECT_EQ(glm::vec2(pivot().localPosition()), pivotXY) << "only z is the zoom";
        EXPECT_TRUE(Near(BarScale(true), glm::vec3(c.barScale)));
        EXPECT_TRUE(Near(BarScale(false), glm::vec3(c.barScale)));
    }
}

TEST_F(CameraTest, EveryScreenShapeShowsBothFightersWholeAndAnUprightPhoneShowsThemLarge) {
    Step();
    GameManager::Instance().StartGame();
    // With both dampenings at 1 the rig and the zoom reach their targets in one step, so the
    // frames held below are spent on the camera's own glide.
    follow().ZoomDampening = 1.0f;
    follow().moveDampening = 1.0f;
    constexpr float kFighterHeight = 5.9f;  // the root's capsule
    struct Case {
        int width, height;
        float smallestShare;  // of the screen's height, for the nearer fighter
    };
    // Upright, the view across narrows to what the two need, so close in
    // they stand larger than on the first screen.
    // (Upright, the first screen shows them at 0.1 to 0.12 of the height.)
    const Case cases[] = {{1280, 720, 0.25f},  {960, 720, 0.2f},    {720, 1280, 0.15f},
                          {1080, 2340, 0.14f}, {1170, 2532, 0.09f}, {720, 1600, 0.09f},
                          {390, 844, 0.14f}};
    for (const Case& c : cases) {
        // The size changes on the running scene without a reload, so each shape must also come out
        // right when reached from the one before it.
        scene->input().SetScreenSize(c.width, c.height);
        // The near end, the middle and the far end of the range over which the zoom and the bars
        // change.
        for (float distance : {10.0f, 19.0f, 28.0f}) {
            SCOPED_TRACE(::testing::Message()
                         << c.width << "x" << c.height << " at distance " << distance);
            // Held at the distance while the camera eases onto the rig: the
            // fighters' own walking would change it.
            for (int frame = 0; frame < 60; ++frame) {
                Place(-distance / 2.0f, distance / 2.0f);
                Step();
            }
            const Camera& cam = *GameManager::Instance().cam;
            // Feet and head are two points on the fighter's upright axis. Screen y grows upward,
            // so head.y - feet.y is his height in pixels.
            for (GameObject* fighter : {&player(), &enemy()}) {
                const glm::vec3 feet = cam.WorldToScreenPoint(fighter->position());
                const glm::vec3 head =
                    cam.WorldToScreenPoint(fighter->position() + glm::vec3(0, kFighterHeight, 0));
                for (glm::vec3 p : {feet, head}) {
                    EXPECT_GE(p.x, 0.0f);
                    EXPECT_LE(p.x, static_cast<float>(c.width));
                    EXPECT_GE(p.y, 0.0f);
                    EXPECT_LE(p.y, static_cast<float>(c.height));
                }
                // The share is asked for at the closest distance alone; farther off the fighters
                // may be smaller but must still be in view. The exact comparison holds because
                // distance is a copy of the same literal. On 720x1280 a share of 0.15 means at
                // least 192 pixels.
                if (distance == 10.0f) {
                    EXPECT_GE((head.y - feet.y) / static_cast<float>(c.height), c.smallestShare);
                }
            }
        }
    }
}

// A whole match played on an upright screen: once the camera has glided in
// from the drawing view (which shows the player's side), the narrowed view
// never loses a fighter, whatever the two do.
TEST_F(CameraTest, OnAnUprightScreenEveryPartOfBothFightersStaysInViewThroughTheDuel) {
    for (const glm::ivec2 screen : {glm::ivec2(720, 1280), glm::ivec2(1170, 2532)}) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        // The pass before has played its match, so each screen starts from a fresh scene.
        Load("scene.json");
        scene->input().SetScreenSize(screen.x, screen.y);
        Step();
        GameManager::Instance().StartGame();
        bool over = false;
        // The flag ends the loop below at the result, since from then on the rig follows the
        // winner and may lose the other fighter. The handler holds a reference to a local of this
        // pass and must not run after it.
        GameManager::Instance().onGameOver.Subscribe(follow(), [&](bool) { over = true; });
        const Camera& cam = *GameManager::Instance().cam;
        // Keeps the worst overrun of the whole match in pixels. It starts at 0 and can only grow,
        // so the check at the end passes just when no part ever left: a part at x = 730 on a
        // screen 720 wide leaves 10 here.
        float outside = 0.0f;
        // Rounded up, so that the last, partly filled frame of the glide is over too before
        // measuring begins.
        const auto glide = static_cast<int>(std::ceil(
            camera().GetComponent<CameraMove>()->animationTime / scene->clock().fixedDeltaTime()));
        Step(glide);
        // The cap stops a match that finds no winner from running forever; such a match still
        // counts as a valid run.
        for (int frame = 0; frame < 1500 && !over; ++frame) {
            Step();
            // A lambda cannot name itself, so it receives itself as an argument to walk down the
            // children. The return type has to be spelled out, because the recursive call needs it
            // before it could be deduced. A part counts by its centre, not by its outline.
            auto check = [&](const GameObject& o, auto& self) -> void {
                if (o.GetComponent<MeshRenderer>()) {
                    const float x = cam.WorldToScreenPoint(o.position()).x;
                    outside = std::max({outside, -x, x - static_cast<float>(screen.x)});
                }
                for (const GameObject* child : o.children())
                    self(*child, self);
            };
            for (const GameObject* fighter : {&player(), &enemy()})
                check(fighter->GetComponentInChildren<RagdolController>()->gameObject(), check);
        }
        EXPECT_LE(outside, 0.0f) << "pixels past the screen's side";
    }
}

TEST_F(CameraTest, TheOrbitKeepsTheWinnerClearOfTheResultPanel) {
    for (const glm::ivec2 screen : {glm::ivec2(1280, 720), glm::ivec2(960, 720),
                                    glm::ivec2(720, 1280), glm::ivec2(390, 844)}) {
        for (bool win : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << screen.x << "x" << screen.y << (win ? " won" : " lost"));
            Load("scene.json");
            scene->input().SetScreenSize(screen.x, screen.y);
            Step();
            GameManager::Instance().StartGame();
            Step(120);
            // The result is set by hand, so both outcomes are covered whichever fighter was ahead
            // after the 120 steps.
            GameManager::Instance().GameOver(win);
            const Camera& cam = *GameManager::Instance().cam;
            const UiPanel& panel = *UIManager::Instance().gameOverPanel->GetComponent<UiPanel>();
            // Screen points count from the bottom: the panel's top edge.
            const float panelTop = panel.screenCenter().y + panel.screenSize().y * 0.5f;
            GameObject& body =
                (win ? player() : enemy()).GetComponentInChildren<RagdolController>()->gameObject();
            // Both extremes start on the wrong side, so the first part measured replaces them.
            // They are kept over all sixty samples, one every ten steps, and judged once after the
            // turn.
            float lowest = 1e9f, highest = -1e9f;
            // Once the rig has come round to the winner, a full turn of the orbit.
            Step(240);
            for (int step = 0; step < 600; step += 10) {
                Step(10);
                auto check = [&](const GameObject& o, auto& self) -> void {
                    if (o.GetComponent<MeshRenderer>()) {
                        const float y = cam.WorldToScreenPoint(o.position()).y;
                        lowest = std::min(lowest, y);
                        highest = std::max(highest, y);
                    }
                    for (const GameObject* child : o.children())
                        self(*child, self);
                };
                check(body, check);
            }
            // The parts' centres, with room for their size: a foot over the
            // panel's top, the head below the screen's.
            const float room = 0.04f * static_cast<float>(screen.y);
            // The room is four percent of the screen's height, 28.8 pixels on a screen 720 high.
            EXPECT_GT(lowest, panelTop + room) << "the winner's lowest part over the panel's top";
            EXPECT_LT(highest, static_cast<float>(screen.y) - room) << "and the highest in view";
        }
    }
}

TEST_F(CameraTest, AfterTheMatchTheRigGoesToTheWinnerAndLooksAtHim) {
    struct Case {
        bool win, started;
    };
    // The last case ends a match that never started, where the camera was not hung under the pivot
    // and the zoom must stay as it was.
    for (const Case& c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(::testing::Message() << "win " << c.win << ", started " << c.started);
        Load("scene.json");
        Step();
        if (c.started) {
            GameManager::Instance().StartGame();
            Step(30);  // past the intro
        }
        const glm::vec3 drawingView = camera().position();
        const float pivotZ = pivot().localPosition().z;
        CameraFollow& f = follow();
        f.moveDampening = 1.0f;
        f.ZoomDampening = 1.0f;
        // No turning here, so that the position, zoom and view direction are tested apart from the
        // orbit.
        f.winRotation = 0.0f;
        // Distance 16 puts the bars at 1 - 6 / 18 * 0.5, about 0.833. The midpoint is 0, so a rig
        // still following the midpoint could not pass for one at the winner, at -8 or 8.
        Place(-8.0f, 8.0f);
        GameManager::Instance().GameOver(c.win);
        Step();

        const glm::vec3 winner = c.win ? glm::vec3(-8, 0, 0) : glm::vec3(8, 0, 0);
        EXPECT_TRUE(Near(rig().position(), winner)) << "all three axes follow the winner";
        EXPECT_TRUE(Near(BarScale(true), glm::vec3(1.0f - 6.0f / 18.0f * 0.5f)))
            << "the bars keep scaling with the distance, also without a zoom";
        if (!c.started) {
            EXPECT_EQ(pivotZ, pivot().localPosition().z) << "the camera never hung below it";
            EXPECT_TRUE(Near(camera().position(), drawingView));
            continue;
        }
        EXPECT_NEAR(pivot().localPosition().z, f.winZoom, 1e-5f);

        Step(100);
        GameObject& w = c.win ? player() : enemy();
        // Taken from the winner's present position, as he may have moved during the 100 steps, and
        // raised from his root by winPositionShiftY. The bound of 0.9999 on the dot product of two
        // unit vectors allows about 0.8 degrees.
        const glm::vec3 lookAt = w.position() + glm::vec3(0.0f, f.winPositionShiftY, 0.0f);
        EXPECT_GT(glm::dot(camera().forward(), glm::normalize(lookAt - camera().position())),
                  0.9999f);
    }
}

TEST_F(CameraTest, AfterTheMatchTheRigTurnsAtWinRotationPerSecond) {
    Step();
    GameManager::Instance().StartGame();
    Step(5);
    follow().winRotation = 72.0f;
    GameManager::Instance().GameOver(true);
    // Rounded and not cut off: a quotient a hair below a whole number would otherwise lose one
    // step and with it part of the angle. 72 degrees a second over half a second makes the 36
    // expected below.
    const int halfSecond = static_cast<int>(std::lround(0.5f / scene->clock().fixedDeltaTime()));
    Step(halfSecond);
    EXPECT_NEAR(EulerAngles(rig().rotation()).y, 36.0f, 1e-3f);
    // The whole rotation is compared, so a tilt about x or z would fail here even with the right y
    // angle.
    EXPECT_GT(Alike(rig().rotation(), Euler(0.0f, 36.0f, 0.0f)), 1.0f - 1e-6f) << "about y only";
}

TEST_F(CameraTest, IntroHangsTheCameraBelowThePivotAndEasesOntoIt) {
    struct Case {
        std::optional<Ease> ease;  // empty: the scene's curve
        float halfTimeFraction;
    };
    // The share of the way covered at half time: sin(pi / 4), about 0.707, for the scene's curve,
    // 0.5 squared for QuadraticIn and 0.5 for Linear.
    const Case cases[] = {
        {std::nullopt, std::sin(glm::pi<float>() / 4.0f)},  // SinusoidalOut
        {Ease::QuadraticIn, 0.25f},
        {Ease::Linear, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfTimeFraction);
        Load("scene.json");
        Step();
        CameraMove& move = *camera().GetComponent<CameraMove>();
        if (c.ease)
            move.animationEase = *c.ease;
        // Turns the camera away from the pivot's direction, so the rotation has something to ease.
        // Its world pose is noted before StartGame, which changes the parent and must leave that
        // pose alone.
        camera().SetRotation(Euler(10.0f, -20.0f, 0.0f));
        const Pose world = camera().WorldPose();
        GameManager::Instance().StartGame();

        // An assertion that ends the test, since the local values read below mean the offset from
        // the pivot only under this parent.
        ASSERT_EQ(camera().parent(), &pivot());
        EXPECT_TRUE(Near(camera().position(), world.position)) << "keeps its world pose";
        EXPECT_GT(Alike(camera().rotation(), world.rotation), 1.0f - 1e-6f);
        const glm::vec3 fromPosition = camera().localPosition();
        const glm::quat fromRotation = camera().localRotation();

        const float half = move.animationTime / 2.0f;
        // One long frame covers half the animation, so progress has to come from elapsed time and
        // not from a frame count. With QuadraticIn, three quarters of the starting offset remain.
        scene->Frame(half);
        EXPECT_TRUE(Near(camera().localPosition(), fromPosition * (1.0f - c.halfTimeFraction)));
        // glm::quat takes w first, so (1, 0, 0, 0) is the identity: the camera ends up aligned
        // with the pivot.
        const glm::quat expected =
            glm::slerp(fromRotation, glm::quat(1, 0, 0, 0), c.halfTimeFraction);
        EXPECT_GT(Alike(camera().localRotation(), expected), 1.0f - 1e-6f);

        scene->Frame(half);
        // Compared exactly: the end must be the target itself, without a rounding remainder.
        EXPECT_EQ(camera().localPosition(), glm::vec3(0.0f));
        EXPECT_EQ(camera().localRotation(), glm::quat(1, 0, 0, 0));
        EXPECT_TRUE(Near(camera().position(), pivot().position()));
    }
}

TEST_F(CameraTest, HeavyHitsAndKillsShakeTheViewAloneAndTheSettingTurnsItOff) {
    struct Frame {
        glm::vec3 camera, view, enemyRoot;
    };
    // The enemy takes a light hit, a heavy one and then the killing one.
    auto play = [&](const char* settings) {
        // Written before Load, so that the scene starts with this setting.
        data.Write("settings.json", settings);
        Load("scene.json");
        Step();
        UIManager::Instance().StartGame();
        Step(25);
        EnemyController& e = EnemyController::Instance();
        auto& limbs = e.gameObject().FindChild("Ragdoll")->GetComponent<RagdolController>()->limbs;
        const Camera& cam = *GameManager::Instance().cam;
        auto& shake = *cam.gameObject().GetComponent<CameraShake>();
        const glm::vec3 from = e.gameObject().position() + glm::vec3(-2, 1, 0);
        std::vector<float> trauma;
        // No frame runs between the hits, so the trauma has no time to fade and the three readings
        // can be compared exactly. Each pair is a limb and its damage.
        for (auto [limb, damage] : {std::pair(3, 4), std::pair(5, 25), std::pair(7, 1000)}) {
            e.TakeDamage(limbs.at(limb).get(), from, damage, false);
            trauma.push_back(shake.trauma());
        }
        std::vector<Frame> frames;
        for (int i = 0; i < 90; ++i) {
            Step();
            frames.push_back(
                {cam.gameObject().position(), cam.viewPosition(), e.gameObject().position()});
        }
        return std::pair(trauma, frames);
    };
    const auto [trauma, shaken] = play("{}");
    EXPECT_EQ(trauma, (std::vector<float>{0.0f, 0.45f, 1.0f})) << "light, heavy, kill";
    float most = 0.0f;
    // camera is where the object stands and view is where the picture is taken from; their
    // distance is the shake in that frame.
    for (const Frame& f : shaken)
        most = std::max(most, glm::length(f.view - f.camera));
    EXPECT_GT(most, 0.2f) << "the kill rocks the view";
    EXPECT_EQ(shaken.back().view, shaken.back().camera) << "and it settles";

    const auto [off, still] = play(R"({"CameraShake": 0})");
    EXPECT_EQ(off, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    // Both runs record 90 frames, so one index serves both. The exact comparisons rely on the two
    // runs being identical step by step: a shake that moved the camera object, or drew from
    // randomness the match shares, could show here as a difference.
    for (std::size_t i = 0; i < still.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(still[i].view, still[i].camera);
        // Same seed, same hits: the camera's path and the bodies are untouched by the shake.
        EXPECT_EQ(still[i].camera, shaken[i].camera);
        EXPECT_EQ(still[i].enemyRoot, shaken[i].enemyRoot);
    }
}

}  // namespace
}  // namespace ink::test
