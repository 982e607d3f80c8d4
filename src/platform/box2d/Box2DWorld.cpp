// The physics world on Box2D: creation of bodies, fixtures and joints for new
// object trees, transform sync around the step, contact buffering and
// dispatch, the layer filter, and the queries.
//
// Box2D user data holds slot numbers into this world's tables, never owning
// pointers; a slot is freed when its component goes.
#include <box2d/box2d.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/GameObject.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"
#include "platform/box2d/Box2DShared.h"
#include "platform/box2d/WeldedPieces.h"

namespace ink {

namespace {

/// A table of non-owning pointers addressed by small integers (slot + 1, so
/// that 0 means none).
template <class T>
class SlotTable {
public:
    std::uintptr_t Add(T* item) {
        if (free_.empty()) {
            items_.push_back(item);
            return items_.size();
        }
        const std::uintptr_t slot = free_.back();
        free_.pop_back();
        items_[slot - 1] = item;
        return slot;
    }
    void Remove(std::uintptr_t slot) {
        if (slot == 0)
            return;
        items_[slot - 1] = nullptr;
        free_.push_back(slot);
    }
    T* Get(std::uintptr_t slot) const { return slot ? items_[slot - 1] : nullptr; }

private:
    std::vector<T*> items_;
    std::vector<std::uintptr_t> free_;
};

int Depth(const GameObject& o) {
    int d = 0;
    for (const GameObject* p = o.parent(); p; p = p->parent())
        ++d;
    return d;
}

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter, b2DestructionListener {
    struct ContactEvent {
        Ref<Collider2D> a, b;
        bool begin;
        bool trigger;
        glm::vec2 point;
    };

    explicit Impl(PhysicsWorld& physics) : owner(physics), world(ToB2(physics.settings_.gravity)) {
        world.SetContactListener(this);
        world.SetContactFilter(this);
        world.SetDestructionListener(this);
        world.SetContinuousPhysics(owner.settings_.continuous);
        world.SetAutoClearForces(false);  // forces last the whole physics step, over sub-steps
        b2BodyDef def;
        staticBody = world.CreateBody(&def);
    }

    Collider2D* ColliderOf(b2Fixture* f) const { return colliders.Get(f->GetUserData().pointer); }

    // b2ContactFilter: layers decide.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        const Collider2D* ca = ColliderOf(a);
        const Collider2D* cb = ColliderOf(b);
        if (!ca || !cb)
            return false;
        return owner.settings_.Collide(ca->gameObject().layer(), cb->gameObject().layer());
    }

    // b2ContactListener: only recorded here; the world is locked.
    void BeginContact(b2Contact* contact) override { Record(contact, true); }
    void EndContact(b2Contact* contact) override { Record(contact, false); }

    void Record(b2Contact* contact, bool begin) {
        Collider2D* a = ColliderOf(contact->GetFixtureA());
        Collider2D* b = ColliderOf(contact->GetFixtureB());
        if (!a || !b || a == b)
            return;
        // One begin and one end per pair of colliders, however many fixtures touch.
        auto key = std::minmax(a, b);
        int& touching = pairs[{key.first, key.second}];
        touching += begin ? 1 : -1;
        if (begin ? touching != 1 : touching != 0)
            return;
        if (!begin)
            pairs.erase({key.first, key.second});
        glm::vec2 point{0.0f};
        if (begin) {
            b2WorldManifold m;
            contact->GetWorldManifold(&m);
            if (contact->GetManifold()->pointCount > 0)
                point = ToGlm(m.points[0]);
        }
        const bool trigger =
            contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
        events.push_back({Ref<Collider2D>(a), Ref<Collider2D>(b), begin, trigger, point});
    }

    // b2DestructionListener: Box2D dropped these along with a body.
    void SayGoodbye(b2Joint* joint) override {
        if (Joint2D* j = joints.Get(joint->GetUserData().pointer))
            owner.Forget(*j);
    }
    void SayGoodbye(b2Fixture* fixture) override {
        if (Collider2D* c = ColliderOf(fixture))
            std::erase(c->fixtures_, fixture);
    }

    void SortBodies() {
        if (!orderDirty)
            return;
        orderDirty = false;
        std::vector<std::pair<int, Rigidbody2D*>> keyed;
        keyed.reserve(bodies.size());
        for (Rigidbody2D* rb : bodies)
            keyed.push_back({Depth(rb->gameObject()), rb});
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i) {
            bodies[i] = keyed[i].second;
            bodies[i]->index_ = i;
        }
    }

    PhysicsWorld& owner;
    b2World world;
    b2Body* staticBody;  // joints without a connected body hold on to the world
    SlotTable<Collider2D> colliders;
    SlotTable<Joint2D> joints;
    std::vector<Rigidbody2D*> bodies;  // parents before children once sorted
    bool orderDirty = false;
    std::map<std::pair<Collider2D*, Collider2D*>, int> pairs;
    std::vector<Ref<Component>> pending;  // added at run time, not yet in Box2D
    std::vector<Ref<GameObject>> moved;
    WeldedPieces welded;  // planned at each step when welds project
    std::vector<ContactEvent> events;
};

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings, Scene& scene)
    : settings_(settings), scene_(scene), impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
    // The components outlive nothing of ours: tell them the world is gone.
    tearingDown_ = true;
}

void PhysicsWorld::BeginTeardown() {
    tearingDown_ = true;
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}
const std::vector<Rigidbody2D*>& PhysicsWorld::bodies() const {
    return impl_->bodies;
}
std::vector<Rigidbody2D*> PhysicsWorld::WeldedTo(Rigidbody2D& body) const {
    Sync();
    std::vector<Rigidbody2D*> found;
    if (!body.body_ || !body.body_->IsEnabled())
        return found;
    std::unordered_set<const Rigidbody2D*> seen{&body};
    found.push_back(&body);
    for (std::size_t i = 0; i < found.size(); ++i) {
        Rigidbody2D* at = found[i];
        for (b2JointEdge* e = at->body_->GetJointList(); e; e = e->next) {
            const Joint2D* j = impl_->joints.Get(e->joint->GetUserData().pointer);
            if (!j || e->joint->GetType() != e_weldJoint || !e->other->IsEnabled())
                continue;
            Rigidbody2D* own = j->attachedRigidbody();
            Rigidbody2D* other = own == at ? j->connectedBody.get() : own;
            if (other && seen.insert(other).second)
                found.push_back(other);
        }
    }
    return found;
}

int PhysicsWorld::jointCount() const {
    return impl_->world.GetJointCount();
}

void PhysicsWorld::AddTree(GameObject& root) {
    Sync();
    std::vector<GameObject*> order;
    auto collect = [&](auto&& self, GameObject& o) -> void {
        order.push_back(&o);
        for (GameObject* child : o.children())
            self(self, *child);
    };
    collect(collect, root);
    // Bodies, then colliders, then joints: each needs what comes before.
    for (GameObject* o : order)
        for (auto* rb : o->GetComponents<Rigidbody2D>())
            AddBody(*rb);
    for (GameObject* o : order)
        for (auto* c : o->GetComponents<Collider2D>())
            AddCollider(*c);
    for (GameObject* o : order)
        for (auto* j : o->GetComponents<Joint2D>())
            AddJoint(*j);
}

void PhysicsWorld::AddComponent(Component& c) {
    // Made on the next Sync, so that fields set right after AddComponent count.
    if (auto* rb = dynamic_cast<Rigidbody2D*>(&c))
        rb->world_ = this;
    else if (auto* col = dynamic_cast<Collider2D*>(&c))
        col->world_ = this;
    else if (auto* j = dynamic_cast<Joint2D*>(&c))
        j->world_ = this;
    else
        return;
    impl_->pending.push_back(Ref<Component>(c));
}

void PhysicsWorld::MarkMoved(GameObject& object) {
    impl_->moved.push_back(Ref<GameObject>(object));
}

void PhysicsWorld::Sync() const {
    Impl& w = *impl_;
    PhysicsWorld& self =
        const_cast<PhysicsWorld&>(*this);  // Sync only catches up with what code did
    if (!w.pending.empty()) {
        std::vector<Ref<Component>> pending;
        pending.swap(w.pending);
        for (auto& c : pending)
            if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get()); rb && !rb->body_)
                self.AddBody(*rb);
        for (auto& c : pending)
            if (auto* col = dynamic_cast<Collider2D*>(c.get()); col && col->slot_ == 0)
                self.AddCollider(*col);
        for (auto& c : pending)
            if (auto* j = dynamic_cast<Joint2D*>(c.get()); j && j->slot_ == 0)
                self.AddJoint(*j);
    }
    if (w.moved.empty())
        return;
    std::vector<Ref<GameObject>> moved;
    moved.swap(w.moved);
    for (auto& ref : moved) {
        GameObject* o = ref.get();
        if (!o)
            continue;
        o->movedQueued_ = false;
        for (auto& comp : o->components()) {
            if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()))
                self.SyncFromObject(*rb);
            if (auto* col = dynamic_cast<Collider2D*>(comp.get()); col && col->ownStaticBody_)
                col->ownStaticBody_->SetTransform(ToB2(glm::vec2(o->position())),
                                                  AngleOf(o->rotation()));
        }
    }
}

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    GameObject& o = rb.gameObject();
    b2BodyDef def;
    def.type = rb.isKinematic ? b2_kinematicBody : b2_dynamicBody;
    def.position = ToB2(glm::vec2(o.position()));
    def.angle = AngleOf(o.rotation());
    def.gravityScale = rb.gravityScale;
    def.fixedRotation = rb.fixedRotation;
    def.linearDamping = rb.linearDamping;
    def.angularDamping = rb.angularDamping;
    def.bullet = rb.bullet;
    def.enabled = o.activeInHierarchy();
    rb.body_ = impl_->world.CreateBody(&def);
    rb.world_ = this;
    o.physicsTracked_ = true;
    rb.syncedPose_ = o.poseVersion();
    rb.index_ = impl_->bodies.size();
    impl_->bodies.push_back(&rb);
    impl_->orderDirty = true;
    ApplyMass(rb);
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    if (!rb.body_)
        return;
    if (!tearingDown_) {
        // Colliders on this object go first; those on children are still attached.
        impl_->world.DestroyBody(rb.body_);
        auto& list = impl_->bodies;
        list[rb.index_] = list.back();
        list[rb.index_]->index_ = rb.index_;
        list.pop_back();
        impl_->orderDirty = true;
    }
    rb.body_ = nullptr;
}

void PhysicsWorld::ApplyMass(Rigidbody2D& rb) {
    b2Body* body = rb.body_;
    if (!body || body->GetType() != b2_dynamicBody)
        return;
    body->ResetMassData();
    if (rb.mass <= 0.0f)
        return;
    b2MassData md;
    body->GetMassData(&md);
    const float ratio = md.mass > 0.0f ? rb.mass / md.mass : 0.0f;
    md.I = ratio > 0.0f ? md.I * ratio : rb.mass * 0.1f;
    md.mass = rb.mass;
    body->SetMassData(&md);
}

void PhysicsWorld::AddCollider(Collider2D& c) {
    if (c.slot_ == 0)
        c.slot_ = impl_->colliders.Add(&c);
    c.world_ = this;
    if (!c.gameObject().activeInHierarchy())
        return;
    BuildFixtures(c);
}

void PhysicsWorld::BuildFixtures(Collider2D& c) {
    if (!c.fixtures_.empty())
        return;
    GameObject& o = c.gameObject();
    Rigidbody2D* rb = o.GetComponentInParent<Rigidbody2D>();
    b2Body* body = rb ? rb->body_ : nullptr;
    ShapePlacement placement;
    placement.scale = glm::abs(glm::vec2(o.lossyScale()));
    if (body) {
        const GameObject& bo = rb->gameObject();
        const glm::vec2 rel =
            glm::vec2(glm::inverse(bo.rotation()) * (o.position() - bo.position()));
        placement.position = rel;
        placement.angle = AngleOf(o.rotation()) - AngleOf(bo.rotation());
        c.rigidbody_ = rb;
    } else {
        if (!c.ownStaticBody_) {
            b2BodyDef def;
            def.position = ToB2(glm::vec2(o.position()));
            def.angle = AngleOf(o.rotation());
            c.ownStaticBody_ = impl_->world.CreateBody(&def);
            o.physicsTracked_ = true;
        }
        body = c.ownStaticBody_;
        c.rigidbody_ = nullptr;
    }
    c.body_ = body;
    c.BuildFixtures(*body, placement);
    for (b2Fixture* f : c.fixtures_)
        f->GetUserData().pointer = c.slot_;
    if (rb)
        ApplyMass(*rb);
}

void PhysicsWorld::DestroyFixtures(Collider2D& c) {
    if (tearingDown_) {
        c.fixtures_.clear();
        return;
    }
    for (b2Fixture* f : c.fixtures_)
        f->GetBody()->DestroyFixture(f);
    c.fixtures_.clear();
    if (c.rigidbody_)
        ApplyMass(*c.rigidbody_);
}

void PhysicsWorld::RemoveCollider(Collider2D& c) {
    DestroyFixtures(c);
    if (!tearingDown_ && c.ownStaticBody_)
        impl_->world.DestroyBody(c.ownStaticBody_);
    c.ownStaticBody_ = nullptr;
    if (!tearingDown_)
        impl_->colliders.Remove(c.slot_);
    c.slot_ = 0;
}

void PhysicsWorld::Refilter(Collider2D& c) {
    for (b2Fixture* f : c.fixtures_)
        f->Refilter();
}

void PhysicsWorld::AddJoint(Joint2D& j) {
    if (j.slot_ == 0)
        j.slot_ = impl_->joints.Add(&j);
    j.world_ = this;
    BuildJoint(j);
}

void PhysicsWorld::BuildJoint(Joint2D& j) {
    Sync();
    if (j.slot_ == 0)
        return;  // still pending: made with the others
    if (j.joint_ || !j.enabled || !j.gameObject().activeInHierarchy())
        return;
    Rigidbody2D* own = j.attachedRigidbody();
    if (!own || !own->body_)
        return;
    b2Body* other = impl_->staticBody;
    if (j.connectedBody.raw()) {
        Rigidbody2D* rb = j.connectedBody.get();
        if (!rb || !rb->body_)
            return;  // the connected body is gone: the joint stays off
        other = rb->body_;
    }
    if (other == own->body_)
        return;
    if (!j.poseTaken_) {
        // The pose of now is the objects' pose, also when code moved them since the last step.
        SyncFromObject(*own);
        if (Rigidbody2D* rb = j.connectedBody.get())
            SyncFromObject(*rb);
        const GameObject& o = j.gameObject();
        const glm::vec3 at =
            o.position() + o.rotation() * (glm::vec3(j.anchor, 0.0f) * o.lossyScale());
        j.TakePose(*own->body_, *other, glm::vec2(at));
        j.poseTaken_ = true;
    }
    j.joint_ = j.Build(*own->body_, *other);
    j.joint_->GetUserData().pointer = j.slot_;
}

void PhysicsWorld::SyncFromObject(Rigidbody2D& rb) {
    GameObject& o = rb.gameObject();
    if (!rb.body_ || rb.syncedPose_ == o.poseVersion())
        return;
    rb.body_->SetTransform(ToB2(glm::vec2(o.position())), AngleOf(o.rotation()));
    rb.body_->SetAwake(true);
    rb.syncedPose_ = o.poseVersion();
}

void PhysicsWorld::DestroyJoint(Joint2D& j) {
    if (j.joint_ && !tearingDown_)
        impl_->world.DestroyJoint(j.joint_);
    j.joint_ = nullptr;
}

void PhysicsWorld::RemoveJoint(Joint2D& j) {
    DestroyJoint(j);
    if (!tearingDown_)
        impl_->joints.Remove(j.slot_);
    j.slot_ = 0;
}

void PhysicsWorld::Forget(Joint2D& j) {
    j.joint_ = nullptr;
}

void PhysicsWorld::SetSimulated(GameObject& object, bool simulated) {
    Sync();
    for (auto& comp : object.components()) {
        Component* c = comp.get();
        if (auto* rb = dynamic_cast<Rigidbody2D*>(c); rb && rb->body_) {
            if (simulated) {
                rb->body_->SetTransform(ToB2(glm::vec2(object.position())),
                                        AngleOf(object.rotation()));
                rb->syncedPose_ = object.poseVersion();
            }
            rb->body_->SetEnabled(simulated);
        }
    }
    for (auto& comp : object.components()) {
        if (auto* col = dynamic_cast<Collider2D*>(comp.get()); col && col->world_) {
            const Rigidbody2D* rb = col->rigidbody_.raw();
            if (col->ownStaticBody_)
                col->ownStaticBody_->SetEnabled(simulated);
            else if (rb && &rb->gameObject() == &object)
                ;  // the body is switched as a whole, fixtures and all
            else if (simulated)
                BuildFixtures(*col);
            else
                DestroyFixtures(*col);
            if (simulated && col->fixtures_.empty())
                BuildFixtures(*col);
        }
        if (auto* j = dynamic_cast<Joint2D*>(comp.get()); j && j->world_) {
            if (simulated)
                BuildJoint(*j);
            else
                DestroyJoint(*j);
        }
    }
}

void PhysicsWorld::Reparented(GameObject&) {
    impl_->orderDirty = true;
}

void PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    Sync();
    w.SortBodies();
    const int sub = std::max(1, settings_.subSteps);
    // The welds cannot change during the sub-steps of one step.
    if (settings_.weldProjection)
        w.welded.Plan(w.world);
    for (int i = 0; i < sub; ++i) {
        w.world.Step(dt / static_cast<float>(sub), settings_.velocityIterations,
                     settings_.positionIterations);
        // Poses are put right once per step: velocities alone keep a piece
        // rigid through the sub-steps before, and every pose put right
        // costs the broad phase a re-filing of the body.
        if (settings_.weldProjection)
            w.welded.Project(i == sub - 1);
    }
    w.world.ClearForces();
    // Parents first, so a child's pose is set relative to where its parent ended up.
    for (Rigidbody2D* rb : w.bodies) {
        b2Body* b = rb->body_;
        GameObject& o = rb->gameObject();
        if (!b->IsEnabled() || (!b->IsAwake() && !o.parent()))
            continue;
        const float z = o.position().z;
        o.WritePhysicsPose(glm::vec3(ToGlm(b->GetPosition()), z), AngleRotation(b->GetAngle()));
        if (b->GetType() == b2_dynamicBody && b->GetPosition().y < settings_.killDepth)
            PutToRest(*b);
    }
}

void PhysicsWorld::PutToRest(b2Body& b) {
    b.SetAwake(false);  // no velocity, no force
    // Its contacts end here and are reported with the step's others.
    b.SetEnabled(false);
}

void PhysicsWorld::DispatchContacts() {
    Impl& w = *impl_;
    std::vector<Impl::ContactEvent> events;
    events.swap(w.events);
    auto alive = [](Collider2D* c) { return c && c->gameObject().activeInHierarchy(); };
    // Calls `call` on the components of the collider's object and, when the
    // body sits elsewhere, of the body's object.
    auto notify = [&](Collider2D* self, auto&& call) {
        GameObject* objects[2] = {&self->gameObject(), self->bodyObject()};
        if (objects[1] == objects[0])
            objects[1] = nullptr;
        for (GameObject* o : objects) {
            if (!o)
                continue;
            const auto& comps = o->components();
            for (std::size_t i = 0; i < comps.size(); ++i) {
                if (!o->activeInHierarchy() || !self->gameObject().activeInHierarchy())
                    return;
                call(*comps[i]);
            }
        }
    };
    for (const auto& e : events) {
        Collider2D* a = e.a.get();
        Collider2D* b = e.b.get();
        if (!a || !b)
            continue;
        if (e.begin && !(alive(a) && alive(b)))
            continue;
        if (e.trigger) {
            Collider2D* sides[2][2] = {{a, b}, {b, a}};
            for (auto& side : sides) {
                Collider2D* self = side[0];
                Collider2D* other = side[1];
                if (!self->isTrigger || !alive(self))
                    continue;
                if (e.begin && !alive(other))
                    continue;
                notify(self, [&](Component& c) {
                    if (e.begin)
                        ComponentCalls::TriggerEnter(c, *other);
                    else
                        ComponentCalls::TriggerExit(c, *other);
                });
            }
            continue;
        }
        if (!e.begin)
            continue;
        Collider2D* sides[2][2] = {{a, b}, {b, a}};
        for (auto& side : sides) {
            Collider2D* self = side[0];
            Collider2D* other = side[1];
            if (!alive(self) || !alive(other))
                continue;
            const Collision2D collision{self, other, other->bodyObject(), e.point};
            notify(self, [&](Component& c) { ComponentCalls::CollisionBegin(c, collision); });
        }
    }
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(glm::vec2 center, float radius,
                                                        LayerMask mask) const {
    Sync();
    struct Query : b2QueryCallback {
        const Impl& w;
        b2CircleShape circle;
        b2Transform at;
        LayerMask mask;
        std::vector<Collider2D*> found;
        Query(const Impl& world, LayerMask layers) : w(world), mask(layers) {}
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = w.ColliderOf(f);
            if (!c || !mask.Contains(c->gameObject().layer()))
                return true;
            if (std::find(found.begin(), found.end(), c) != found.end())
                return true;
            for (int child = 0; child < f->GetShape()->GetChildCount(); ++child)
                if (b2TestOverlap(&circle, 0, f->GetShape(), child, at,
                                  f->GetBody()->GetTransform())) {
                    found.push_back(c);
                    break;
                }
            return true;
        }
    } query(*impl_, mask);
    query.circle.m_radius = radius;
    query.at.Set(ToB2(center), 0.0f);
    b2AABB box;
    box.lowerBound = ToB2(center - glm::vec2(radius));
    box.upperBound = ToB2(center + glm::vec2(radius));
    impl_->world.QueryAABB(&query, box);
    return query.found;
}

std::optional<RaycastHit2D> PhysicsWorld::Raycast(glm::vec2 origin, glm::vec2 direction,
                                                  float distance, LayerMask mask) const {
    if (glm::length(direction) <= 0.0f || distance <= 0.0f)
        return std::nullopt;
    Sync();
    direction = glm::normalize(direction);
    struct Ray : b2RayCastCallback {
        const Impl& w;
        LayerMask mask;
        std::optional<RaycastHit2D> hit;
        float best = 2.0f;
        Ray(const Impl& world, LayerMask layers) : w(world), mask(layers) {}
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal,
                            float fraction) override {
            Collider2D* c = w.ColliderOf(f);
            if (!c || !mask.Contains(c->gameObject().layer()))
                return -1.0f;
            if (fraction < best) {
                best = fraction;
                hit = RaycastHit2D{c, ToGlm(point), ToGlm(normal), 0.0f};
            }
            return fraction;
        }
    } ray(*impl_, mask);
    const glm::vec2 end = origin + direction * distance;
    impl_->world.RayCast(&ray, ToB2(origin), ToB2(end));
    if (ray.hit)
        ray.hit->distance = ray.best * distance;
    return ray.hit;
}

}  // namespace ink
