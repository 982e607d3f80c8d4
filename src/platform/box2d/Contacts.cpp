// Contacts: the layer filter, the contacts Box2D reports during a step
// (buffered, since the world is locked while it steps), and their dispatch to
// the components after it.
#include <box2d/box2d.h>

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/box2d/Box2DShared.h"
#include "platform/box2d/Box2DWorld.h"
#include "platform/engine/PhysicsEngine.h"

namespace ink {

namespace {

using ContactEvent = Box2DWorld::ContactEvent;

bool Alive(const Collider2D* c) {
    return c && c->gameObject().activeInHierarchy();
}

/// Calls `call` on the components of the collider's object and, when the
/// body sits elsewhere, of the body's object, until either goes inactive.
template <class Call>
void Notify(Collider2D& self, Call&& call) {
    GameObject* objects[2] = {&self.gameObject(), self.bodyObject()};
    if (objects[1] == objects[0])
        objects[1] = nullptr;
    for (GameObject* o : objects) {
        if (!o)
            continue;
        const auto& comps = o->components();
        for (std::size_t i = 0; i < comps.size(); ++i) {
            if (!o->activeInHierarchy() || !self.gameObject().activeInHierarchy())
                return;
            call(*comps[i]);
        }
    }
}

/// Each trigger side is told of the other; an end is told even when the other
/// has gone inactive, so that what entered always leaves.
void DispatchTrigger(const ContactEvent& e, Collider2D& a, Collider2D& b) {
    Collider2D* sides[2][2] = {{&a, &b}, {&b, &a}};
    for (auto& side : sides) {
        Collider2D* self = side[0];
        Collider2D* other = side[1];
        if (!self->isTrigger || !Alive(self))
            continue;
        if (e.begin && !Alive(other))
            continue;
        Notify(*self, [&](Component& c) {
            if (e.begin)
                ComponentCalls::TriggerEnter(c, *other);
            else
                ComponentCalls::TriggerExit(c, *other);
        });
    }
}

/// Both sides are told of a collision's begin, each while both are active.
void DispatchCollision(const ContactEvent& e, Collider2D& a, Collider2D& b) {
    Collider2D* sides[2][2] = {{&a, &b}, {&b, &a}};
    for (auto& side : sides) {
        Collider2D* self = side[0];
        Collider2D* other = side[1];
        if (!Alive(self) || !Alive(other))
            continue;
        const glm::vec2 approach = self == &a ? e.approach : -e.approach;
        const Collision2D collision{self, other, other->bodyObject(), e.point, approach};
        Notify(*self, [&](Component& c) { ComponentCalls::CollisionBegin(c, collision); });
    }
}

}  // namespace

void PhysicsEngine::DispatchContacts() {
    box2d_->DispatchContacts();
}

bool Box2DWorld::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const Collider2D* ca = ColliderOf(a);
    const Collider2D* cb = ColliderOf(b);
    if (!ca || !cb)
        return false;
    return settings.Collide(ca->gameObject().layer(), cb->gameObject().layer());
}

void Box2DWorld::Record(b2Contact* contact, bool begin) {
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (!a || !b || a == b)
        return;
    // One begin and one end per pair of colliders, however many fixtures touch.
    const auto [first, second] = std::minmax(a, b);
    const std::pair<Collider2D*, Collider2D*> key{first, second};
    int& touching = pairs[key];
    touching += begin ? 1 : -1;
    if (begin ? touching != 1 : touching != 0)
        return;
    // A pair parted by a regrouping and touching again through the new
    // bodies never stopped touching as far as the game can tell.
    if (begin && suspended.erase(key))
        return;
    const bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    if (!begin) {
        if (regrouping) {
            suspended.insert_or_assign(
                key, ContactEvent{Ref<Collider2D>(a), Ref<Collider2D>(b), false, trigger, {}, {}});
            return;
        }
        pairs.erase(key);
    }
    glm::vec2 point{0.0f}, approach{0.0f};
    if (begin) {
        b2WorldManifold m;
        contact->GetWorldManifold(&m);
        if (contact->GetManifold()->pointCount > 0)
            point = ToGlm(m.points[0]);
        // Box2D has not solved this contact yet: the velocities are those the
        // two bodies met with.
        const b2Vec2 at(point.x, point.y);
        approach = ToGlm(contact->GetFixtureB()->GetBody()->GetLinearVelocityFromWorldPoint(at) -
                         contact->GetFixtureA()->GetBody()->GetLinearVelocityFromWorldPoint(at));
    }
    events.push_back({Ref<Collider2D>(a), Ref<Collider2D>(b), begin, trigger, point, approach});
}

void Box2DWorld::DispatchContacts() {
    std::vector<ContactEvent> due;
    due.swap(events);
    for (const auto& e : due) {
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        if (!a || !b)
            continue;
        if (e.begin && !(Alive(a) && Alive(b)))
            continue;
        if (e.trigger)
            DispatchTrigger(e, *a, *b);
        else if (e.begin)
            DispatchCollision(e, *a, *b);
    }
}

}  // namespace ink
