// The scene runner: object ownership, cloning, destruction, the frame loop
// and routines. The order of things is documented in Scene.h.
#include "platform/Scene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unordered_map>

#include "platform/Analytics.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Fields.h"
#include "platform/Haptics.h"
#include "platform/PhysicsEngine.h"
#include "platform/Settings.h"

namespace ink {

namespace {
// Live scenes of this thread, oldest first; the newest is the active one.
// A list rather than a saved predecessor, so scenes may end in any order.
thread_local std::vector<Scene*> liveScenes;
constexpr float kMaxFrameTime = 1.0f / 3.0f;  // a long stall does not run a burst of steps

class Silence : public AudioDevice {
public:
    void Play(const std::string&, float, float) override {}
};
}  // namespace

/// Original object to copy, for remapping references while cloning.
class TreeMap : public CloneContext {
public:
    void Add(const GameObject* original, GameObject* copy) { map_[original] = copy; }
    GameObject* Map(GameObject* original) const override {
        auto it = map_.find(original);
        return it == map_.end() ? original : it->second;
    }

private:
    std::unordered_map<const GameObject*, GameObject*> map_;
};

Scene& Component::scene() const {
    assert(object_->scene() && "Component::scene: a template object belongs to no scene");
    return *object_->scene();
}

bool Component::isActiveAndEnabled() const {
    return object_->activeInHierarchy();
}

void Component::StartRoutine(Routine routine) {
    scene().Schedule(routine.Release(), *this);
}

void Component::StopAllRoutines() {
    scene().StopRoutines(*this);
}

void Routine::promise_type::unhandled_exception() {
    std::fputs("a routine threw an exception; the game cannot go on\n", stderr);
    std::terminate();
}

Scene::Scene(SceneSetup setup)
    : assetRoot_(std::move(setup.assetRoot)),
      types_(setup.types),
      random_(setup.seed),
      services_(setup.services) {
    assert(types_ && "SceneSetup::types: give the scene a TypeRegistry");
    if (!services_.settings)
        services_.settings = (ownSettings_ = std::make_unique<SettingsStore>()).get();
    if (!services_.analytics)
        services_.analytics = (ownAnalytics_ = std::make_unique<Analytics>()).get();
    if (!services_.haptics)
        services_.haptics = (ownHaptics_ = std::make_unique<RecordingHaptics>()).get();
    if (!services_.audio)
        services_.audio = (ownAudio_ = std::make_unique<Silence>()).get();
    assets_ = std::make_unique<AssetLibrary>(assetRoot_, *types_, std::move(setup.sceneRule));
    try {
        assets_->Physics();
    } catch (const AssetError& e) {
        setupError_ = e.what();  // reported by the first load; the defaults stand meanwhile
    }
    physics_ = std::make_unique<PhysicsEngine>(assets_->Physics());
    clock_.SetFixedDeltaTime(assets_->Physics().fixedDeltaTime);
    liveScenes.push_back(this);
}

Scene::~Scene() {
    DestroyAll();
    physics_.reset();
    std::erase(liveScenes, this);
}

PhysicsWorld& Scene::physics() {
    return *physics_;
}
const PhysicsWorld& Scene::physics() const {
    return *physics_;
}

Scene* Scene::Active() {
    return liveScenes.empty() ? nullptr : liveScenes.back();
}

bool Scene::LoadInitial(std::string* error) {
    return LoadFile(assetRoot_ / "scene.json", error);
}

bool Scene::LoadFile(const std::filesystem::path& file, std::string* error) {
    sceneFile_ = file;
    if (!setupError_.empty()) {
        if (error)
            *error = setupError_;
        return false;
    }
    return LoadFrom(file, error);
}

bool Scene::LoadFrom(const std::filesystem::path& file, std::string* error) {
    const std::vector<GameObject*>* roots = nullptr;
    try {
        roots = &assets_->Scene(file.string());
    } catch (const AssetError& e) {
        if (error)
            *error = e.what();
        return false;
    }
    ++loadCount_;
    // The whole scene is cloned as one tree, so references between its
    // top-level objects map to the copies.
    TreeMap map;
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
    std::vector<GameObject*> copies;
    for (const GameObject* root : *roots)
        copies.push_back(&CopyObjects(*root, nullptr, map, pairs));
    CopyFields(pairs, map);
    for (GameObject* copy : copies)
        CreateTree(*copy);
    return true;
}

void Scene::LoadScene([[maybe_unused]] int buildIndex) {
    assert(buildIndex == 0 && "LoadScene: the game has one scene, build index 0");
    reloadPending_ = true;
}

GameObject& Scene::NewObject(std::string name) {
    auto owned = std::make_unique<GameObject>(this, std::move(name));
    GameObject& object = *owned;
    object.sceneIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    return object;
}

GameObject& Scene::CreateObject(std::string name) {
    return NewObject(std::move(name));
}

GameObject& Scene::CopyObjects(const GameObject& from, GameObject* under, TreeMap& map,
                               std::vector<std::pair<const GameObject*, GameObject*>>& pairs) {
    GameObject& to = NewObject(from.name_);
    to.building_ = true;
    to.tag_ = from.tag_;
    to.layer_ = from.layer_;
    to.activeSelf_ = from.activeSelf_;
    to.local_ = from.local_;
    to.parent_ = under;
    to.activeInHierarchy_ = from.activeSelf_ && (!under || under->activeInHierarchy_);
    if (under)
        under->children_.push_back(&to);
    map.Add(&from, &to);
    pairs.push_back({&from, &to});
    for (const auto& c : from.components_) {
        if (c->removed_)
            continue;
        const TypeInfo<Component>* type = types_->FindComponent(*c);
        assert(type && "Instantiate: a component type is not in the TypeRegistry");
        to.Attach(type->make());
    }
    for (const GameObject* child : from.children_)
        CopyObjects(*child, &to, map, pairs);
    return to;
}

void Scene::CopyFields(const std::vector<std::pair<const GameObject*, GameObject*>>& pairs,
                       const TreeMap& map) {
    for (auto [from, to] : pairs) {
        std::size_t into = 0;
        for (const auto& c : from->components_) {
            if (c->removed_)
                continue;
            const TypeInfo<Component>* type = types_->FindComponent(*c);
            for (const auto& field : type->fields.fields())
                field.copy(*to->components_[into], *c, map);
            ++into;
        }
    }
}

void Scene::CreateTree(GameObject& root) {
    std::vector<GameObject*> order;
    auto collect = [&](auto&& self, GameObject& o) -> void {
        order.push_back(&o);
        for (GameObject* child : o.children_)
            self(self, *child);
    };
    collect(collect, root);
    for (GameObject* o : order)
        o->building_ = false;
    physics_->AddTree(root);
    for (GameObject* o : order) {
        if (!o->activeInHierarchy_)
            continue;
        for (auto& c : o->components_) {
            if (c->created_)
                continue;
            c->created_ = true;
            c->OnCreate();
            c->OnEnable();
            toStart_.push_back(Ref<Component>(c.get()));
        }
    }
}

GameObject& Scene::Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                               GameObject* parent) {
    TreeMap map;
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
    GameObject& copy = CopyObjects(original, nullptr, map, pairs);
    CopyFields(pairs, map);
    if (parent) {
        copy.parent_ = parent;
        parent->children_.push_back(&copy);
        copy.activeInHierarchy_ = copy.activeSelf_ && parent->activeInHierarchy_;
        auto refresh = [](auto&& self, GameObject& o) -> void {
            for (GameObject* child : o.children_) {
                child->activeInHierarchy_ = child->activeSelf_ && o.activeInHierarchy_;
                self(self, *child);
            }
        };
        refresh(refresh, copy);
    }
    copy.WritePhysicsPose(position, rotation);
    copy.TouchPose();
    CreateTree(copy);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original) {
    return Instantiate(original, original.position(), original.rotation());
}

void Scene::ComponentAdded(Component& c) {
    components_.push_back(&c);
    GameObject& o = c.gameObject();
    if (o.building_)
        return;  // the cloning or loading call creates it
    physics_->AddComponent(c);
    if (!o.activeInHierarchy_)
        return;
    c.created_ = true;
    c.OnCreate();
    c.OnEnable();
    toStart_.push_back(Ref<Component>(c));
}

void Scene::Reparented(GameObject& object) {
    physics_->Reparented(object);
}

void Scene::Activated(GameObject& object) {
    if (object.building_)
        return;
    physics_->SetSimulated(object, true);
    for (auto& c : object.components_) {
        if (!c->created_) {
            c->created_ = true;
            c->OnCreate();
        }
        c->OnEnable();
        if (!c->started_)
            toStart_.push_back(Ref<Component>(c.get()));
    }
}

void Scene::Deactivated(GameObject& object) {
    if (object.building_)
        return;
    physics_->SetSimulated(object, false);
    for (auto& c : object.components_) {
        StopRoutines(*c);
        if (c->created_)
            c->OnDisable();
    }
}

void Scene::Destroy(GameObject& object, float delay) {
    assert(object.scene_ == this &&
           "Destroy: the object belongs to another scene or is a template");
    pendingDestroy_.push_back({Ref<GameObject>(object), clock_.time() + std::max(delay, 0.0f)});
}

void Scene::Destroy(Component& component) {
    pendingRemove_.push_back(Ref<Component>(component));
}

void Scene::DestroyNow(GameObject& object) {
    if (object.destroying_)
        return;
    object.destroying_ = true;
    // Children go first; each object's components see it still whole.
    while (!object.children_.empty())
        DestroyNow(*object.children_.back());
    for (auto& c : object.components_) {
        if (c->removed_)
            continue;
        StopRoutines(*c);
        c->OnDestroy();
    }
    if (object.parent_)
        std::erase(object.parent_->children_, &object);
    object.parent_ = nullptr;
}

void Scene::ReleaseDestroyed() {
    std::erase_if(components_, [](Component* c) { return c->gameObject().destroying_; });
    std::erase_if(objects_, [](const auto& o) { return o->destroying_; });
    for (std::size_t i = 0; i < objects_.size(); ++i)
        objects_[i]->sceneIndex_ = i;
    std::erase_if(toStart_, [](const Ref<Component>& c) { return !c; });
}

void Scene::FlushDestroyed() {
    // A component destroyed on its own stays allocated, as a tombstone, until
    // its object goes: Refs to it test false from now on.
    std::vector<Ref<Component>> remove;
    remove.swap(pendingRemove_);
    for (Ref<Component>& ref : remove)
        if (Component* c = ref.get()) {
            StopRoutines(*c);
            c->OnDestroy();
            c->removed_ = true;
        }
    const float now = clock_.time();
    std::vector<Pending> due;
    std::erase_if(pendingDestroy_, [&](const Pending& p) {
        if (p.time > now)
            return false;
        due.push_back(p);
        return true;
    });
    bool any = false;
    for (Pending& p : due)
        if (GameObject* o = p.object.get()) {
            DestroyNow(*o);
            any = true;
        }
    if (any)
        ReleaseDestroyed();
}

void Scene::DestroyAll() {
    // The world goes whole right after: taking bodies out of Box2D one by one
    // would scan its move buffer for each and grow with the square of them.
    physics_->BeginTeardown();
    tweens_.Clear();
    for (RunningRoutine& r : routines_)
        if (!r.ended)
            r.handle.destroy();
    routines_.clear();
    for (auto& o : objects_)
        if (!o->parent_ && !o->destroying_)
            DestroyNow(*o);
    ReleaseDestroyed();
    toStart_.clear();
    pendingDestroy_.clear();
}

void Scene::RunStarts() {
    // A start may clone objects whose starts then run in the same pass.
    for (std::size_t i = 0; i < toStart_.size(); ++i) {
        Component* c = toStart_[i].get();
        if (!c || c->started_ || !c->gameObject().activeInHierarchy())
            continue;
        c->started_ = true;
        c->OnStart();
    }
    toStart_.clear();
}

void Scene::Frame(float dt) {
    dt = std::clamp(dt, 0.0f, kMaxFrameTime);
    input_.BeginFrame();
    clock_.deltaTime_ = dt;
    clock_.accumulated_ += dt;
    clock_.frameTime_ = static_cast<float>(clock_.accumulated_);
    ++clock_.frames_;

    const double step = clock_.fixedDeltaTime_;
    const auto physicsStart = std::chrono::steady_clock::now();
    while (clock_.stepped_ + step <= clock_.accumulated_ + 1e-7) {
        clock_.stepped_ += step;
        clock_.stepTime_ = static_cast<float>(clock_.stepped_);
        clock_.inStep_ = true;
        PhysicsStep();
        clock_.inStep_ = false;
    }
    lastPhysicsSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - physicsStart).count();

    RunStarts();
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && !c->removed_ && c->gameObject().activeInHierarchy())
            c->OnFrame();
    }
    RunRoutines(RoutineWait::Kind::Seconds);
    tweens_.Update(dt);
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && !c->removed_ && c->gameObject().activeInHierarchy())
            c->OnLateFrame();
    }

    FlushDestroyed();
    if (reloadPending_) {
        reloadPending_ = false;
        DestroyAll();
        physics_ = std::make_unique<PhysicsEngine>(assets_->Physics());
        std::string error;
        if (!LoadFrom(sceneFile_, &error))
            std::fprintf(stderr, "scene reload failed: %s\n", error.c_str());
    }
}

void Scene::PhysicsStep() {
    RunStarts();
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && !c->removed_ && c->gameObject().activeInHierarchy())
            c->OnPhysicsStep();
    }
    physics_->Step(clock_.fixedDeltaTime_);
    physics_->DispatchContacts();
    RunRoutines(RoutineWait::Kind::PhysicsStep);
}

void Scene::Schedule(Routine::Handle handle, Component& owner) {
    assert(owner.gameObject().activeInHierarchy() &&
           "StartRoutine: the owner's object is inactive; activate it first");
    routines_.push_back({handle, &owner, 0.0f, false});
    const std::size_t index = routines_.size() - 1;
    Routine::Handle previous = std::exchange(resuming_, handle);
    handle.resume();
    resuming_ = previous;
    RunningRoutine& r = routines_[index];
    if (r.ended) {
        handle.destroy();
        return;
    }
    if (handle.done()) {
        EndRoutine(index);
        return;
    }
    r.wakeTime = clock_.time() + handle.promise().wait.seconds;
}

void Scene::EndRoutine(std::size_t index) {
    RunningRoutine& r = routines_[index];
    if (r.ended)
        return;
    r.ended = true;
    // A routine that ends its own owner is freed once it has suspended.
    if (r.handle != resuming_)
        r.handle.destroy();
}

void Scene::StopRoutines(const Component& owner) {
    for (std::size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].owner == &owner)
            EndRoutine(i);
}

void Scene::RunRoutines(RoutineWait::Kind kind) {
    const float now = clock_.time();
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (routines_[i].ended)
            continue;
        const RoutineWait& wait = routines_[i].handle.promise().wait;
        const bool due =
            kind == RoutineWait::Kind::PhysicsStep
                ? wait.kind == RoutineWait::Kind::PhysicsStep
                : wait.kind == RoutineWait::Kind::Frame ||
                      (wait.kind == RoutineWait::Kind::Seconds && now >= routines_[i].wakeTime);
        if (!due)
            continue;
        Routine::Handle h = routines_[i].handle;
        Routine::Handle previous = std::exchange(resuming_, h);
        h.resume();
        resuming_ = previous;
        RunningRoutine& r = routines_[i];  // the list may have grown meanwhile
        if (r.ended) {
            h.destroy();
        } else if (h.done()) {
            EndRoutine(i);
        } else {
            r.wakeTime = clock_.time() + h.promise().wait.seconds;
        }
    }
    std::erase_if(routines_, [](const RunningRoutine& r) { return r.ended; });
}

GameObject* Scene::Find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& o : objects_)
        if (o && !o->parent_ && o->name_ == head)
            return slash == std::string_view::npos ? o.get() : o->FindChild(path.substr(slash + 1));
    return nullptr;
}

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (o && !o->parent_)
            roots.push_back(o.get());
    return roots;
}

std::size_t Scene::ComponentIndex(const Component& c) {
    // Counted as cloning counts: removed components are not copied.
    std::size_t index = 0;
    for (const auto& other : c.gameObject().components()) {
        if (other.get() == &c)
            return index;
        if (!other->removed())
            ++index;
    }
    assert(false && "ComponentIndex: the component is not on its own object");
    return 0;
}

}  // namespace ink
