/*
 * Fills a type registry with the engine's own components, under the names by which they are looked
 * up. Each Add runs the type's DescribeFields at once, so the field tables are complete when this
 * returns.
 */
#include "platform/EngineTypes.h"

#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Fields.h"
#include "platform/ParticleSystem.h"
#include "platform/Physics2D.h"
#include "platform/Ragdoll.h"
#include "platform/Renderer.h"
#include "platform/Ui.h"

namespace ink {

void RegisterEngineTypes(TypeRegistry& types) {
    // Look-up by object goes by exact type, so a derived component needs its own entry even when
    // its base is listed. Look-up by name returns the first match, so a repeated name would hide
    // the later type.
    types.Add<Rigidbody2D>("Rigidbody2D")
        .Add<CircleCollider2D>("CircleCollider2D")
        .Add<BoxCollider2D>("BoxCollider2D")
        .Add<CapsuleCollider2D>("CapsuleCollider2D")
        .Add<PolygonCollider2D>("PolygonCollider2D")
        .Add<FixedJoint2D>("FixedJoint2D")
        .Add<HingeJoint2D>("HingeJoint2D")
        .Add<Camera>("Camera")
        .Add<MeshRenderer>("MeshRenderer")
        .Add<AudioSource>("AudioSource")
        .Add<UiPanel>("UiPanel")
        .Add<UiText>("UiText")
        .Add<UiFillImage>("UiFillImage")
        .Add<UiButton>("UiButton")
        .Add<UiTextField>("UiTextField")
        .Add<UiAnchor>("UiAnchor")
        .Add<Rigidbody3D>("Rigidbody3D")
        .Add<Muscle>("Muscle")
        .Add<Puppet>("Puppet")
        .Add<Animator>("Animator")
        .Add<ParticleSystem>("ParticleSystem");
}

}  // namespace ink
