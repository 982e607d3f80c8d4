/*
 * Passes a component's scene lookup, active test and routine calls on to its object and that
 * object's scene, whose scheduler tracks routines by owning component; so all of it needs an
 * attached object, and routines need a scene.
 */
#include "platform/Component.h"

#include <cassert>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/engine/RoutineScheduler.h"

namespace ink {

Scene& Component::scene() const {
    assert(object_->scene() && "Component::scene: a template object belongs to no scene");
    return *object_->scene();
}

bool Component::isActiveAndEnabled() const {
    return object_->activeInHierarchy();
}

void Component::StartRoutine(Routine routine) {
    assert(object_->activeInHierarchy() &&
           "StartRoutine: the owner's object is inactive; activate it first");
    scene().routines_->Start(routine.Release(), *this);
}

void Component::StopAllRoutines() {
    scene().routines_->Stop(*this);
}

}  // namespace ink
