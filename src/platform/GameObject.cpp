/*
 * Keeps the object tree's poses, active flags and parent links consistent, and hands out the ids
 * by which Refs find objects. Local poses are what is stored; WorldPose() composes a world pose on
 * demand and keeps it until something above or at the object changes. Moves by code end in
 * TouchPose(), which drops kept poses, raises versions and reports tracked objects to physics,
 * while WritePhysicsPose() does only the first. Active state flows from parent to child through
 * UpdateActiveInHierarchy(). The free functions at the end build, blend and take apart rotations.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/Scene.h"
#include "platform/engine/PhysicsEngine.h"

namespace ink {

namespace {

// Scales, then turns, then shifts. With an unturned parent at (10,0,0) of scale 2, local (1,0,0)
// lands at (12,0,0). Scales multiply per axis, so shear is lost.
Pose Compose(const Pose& parent, const Pose& local) {
    return {parent.position + parent.rotation * (parent.scale * local.position),
            parent.rotation * local.rotation, parent.scale * local.scale};
}

// A zero divisor gives 0 instead of infinity or NaN, so a parent flattened on one axis cannot
// poison a child's pose: (6,4,2) by (2,0,1) is (3,0,2).
glm::vec3 SafeDivide(glm::vec3 v, glm::vec3 by) {
    for (int i = 0; i < 3; ++i)
        v[i] = by[i] != 0.0f ? v[i] / by[i] : 0.0f;
    return v;
}

}  // namespace

ObjectTable& ObjectTable::Get() {
    // One table per thread: an id means something only on the thread that made the object, and the
    // object must be destroyed there too.
    thread_local ObjectTable table;
    return table;
}

ObjectId ObjectTable::Add(GameObject* object) {
    std::uint32_t slot;
    if (free_.empty()) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    } else {
        slot = free_.back();
        free_.pop_back();
    }
    Slot& s = slots_[slot];
    s.object = object;
    // Remove() raises the generation as well, so a reused slot's new id is two above its previous
    // one and never equals the stale ids in between.
    s.generation += 1;
    return {slot, s.generation};
}

void ObjectTable::Remove(ObjectId id) {
    assert(Find(id) && "ObjectTable::Remove: the object is not registered");
    Slot& s = slots_[id.slot];
    s.object = nullptr;
    s.generation += 1;  // every Ref to the old generation now misses
    free_.push_back(id.slot);
}

// The table stores this address, so the object must stay in place until the destructor takes it
// out.
GameObject::GameObject(Scene* scene, std::string name)
    : id_(ObjectTable::Get().Add(this)), scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() {
    ObjectTable::Get().Remove(id_);
}

void GameObject::SetLayer(int layer) {
    assert(layer >= 0 && layer < 32 && "SetLayer: layers are 0 to 31");
    if (layer == layer_)
        return;
    layer_ = layer;
    for (auto& c : components_)
        c->OnLayerChanged();
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_)
        return;
    activeSelf_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

// Deactivated() runs for a parent before its children, Activated() for children before their
// parent. The flag is already updated when either is called.
void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    const bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    // Children first on the way down, so a parent's callbacks see them ready.
    if (changed && scene_ && !now)
        scene_->Deactivated(*this);
    for (GameObject* child : children_)
        child->UpdateActiveInHierarchy(now);
    if (changed && scene_ && now)
        scene_->Activated(*this);
}

void GameObject::SetParent(GameObject* parent, bool keepWorldPose) {
    assert(parent != this && "SetParent: an object cannot be its own parent");
    for (GameObject* p = parent; p; p = p->parent_)
        assert(p != this && "SetParent: the new parent lies below this object");
    // Read before the links change, since the world pose depends on the old parent.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    // Passing the current parent again is not a no-op: the object moves to the end of its
    // siblings.
    if (parent_)
        std::erase(parent_->children_, this);
    // The reads above kept a pose here, but the new parent may have none kept, which would break
    // the rule ForgetWorldPose() relies on to stop early.
    ForgetWorldPose();
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    if (scene_)
        scene_->Reparented(*this);
    if (keepWorldPose) {
        const Pose up = ParentWorld();
        // Scale goes first because SetWorldPose() leaves it alone and its TouchPose() then covers
        // all three. World scale 6 under a parent of scale 2 becomes local 3.
        local_.scale = SafeDivide(worldScale, up.scale);
        SetWorldPose(worldPos, worldRot);
    } else {
        // The local pose is unchanged, but under another parent it means another place in the
        // world, so this still counts as a move.
        TouchPose();
    }
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

int GameObject::depth() const {
    int d = 0;
    for (const GameObject* p = parent_; p; p = p->parent_)
        ++d;
    return d;
}

// Takes the first child matching each name and never backtracks to a later sibling of the same
// name. "Arm/Hand" looks for Arm, then Hand below it; an empty path returns this object.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const auto& kids = at->children_;
        auto it = std::find_if(kids.begin(), kids.end(),
                               [&](const GameObject* c) { return c->name_ == name; });
        if (it == kids.end())
            return nullptr;
        at = *it;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(at);
}

Pose GameObject::WorldPose() const {
    if (worldKept_)
        return world_;
    // The parent's pose is kept first, so that a kept pose always has kept
    // poses above it. The walk itself composes from this object upward, as it
    // always has: the same floating-point steps give the same pose.
    if (parent_)
        parent_->WorldPose();
    Pose world = local_;
    for (const GameObject* p = parent_; p; p = p->parent_)
        world = Compose(p->local_, world);
    world_ = world;
    worldKept_ = true;
    return world;
}

void GameObject::ForgetWorldPose() {
    if (!worldKept_)
        return;
    worldKept_ = false;
    for (GameObject* child : children_)
        child->ForgetWorldPose();
}

Pose GameObject::ParentWorld() const {
    return parent_ ? parent_->WorldPose() : Pose{};
}

void GameObject::SetLocalPosition(glm::vec3 p) {
    local_.position = p;
    TouchPose();
}
void GameObject::SetLocalRotation(glm::quat r) {
    local_.rotation = glm::normalize(r);
    TouchPose();
}
void GameObject::SetLocalScale(glm::vec3 s) {
    local_.scale = s;
    TouchPose();
}

glm::vec3 GameObject::position() const {
    return WorldPose().position;
}
glm::quat GameObject::rotation() const {
    return WorldPose().rotation;
}
glm::vec3 GameObject::lossyScale() const {
    return WorldPose().scale;
}

void GameObject::SetPosition(glm::vec3 p) {
    const Pose up = ParentWorld();
    // Undoes Compose() in reverse order. For an unturned parent at (10,0,0) of scale 2, world
    // (14,0,0) gives 4, then local 2.
    local_.position = SafeDivide(glm::inverse(up.rotation) * (p - up.position), up.scale);
    TouchPose();
}

void GameObject::SetRotation(glm::quat r) {
    const Pose up = ParentWorld();
    local_.rotation = glm::normalize(glm::inverse(up.rotation) * r);
    TouchPose();
}

void GameObject::SetWorldPose(glm::vec3 p, glm::quat r) {
    WritePhysicsPose(p, r);
    TouchPose();
}

void GameObject::WritePhysicsPose(glm::vec3 p, glm::quat r) {
    ForgetWorldPose();
    if (!parent_) {
        local_.position = p;
        local_.rotation = glm::normalize(r);
        return;
    }
    const Pose up = ParentWorld();
    local_.position = SafeDivide(glm::inverse(up.rotation) * (p - up.position), up.scale);
    local_.rotation = glm::normalize(glm::inverse(up.rotation) * r);
}

void GameObject::Rotate(glm::vec3 eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    SetLocalRotation(local_.rotation * Euler(eulerDegrees));
}

void GameObject::TouchPose() {
    ForgetWorldPose();
    ++poseVersion_;
    // Ten moves before physics catches up make one report, though poseVersion_ rises ten times.
    if (physicsTracked_ && !movedQueued_ && scene_) {
        movedQueued_ = true;
        scene_->physics_->MarkMoved(*this);
    }
    // Visits every descendant, unlike ForgetWorldPose(): a child may carry a body even when no
    // pose is kept on the way to it.
    for (GameObject* child : children_)
        child->TouchPose();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // The back pointer and the list entry are set before the scene hears of the component, so both
    // are in place in ComponentAdded(). The reference stays valid because only the owning pointer
    // moves.
    c.object_ = this;
    components_.push_back(std::move(component));
    if (scene_)
        scene_->ComponentAdded(c);
}

glm::quat Euler(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    // Z first, then X, then Y, as the scene data means them.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::quat Euler(float x, float y, float z) {
    return Euler(glm::vec3(x, y, z));
}

glm::quat LookRotation(glm::vec3 direction, glm::vec3 up) {
    if (glm::length(direction) < 1e-6f)
        return glm::quat(1, 0, 0, 0);
    // Left-handed: x right, y up, z forward.
    const glm::vec3 forward = glm::normalize(direction);
    glm::vec3 right = glm::cross(up, forward);
    // Looking along `up` leaves no sideways direction, so x is taken. For direction (0,1,0) the
    // object's up axis then becomes (0,0,-1).
    if (glm::length(right) < 1e-6f)
        right = glm::vec3(1, 0, 0);
    right = glm::normalize(right);
    const glm::vec3 trueUp = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, trueUp, forward)));
}

glm::quat Nlerp(glm::quat a, glm::quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (glm::dot(a, b) < 0.0f)
        b = -b;  // the short way round
    // A straight blend of unit quaternions is shorter than 1, about 0.71 halfway between rotations
    // 180 degrees apart, hence the normalising.
    return glm::normalize(glm::quat(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t,
                                    a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
}

glm::vec3 EulerAngles(glm::quat q) {
    // Inverse of Y * X * Z.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // This matrix entry is minus the sine of x; rounding can push it just past 1, where asin would
    // return NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis and only their
        // combination is known. All of it goes to y: (90,30,10) comes back as (90,20,0), the same
        // rotation.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    // Negative angles are shifted up a full turn, so -30 is returned as 330.
    for (int i = 0; i < 3; ++i)
        if (deg[i] < 0)
            deg[i] += 360.0f;
    return deg;
}

}  // namespace ink
