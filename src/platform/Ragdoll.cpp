#include "platform/Ragdoll.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"

namespace ink {

namespace {

/// The turn about z, in degrees, of an object in the x-y plane.
float AngleDegrees(const GameObject& o) {
    const glm::vec3 x = o.rotation() * glm::vec3(1, 0, 0);
    return glm::degrees(std::atan2(x.y, x.x));
}

// Brings an angle into [-180, 180), so differences take the short way round: 270 gives fmod(450,
// 360) = 90, then -90.
float WrapDegrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    // fmod keeps the sign of its input, so angles below -180 come out negative here: -190 gives
    // -10, then 350, then 170.
    if (a < 0)
        a += 360.0f;
    return a - 180.0f;
}

glm::vec2 Rotate(glm::vec2 v, float degrees) {
    const float r = glm::radians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

}  // namespace

// --- Rigidbody3D -------------------------------------------------------------

void Rigidbody3D::DescribeFields(FieldTable<Component>&) {}

float Rigidbody3D::mass() const {
    const auto* rb = gameObject().GetComponent<Rigidbody2D>();
    return rb ? rb->GetMass() : 0.0f;
}

// Without a Rigidbody2D on the object the force is dropped silently, just as mass() then reads 0.
void Rigidbody3D::AddForce(glm::vec3 force) {
    if (auto* rb = gameObject().GetComponent<Rigidbody2D>())
        rb->AddForce(glm::vec2(force));
}

// --- Muscle ------------------------------------------------------------------

void Muscle::DescribeFields(FieldTable<Component>& t) {
    t.Add("pinWeight", &Muscle::pinWeight)
        .Add("swing", &Muscle::swing)
        .Add("phase", &Muscle::phase)
        .Add("bendOnly", &Muscle::bendOnly)
        .Add("winAngle", &Muscle::winAngle);
}

// --- Puppet ------------------------------------------------------------------

void Puppet::DescribeFields(FieldTable<Component>& t) {
    t.Add("muscles", &Puppet::muscles)
        .Add("state", &Puppet::state)
        .Add("animator", &Puppet::animator)
        .Add("positionSpring", &Puppet::positionSpring)
        .Add("positionDamper", &Puppet::positionDamper)
        .Add("rotationSpring", &Puppet::rotationSpring)
        .Add("rotationDamper", &Puppet::rotationDamper)
        .Add("ground", &Puppet::ground)
        .Add("deadGrip", &Puppet::deadGrip);
    t.Check<Puppet>([](const Puppet& p, LoadContext& ctx) {
        CheckRange(ctx, "deadGrip", p.deadGrip, 0.0f, 1000.0f);
        if (!p.animator)
            ctx.Fail("field \"animator\": a puppet needs the animator its pose comes from");
        for (const auto& m : p.muscles)
            if (!m || !m->gameObject().GetComponent<Rigidbody2D>())
                ctx.Fail("field \"muscles\": every muscle needs a bone with a Rigidbody2D");
    });
}

void Puppet::OnCreate() {
    Capture();
}

void Puppet::Capture() {
    if (!animator)
        return;
    facing_ = animator->facing();
    const glm::vec3 rig = animator->gameObject().position();
    // Poses are kept facing +x; a rig facing -x mirrors them.
    auto canonical = [&](const GameObject& o) {
        // Mirroring flips x and the sense of turning but not y: facing -1, with the rig at x 5 and
        // a bone at 3, the bone lies 2 ahead.
        const glm::vec3 p = o.position();
        return glm::vec3(facing_ * (p.x - rig.x), p.y - rig.y, facing_ * AngleDegrees(o));
    };
    for (const Ref<Muscle>& ref : muscles) {
        Muscle* m = ref.get();
        if (!m)
            continue;
        // Cleared first because the climb below stops as soon as a parent is set. Ancestors
        // without a muscle, or with one not in this puppet's list, are passed over.
        m->parent_ = nullptr;
        for (GameObject* up = m->gameObject().parent(); up && !m->parent_; up = up->parent())
            if (Muscle* pm = up->GetComponent<Muscle>();
                pm && std::any_of(muscles.begin(), muscles.end(),
                                  [&](const Ref<Muscle>& r) { return r.get() == pm; }))
                m->parent_ = pm;
        const glm::vec3 self = canonical(m->gameObject());
        if (Muscle* pm = m->parent_.get()) {
            const glm::vec3 parent = canonical(pm->gameObject());
            // Turning back by the parent's angle puts the offset in the parent's own frame: parent
            // (0, 1) at 90 degrees and child (0, 2) give (1, 0).
            m->restOffset_ = Rotate(glm::vec2(self) - glm::vec2(parent), -parent.z);
            m->restAngle_ = WrapDegrees(self.z - parent.z);
        } else {
            m->restOffset_ = glm::vec2(self);
            m->restAngle_ = self.z;
        }
        m->captured_ = true;
    }
}

// The caller must have checked `animator`. The muscle list may be in any order: each pass places
// the muscles whose parent is already placed, so at most one pass per muscle is needed.
void Puppet::BuildTargets() {
    facing_ = animator->facing();
    const glm::vec2 rig = glm::vec2(animator->gameObject().position());
    // Canonical targets, parents first: a muscle is done once its parent is.
    std::vector<Muscle*> done;
    std::vector<glm::vec3> canon(muscles.size());
    std::vector<bool> ready(muscles.size(), false);
    auto indexOf = [&](const Muscle* m) {
        for (std::size_t i = 0; i < muscles.size(); ++i)
            if (muscles[i].get() == m)
                return static_cast<int>(i);
        return -1;
    };
    for (std::size_t pass = 0; pass < muscles.size(); ++pass) {
        bool progressed = false;
        for (std::size_t i = 0; i < muscles.size(); ++i) {
            Muscle* m = muscles[i].get();
            if (ready[i] || !m || !m->captured_)
                continue;
            const float pose = animator->PoseAngle(*m);
            if (Muscle* pm = m->parent_.get()) {
                const int pi = indexOf(pm);
                // The parent may come later in the list, so the child waits for another pass. If
                // the parent is never placed, the child's target stays as it was.
                if (pi < 0 || !ready[pi])
                    continue;
                const glm::vec3 parent = canon[pi];
                // Angles add up down the chain, so a swinging thigh carries the shin along. This
                // undoes the capture: parent (0, 1) at 90 degrees and offset (1, 0) give (0, 2).
                canon[i] = glm::vec3(glm::vec2(parent) + Rotate(m->restOffset_, parent.z),
                                     parent.z + m->restAngle_ + pose);
            } else {
                canon[i] = glm::vec3(m->restOffset_, m->restAngle_ + pose);
            }
            ready[i] = progressed = true;
            m->target_ = rig + glm::vec2(facing_ * canon[i].x, canon[i].y);
            m->targetAngle_ = facing_ * canon[i].z;
        }
        if (!progressed)
            break;
    }
}

Rigidbody2D* Muscle::Bone() {
    if (Rigidbody2D* b = bone_.get())
        return b;
    bone_ = Ref<Rigidbody2D>(gameObject().GetComponent<Rigidbody2D>());
    return bone_.get();
}

std::vector<Rigidbody2D*> Puppet::Bones() const {
    std::vector<Rigidbody2D*> bones;
    bones.reserve(muscles.size());
    for (const Ref<Muscle>& ref : muscles)
        if (Muscle* m = ref.get())
            if (Rigidbody2D* bone = m->Bone())
                bones.push_back(bone);
    return bones;
}

glm::vec3 Puppet::TargetOf(const Muscle& m) const {
    return {m.target_, m.targetAngle_};
}

// Box2D's limbs are rigid and round: a limp body rocks and rolls on where a
// real one would slump, and a standing one topples over its feet like a
// post, its centre carried a body's height along. The ground's grip takes the
// drift of the body as a whole away, so the legs give way under it and it
// falls where it stood; the limbs still fold and fall against one another.
void Puppet::GripGround() {
    if (!(deadGrip > 0.0f))
        return;
    std::vector<Rigidbody2D*> bones = Bones();
    // Bodies out of the simulation must count neither as touching the ground nor towards the mass
    // and momentum below.
    std::erase_if(bones, [](const Rigidbody2D* b) { return !b->simulated(); });
    if (std::none_of(bones.begin(), bones.end(),
                     [&](const Rigidbody2D* b) { return b->IsTouchingLayers(ground); }))
        return;
    float mass = 0.0f, momentum = 0.0f;
    for (const Rigidbody2D* b : bones) {
        mass += b->GetMass();
        momentum += b->GetMass() * b->velocity().x;
    }
    if (!(mass > 0.0f))
        return;
    // The share of the drift this step takes away, exact for any grip, so a
    // strong one stops the drift rather than turning it round.
    const float dt = scene().clock().fixedDeltaTime();
    // Mass-weighted mean speed times the share lost this step: a grip of 5 over 0.02 s takes 1 -
    // exp(-0.1), about 9.5 percent.
    const float drift = momentum / mass * (1.0f - std::exp(-deadGrip * dt));
    // Force in proportion to mass changes every bone's speed equally, so the bones' motion
    // relative to each other is kept. Vertical motion gets no force.
    for (Rigidbody2D* b : bones)
        b->AddForce({-b->GetMass() * drift / dt, 0.0f});
}

void Puppet::OnPhysicsStep() {
    if (state == PuppetState::Dead) {
        GripGround();
        return;
    }
    if (!animator)
        return;
    BuildTargets();
    const float dt = scene().clock().fixedDeltaTime();
    glm::vec2 pulled(0.0f);
    for (const Ref<Muscle>& ref : muscles) {
        Muscle* m = ref.get();
        if (!m || !m->captured_)
            continue;
        Rigidbody2D* rb = m->Bone();
        if (!rb || !rb->simulated())
            continue;
        const bool first = !m->hasLastTarget_;
        m->hasLastTarget_ = true;
        const glm::vec2 targetVelocity =
            first ? glm::vec2(0.0f) : (m->target_ - m->lastTarget_) / dt;
        const float targetSpin =
            first ? 0.0f : WrapDegrees(m->targetAngle_ - m->lastTargetAngle_) / dt;
        m->lastTarget_ = m->target_;
        m->lastTargetAngle_ = m->targetAngle_;

        const float w = std::clamp(m->pinWeight, 0.0f, 1.0f);
        const glm::vec2 error = m->target_ - rb->position();
        const glm::vec2 pull =
            w * rb->GetMass() *
            (positionSpring * error + positionDamper * (targetVelocity - rb->velocity()));
        rb->AddForce(pull);
        pulled += pull;
        const float angleError =
            glm::radians(WrapDegrees(m->targetAngle_ - AngleDegrees(m->gameObject())));
        const float spinError = glm::radians(targetSpin - rb->angularVelocity());
        rb->AddTorque(w * rb->inertia() *
                      (rotationSpring * angleError + rotationDamper * spinError));
    }
    // What holds the bones up pushes the body the pose hangs from down. Held
    // up from nowhere, a limb resting on the other fighter's blade lifted
    // that blade, the blade its fighter, and two fighters in a clinch raised
    // each other off the ground. The other way round it never lifts the body:
    // a foot that steps on a blade folds over it, and the fighter is not
    // carried up on a blade pushed under its legs. Along the ground the pose
    // stays held to the world, as the fighters' drive is: a blade against a
    // limb meets the whole fighter, not a limb that gives way to it.
    if (auto* body = animator->gameObject().GetComponentInParent<Rigidbody2D>())
        body->AddForce({0.0f, std::min(0.0f, -pulled.y)});
}

// --- Animator ------------------------------------------------------------------

void Animator::DescribeFields(FieldTable<Component>& t) {
    t.Add("stepsPerSecond", &Animator::stepsPerSecond).Add("winBlendTime", &Animator::winBlendTime);
}

void Animator::SetFloat(std::string_view name, float value) {
    auto it = floats_.find(name);
    if (it == floats_.end())
        floats_.emplace(std::string(name), value);
    else
        it->second = value;
}

float Animator::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

// A fired trigger stays set, and OnPhysicsStep relies on that to keep raising the victory blend
// step after step.
void Animator::SetTrigger(std::string_view name) {
    triggers_.emplace(name);
}

bool Animator::triggered(std::string_view name) const {
    return triggers_.find(name) != triggers_.end();
}

// Local +z is forward. It must lie within 60 degrees of the x axis to count, so a figure halfway
// through a turn does not flicker between sides.
float Animator::facing() const {
    const glm::vec3 forward = gameObject().rotation() * glm::vec3(0, 0, 1);
    if (std::abs(forward.x) > 0.5f)
        facing_ = forward.x > 0 ? 1.0f : -1.0f;
    return facing_;
}

void Animator::OnPhysicsStep() {
    const float dt = scene().clock().fixedDeltaTime();
    const float speed = GetFloat("Speed");
    cycle_ += speed * stepsPerSecond * dt;
    // Keeps the phase in [0, 1) for backward walking too: -0.25 becomes 0.75.
    cycle_ -= std::floor(cycle_);
    // The stride grows with the pace and settles back when standing.
    const float want = std::min(1.0f, std::abs(speed) * 1.5f);
    // Closes 16 percent of the gap per 0.02 s step; the cap at 1 prevents overshoot on long steps.
    walk_ += (want - walk_) * std::min(1.0f, dt * 8.0f);
    // With a blend time of 0.4 s, each 0.02 s step adds 0.05, so the pose is full after 20 steps.
    // The floor avoids dividing by zero.
    if (triggered("Win"))
        win_ = std::min(1.0f, win_ + dt / std::max(winBlendTime, 1e-3f));
}

float Animator::PoseAngle(const Muscle& m) const {
    float s = std::sin(glm::two_pi<float>() * (cycle_ + m.phase));
    if (m.bendOnly)
        s = std::max(0.0f, s);
    // The walk fades out as the victory pose fades in: swing 30 at its peak, full walk, winAngle
    // 90 and a half blend give 15 + 45 = 60 degrees.
    return m.swing * s * walk_ * (1.0f - win_) + m.winAngle * win_;
}

}  // namespace ink
