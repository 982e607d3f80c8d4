// The fighters' ragdolls: 3D body facade, muscles, the active-ragdoll puppet
// and the animator that gives it target poses.
//
// Every bone is a dynamic 2D body on the fighter's limb layer, hinged to its
// parent bone. The animator (on the "rig" object, which follows the fighter)
// turns its parameters into a pose offset per muscle; the puppet builds the
// target pose from the rest pose captured at creation, hung from the rig, and
// pulls each bone toward it with a spring-damper scaled by the muscle's pin
// weight, pushing the body the rig hangs from the other way. A dead puppet stops pulling and the
// ragdoll falls, held to where it fell by the ground's grip.
#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Types.h"

namespace ink {

class Rigidbody2D;
class Animator;

/// The fighters' 3D body: mass and continuous force. The duel is flat, so it
/// acts on the 2D body of its object and the z part is dropped.
class Rigidbody3D : public Component {
public:
    /// The mass of the object's 2D body, 0 without one.
    float mass() const;
    /// A continuous force for the next physics step.
    void AddForce(glm::vec3 force);
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);
};

/// One muscle of a puppet, on a bone: its pin weight and its share of the
/// animator's poses.
class Muscle : public Component {
public:
    /// 1 pins the bone fully to its target; lower lets physics move it more.
    float pinWeight = 1.0f;
    /// Walk cycle: swing in degrees at full speed, and where in the cycle it peaks.
    float swing = 0.0f;
    float phase = 0.0f;  ///< of the swing's peak, in cycles
    /// Knees and elbows bend one way only.
    bool bendOnly = false;
    /// Victory pose: degrees added to the rest angle.
    float winAngle = 0.0f;

    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

private:
    friend class Puppet;
    /// The bone's body, looked up once and again only while it is missing.
    Rigidbody2D* Bone();

    Ref<Rigidbody2D> bone_;
    // The rest pose relative to the parent muscle (or the rig), facing +x.
    Ref<Muscle> parent_;
    glm::vec2 restOffset_{0.0f};
    float restAngle_ = 0.0f;
    bool captured_ = false;
    // The target of the current step, in world space.
    glm::vec2 target_{0.0f};
    float targetAngle_ = 0.0f;
    glm::vec2 lastTarget_{0.0f};
    float lastTargetAngle_ = 0.0f;
    bool hasLastTarget_ = false;
};

/// Whether a puppet still pulls its bones.
enum class PuppetState { Alive, Dead };
/// PuppetState's names in the asset files.
template <>
struct EnumNames<PuppetState> {
    static constexpr std::array<std::pair<std::string_view, PuppetState>, 2> values{
        {{"Alive", PuppetState::Alive}, {"Dead", PuppetState::Dead}}};
};

/// The active ragdoll: pulls its muscles' bones toward the animated pose.
class Puppet : public Component {
public:
    /// In muscle order; indices are what the rig's pin weights address.
    std::vector<Ref<Muscle>> muscles;
    PuppetState state = PuppetState::Alive;  ///< Dead: the ragdoll falls
    /// The object the pose hangs from (the animator's); it faces +x when its
    /// forward axis points along +x, -x when along -x.
    Ref<Animator> animator;
    /// Spring and damper of the pull at pin weight 1, per unit of mass or inertia.
    /// The turn damper times the 0.02 s step stays well below 1: at 60 it
    /// reversed a fully pinned bone's spin every step, and hands and legs shook.
    float positionSpring = 900.0f;
    float positionDamper = 60.0f;   ///< of the pull toward the position
    float rotationSpring = 900.0f;  ///< of the pull toward the angle
    float rotationDamper = 20.0f;   ///< of the pull toward the angle
    /// What a dead body lies on, and how fast (per second) the ground's grip
    /// takes away the drift of the body as a whole while a bone touches it.
    /// 0 leaves a dead body to Box2D alone.
    LayerMask ground;
    float deadGrip = 0.0f;  ///< per second; see `ground`

    /// Where the pose wants a muscle's bone this step (world x, y and angle in degrees).
    glm::vec3 TargetOf(const Muscle& m) const;
    /// The bones of the muscles that are still there, in muscle order.
    std::vector<Rigidbody2D*> Bones() const;
    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    void Capture();
    void BuildTargets();
    void GripGround();
    float facing_ = 1.0f;
};

/// Pose parameters by name ("Speed" float, "Win" trigger) turned into a pose
/// offset per muscle: a walk cycle whose pace follows Speed (backwards when it
/// is negative) and, once Win has fired, a victory pose blended in.
class Animator : public Component {
public:
    /// Full step cycles per second at Speed 1.
    float stepsPerSecond = 1.6f;
    /// Seconds to blend into the victory pose.
    float winBlendTime = 0.4f;

    /// Sets the float parameter `name` (the walk reads "Speed").
    void SetFloat(std::string_view name, float value);
    /// The float parameter `name`, 0 when never set.
    float GetFloat(std::string_view name) const;
    /// Fires the trigger `name` (the victory pose follows "Win"); it stays fired.
    void SetTrigger(std::string_view name);
    /// Whether the trigger `name` has fired.
    bool triggered(std::string_view name) const;
    /// Degrees added to a muscle's rest angle now.
    float PoseAngle(const Muscle& m) const;
    /// Forward along +x (1) or -x (-1), from the object's rotation; a
    /// rotation facing neither way keeps the last.
    float facing() const;

    /// The fields a scene or template file may set, for the type registry.
    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnPhysicsStep() override;

private:
    std::map<std::string, float, std::less<>> floats_;
    std::set<std::string, std::less<>> triggers_;
    float cycle_ = 0.0f;  // walk phase, in cycles
    float walk_ = 0.0f;   // how much of the walk shows, 0 to 1
    float win_ = 0.0f;    // how much of the victory pose shows, 0 to 1
    mutable float facing_ = 1.0f;
};

}  // namespace ink
