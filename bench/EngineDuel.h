// The duel world as the game makes it: scene objects with body, collider and
// joint components, stepped through the engine's frame loop.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Fields.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"

namespace ink::bench {

/// Pushes its object's body sideways in every physics step, so that the
/// engine's physics-step callbacks are part of what is measured.
class StepPusher : public Component {
public:
    glm::vec2 force{0.0f};
    /// Physics steps this component has seen.
    long steps = 0;

    static void DescribeFields(FieldTable<Component>& t) { t.Add("force", &StepPusher::force); }

protected:
    void OnStart() override;
    void OnPhysicsStep() override;

private:
    Ref<Rigidbody2D> body_;
};

/// The engine's component types plus the pusher.
const TypeRegistry& DuelTypes();

/// The assets folder of one physics setting (physics.json and an empty scene).
std::filesystem::path DuelAssets(bool continuous);

/// Two fighters, the ground and a welded chain of `chainLength` circles, in a
/// scene of their own.
class EngineDuel {
public:
    EngineDuel(int chainLength, bool continuous);

    /// One frame of exactly one physics step.
    void Step() { scene_->Frame(scene_->clock().fixedDeltaTime()); }

    Scene& scene() { return *scene_; }
    /// Physics steps run so far, as the fighters' callbacks counted them.
    long steps() const { return pushers_[0]->steps; }
    /// Bodies in the order they were added: fighter bones, then the chain.
    const std::vector<Rigidbody2D*>& bodies() const { return bodies_; }

private:
    Rigidbody2D& AddBody(GameObject& object);

    std::unique_ptr<Scene> scene_;
    std::vector<Rigidbody2D*> bodies_;
    StepPusher* pushers_[2] = {};  // on the fighters' roots
};

}  // namespace ink::bench
