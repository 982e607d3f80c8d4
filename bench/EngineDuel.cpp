/*
 * Builds the duel from the shared layout as engine scene objects and drives it through component
 * callbacks. The constructor loads a scene, confirms its physics settings, then adds the ground,
 * both fighters and the chain. A pusher on each fighter's root and on the first chain circle
 * applies its force in every physics step, and the left fighter's pusher supplies the step count
 * that the benchmark checks.
 */
#include "EngineDuel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DuelLayout.h"
#include "platform/EngineTypes.h"

namespace ink::bench {

void StepPusher::OnStart() {
    body_ = gameObject().GetComponent<Rigidbody2D>();
}

void StepPusher::OnPhysicsStep() {
    // Counted before the body lookup, so the total is of callbacks received, not of forces
    // applied.
    ++steps;
    if (Rigidbody2D* rb = body_.get())
        rb->AddForce(force);
}

const TypeRegistry& DuelTypes() {
    // Built once and kept for the whole run, because each scene is handed its address.
    static const TypeRegistry types = [] {
        TypeRegistry t;
        RegisterEngineTypes(t);
        t.Add<StepPusher>("StepPusher");
        return t;
    }();
    return types;
}

std::filesystem::path DuelAssets(bool continuous) {
    // Starts from this source file's path as compiled in, so the assets are read from the source
    // tree.
    return std::filesystem::path(__FILE__).parent_path() / "assets" /
           (continuous ? "continuous" : "discrete");
}

Rigidbody2D& EngineDuel::AddBody(GameObject& object) {
    auto& rb = object.AddComponent<Rigidbody2D>();
    rb.mass = 0.0f;  // from the colliders' densities, as the raw world has it
    rb.linearDamping = 0.0f;
    rb.angularDamping = kAngularDamping;
    // Order matters: the agreement check compares these with the raw world's bodies index by
    // index. The ground never gets here, as it has no Rigidbody2D.
    bodies_.push_back(&rb);
    return rb;
}

EngineDuel::EngineDuel(int chainLength, bool continuous)
    : scene_(std::make_unique<Scene>(SceneSetup{DuelAssets(continuous), &DuelTypes(), 1})) {
    std::string error;
    if (!scene_->LoadInitial(&error)) {
        std::fprintf(stderr, "benchmark scene: %s\n", error.c_str());
        std::exit(1);
    }
    // The step length must equal kStep exactly, since even a tiny difference would make the two
    // worlds drift apart.
    if (scene_->physics().settings().continuous != continuous ||
        scene_->clock().fixedDeltaTime() != kStep) {
        std::fprintf(stderr, "benchmark assets in %s do not say what the benchmark needs\n",
                     DuelAssets(continuous).c_str());
        std::exit(1);
    }

    const Ground ground = GroundFor(chainLength);
    GameObject& groundObject = scene_->CreateObject("Ground");
    groundObject.SetPosition({ground.centre, 0.0f});
    auto& groundBox = groundObject.AddComponent<BoxCollider2D>();
    groundBox.size = ground.size;
    groundBox.friction = kFriction;

    for (int fighter = 0; fighter < 2; ++fighter) {
        // Bones hang below their parent bones, as in the game's ragdoll rig.
        std::vector<GameObject*> bones;
        std::vector<Rigidbody2D*> bodies;
        for (const Bone& bone : kBones) {
            GameObject& o = scene_->CreateObject(bone.name);
            o.SetPosition({kFighterX[fighter] + bone.centre.x, bone.centre.y, 0.0f});
            // Indexing works because kBones lists every parent before its children.
            if (bone.parent >= 0)
                o.SetParent(bones[bone.parent]);
            bones.push_back(&o);
            bodies.push_back(&AddBody(o));
            if (bone.shape == BoneShape::Box) {
                auto& box = o.AddComponent<BoxCollider2D>();
                box.size = bone.size;
                box.density = kDensity;
                box.friction = kFriction;
            } else {
                auto& capsule = o.AddComponent<CapsuleCollider2D>();
                capsule.size = bone.size;
                capsule.density = kDensity;
                capsule.friction = kFriction;
            }
            if (bone.parent >= 0) {
                auto& hinge = o.AddComponent<HingeJoint2D>();
                hinge.connectedBody = bodies[bone.parent];
                // Relative to the bone's own centre: the abdomen's hinge is at 1.09375 - 1.25 =
                // -0.15625, just below its middle.
                hinge.anchor = bone.joint - bone.centre;
            }
        }
        pushers_[fighter] = &bones[0]->AddComponent<StepPusher>();
        pushers_[fighter]->force = {kPush * kPushDirection[fighter], 0.0f};
    }

    Rigidbody2D* previous = nullptr;
    for (int i = 0; i < chainLength; ++i) {
        GameObject& o = scene_->CreateObject("Ink" + std::to_string(i));
        o.SetPosition({ChainPosition(i), 0.0f});
        Rigidbody2D& rb = AddBody(o);
        auto& circle = o.AddComponent<CircleCollider2D>();
        circle.radius = kChainRadius;
        circle.density = kDensity;
        circle.friction = kFriction;
        // Each circle is welded to the one before it, so N circles get N - 1 welds.
        if (previous)
            o.AddComponent<FixedJoint2D>().connectedBody = previous;
        if (i == 0)
            o.AddComponent<StepPusher>();  // the grip: no force, but awake
        previous = &rb;
    }
}

}  // namespace ink::bench
