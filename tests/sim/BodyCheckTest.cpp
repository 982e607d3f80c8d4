// The simulator's check that the physics stayed sound: bodies that are not a
// number or out of reach are named, falling ones are not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>

#include "sim/BodyCheck.h"
#include "support/TestScene.h"

namespace ink::test {
namespace {

using ::testing::HasSubstr;

// Each row places one body in a small scene, gives it a velocity and states what FindRunawayBody
// should report. The rows at the end of the file feed the single test, which expects either no
// finding or a text holding the body's path and the problem.
struct BodyCase {
    const char* what;
    glm::vec2 at;
    glm::vec2 velocity;
    const char* problem;  ///< nullptr: the body is sound
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class BodyCheck : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyCheck, NamesABodyOnlyWhenItIsNotANumberOrOutOfReach) {
    const BodyCase& c = GetParam();
    auto scene = MakeScene();
    // A sound body beside the one under test, so the finder has to pick the right one.
    scene->CreateObject("still").AddComponent<Rigidbody2D>().gravityScale = 0.0f;
    GameObject& arm = scene->CreateObject("fighter");
    GameObject& body = scene->CreateObject("hand");
    body.SetParent(&arm);
    body.SetPosition({c.at, 0.0f});
    auto& rb = body.AddComponent<Rigidbody2D>();
    // Without gravity the body stays where the row puts it during the two frames.
    rb.gravityScale = 0.0f;
    body.AddComponent<CircleCollider2D>().radius = 0.1f;
    scene->Frame(kFrame);
    scene->Frame(kFrame);
    // Set after the last frame, so the physics never steps with a NaN or infinite velocity.
    rb.SetVelocity(c.velocity);

    const auto found = FindRunawayBody(*scene);
    if (!c.problem) {
        EXPECT_FALSE(found) << *found;
        return;
    }
    // Stops here when nothing was found, before the empty optional is dereferenced.
    ASSERT_TRUE(found);
    EXPECT_THAT(*found, HasSubstr("fighter/hand"));
    EXPECT_THAT(*found, HasSubstr(c.problem));
}

// Reach is longer downwards: 20000 below is still sound, while 1500 up or sideways is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyCheck,
    ::testing::Values(BodyCase{"standing", {0, 5}, {1, 0}, nullptr},
                      BodyCase{"falling through a gap", {30, -20000}, {0, -200}, nullptr},
                      BodyCase{"flung sideways", {-1500, 2}, {0, 0}, "ran away"},
                      BodyCase{"flung up", {0, 1500}, {0, 0}, "ran away"},
                      BodyCase{"fallen past any reach", {0, -40000}, {0, 0}, "ran away"},
                      BodyCase{"velocity not a number", {0, 1}, {kNaN, 0}, "is not a number"},
                      BodyCase{"velocity infinite", {0, 1}, {0, kInf}, "is not a number"}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores here, so "flung up" becomes
        // "flung_up".
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

}  // namespace
}  // namespace ink::test
