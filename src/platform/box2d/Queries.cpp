// What the game may ask of the world: overlaps, rays, welded bodies and
// counts. Every query first catches up with what code did since the last one.
#include <box2d/box2d.h>

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/box2d/Box2DShared.h"
#include "platform/box2d/Box2DWorld.h"

namespace ink {

namespace {

/// The layers of sides A and B of a contact between two solid colliders
/// that touch as of the last step; nothing for a sensor, a contact that does
/// not touch or is turned off, or one whose collider is gone.
std::optional<std::pair<int, int>> TouchingLayers(const Box2DWorld& world, b2Contact& c) {
    if (!c.IsTouching() || !c.IsEnabled() || c.GetFixtureA()->IsSensor() ||
        c.GetFixtureB()->IsSensor())
        return std::nullopt;
    const Collider2D* a = world.ColliderOf(c.GetFixtureA());
    const Collider2D* b = world.ColliderOf(c.GetFixtureB());
    if (!a || !b)
        return std::nullopt;
    return std::pair(a->gameObject().layer(), b->gameObject().layer());
}

/// Collects each collider on a layer of the mask whose shape overlaps the circle, once.
class CircleOverlap final : public b2QueryCallback {
public:
    CircleOverlap(const Box2DWorld& world, glm::vec2 center, float radius, LayerMask mask)
        : world_(world), mask_(mask) {
        circle_.m_radius = radius;
        // The circle shape keeps its own centre at the origin, so this transform alone places it
        // in the world.
        at_.Set(ToB2(center), 0.0f);
    }
    bool ReportFixture(b2Fixture* f) override {
        Collider2D* c = world_.ColliderOf(f);
        if (!c || !mask_.Contains(c->gameObject().layer()))
            return true;
        // Box2D calls this for each child whose box overlaps, such as each edge of a chain, so the
        // same collider can come up again.
        if (std::find(found.begin(), found.end(), c) != found.end())
            return true;
        // The broad phase compares only boxes, so the real shapes are tested here, stopping at the
        // first child that touches.
        for (int child = 0; child < f->GetShape()->GetChildCount(); ++child)
            if (b2TestOverlap(&circle_, 0, f->GetShape(), child, at_,
                              f->GetBody()->GetTransform())) {
                found.push_back(c);
                break;
            }
        return true;
    }
    std::vector<Collider2D*> found;

private:
    const Box2DWorld& world_;
    LayerMask mask_;
    b2CircleShape circle_;
    b2Transform at_;
};

/// Keeps the nearest fixture on a layer of the mask that the ray meets.
class NearestHit final : public b2RayCastCallback {
public:
    NearestHit(const Box2DWorld& world, LayerMask mask) : world_(world), mask_(mask) {}
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                        float fraction) override {
        Collider2D* c = world_.ColliderOf(f);
        // Returning -1 makes Box2D ignore this fixture and carry the ray on through it at its
        // present length.
        if (!c || !mask_.Contains(c->gameObject().layer()))
            return -1.0f;
        if (fraction < best) {
            best = fraction;
            // The distance stays 0 here because only Raycast knows the ray's length.
            hit = RaycastHit2D{c, ToGlm(point), ToGlm(normal), 0.0f};
        }
        // Cuts the ray short at this hit, so farther fixtures drop out of the search.
        return fraction;
    }
    std::optional<RaycastHit2D> hit;
    // Above the 0 to 1 range of fractions, so the first hit is always taken.
    float best = 2.0f;

private:
    const Box2DWorld& world_;
    LayerMask mask_;
};

}  // namespace

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(glm::vec2 center, float radius,
                                                        LayerMask mask) const {
    box2d_->Sync();
    CircleOverlap query(*box2d_, center, radius, mask);
    // The square around the circle: centre (3, 1) and radius 2 give (1, -1) to (5, 3).
    b2AABB box;
    box.lowerBound = ToB2(center - glm::vec2(radius));
    box.upperBound = ToB2(center + glm::vec2(radius));
    box2d_->world.QueryAABB(&query, box);
    // A member of a local is not moved implicitly, so without the move the vector would be copied.
    return std::move(query.found);
}

std::optional<RaycastHit2D> PhysicsWorld::Raycast(glm::vec2 origin, glm::vec2 direction,
                                                  float distance, LayerMask mask) const {
    // A zero direction cannot be normalised.
    if (glm::length(direction) <= 0.0f || distance <= 0.0f)
        return std::nullopt;
    box2d_->Sync();
    direction = glm::normalize(direction);
    NearestHit ray(*box2d_, mask);
    const glm::vec2 end = origin + direction * distance;
    box2d_->world.RayCast(&ray, ToB2(origin), ToB2(end));
    // With a unit direction the fraction scales straight to length: 0.25 of a ray of 8 is 2.
    if (ray.hit)
        ray.hit->distance = ray.best * distance;
    return ray.hit;
}

bool PhysicsWorld::LayersTouch(LayerMask a, LayerMask b) const {
    return box2d_->LayersTouch(a, b);
}

bool Box2DWorld::LayersTouch(LayerMask a, LayerMask b) {
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        const auto layers = TouchingLayers(*this, *c);
        if (layers && ((a.Contains(layers->first) && b.Contains(layers->second)) ||
                       (a.Contains(layers->second) && b.Contains(layers->first))))
            return true;
    }
    return false;
}

glm::vec2 PhysicsWorld::ContactForce(LayerMask on, LayerMask from) const {
    return box2d_->ContactForce(on, from);
}

glm::vec2 Box2DWorld::ContactForce(LayerMask on, LayerMask from) {
    if (!(lastSubStep > 0.0f))
        return glm::vec2(0.0f);
    b2Vec2 total(0.0f, 0.0f);
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        const auto layers = TouchingLayers(*this, *c);
        if (!layers)
            continue;
        const auto [la, lb] = *layers;
        // The solver gives B the impulse along the normal (A to B) and A its opposite.
        float side = 0.0f;
        if (on.Contains(lb) && from.Contains(la))
            side = 1.0f;
        else if (on.Contains(la) && from.Contains(lb))
            side = -1.0f;
        else
            continue;
        b2WorldManifold frame;
        c->GetWorldManifold(&frame);
        const b2Vec2 tangent = b2Cross(frame.normal, 1.0f);
        const b2Manifold& m = *c->GetManifold();
        for (int i = 0; i < m.pointCount; ++i)
            total += side * (m.points[i].normalImpulse * frame.normal +
                             m.points[i].tangentImpulse * tangent);
    }
    return ToGlm(total) / lastSubStep;
}

std::vector<Rigidbody2D*> PhysicsWorld::WeldedTo(Rigidbody2D& body) const {
    return box2d_->WeldedTo(body);
}

// Walks the welds breadth first and lists the body itself first; a body that is not simulating
// gives an empty list.
std::vector<Rigidbody2D*> Box2DWorld::WeldedTo(Rigidbody2D& body) {
    Sync();
    std::vector<Rigidbody2D*> found;
    if (!Simulating(body))
        return found;
    std::unordered_set<const Rigidbody2D*> seen{&body};
    found.push_back(&body);
    // The list doubles as the queue. It grows inside the loop, so it is walked by index: push_back
    // may invalidate iterators.
    for (std::size_t i = 0; i < found.size(); ++i) {
        Rigidbody2D* at = found[i];
        for (b2JointEdge* e = at->body_->GetJointList(); e; e = e->next) {
            const Joint2D* j = joints.Get(e->joint->GetUserData().pointer);
            if (!j || e->joint->GetType() != e_weldJoint || !Simulating(e->other))
                continue;
            Rigidbody2D* own = j->attachedRigidbody();
            // The current body may be either end of the weld, so the opposite one is taken; `seen`
            // ends the walk on closed loops.
            Rigidbody2D* other = own == at ? j->connectedBody.get() : own;
            if (other && seen.insert(other).second)
                found.push_back(other);
        }
    }
    return found;
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(box2d_->bodies.size());
}

int PhysicsWorld::jointCount() const {
    // The compounds' stand-ins for welds are not the game's joints.
    return box2d_->world.GetJointCount() - static_cast<int>(box2d_->substitutes.size());
}

const std::vector<Rigidbody2D*>& PhysicsWorld::bodies() const {
    return box2d_->bodies;
}

}  // namespace ink
