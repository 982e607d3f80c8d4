// The scene runner: service defaults, loading, object ownership, the destroy
// queue and the frame loop. The order of things is documented in Scene.h;
// copying trees is ObjectCloner's, waiting routines RoutineScheduler's.
#include "platform/Scene.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/Analytics.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Haptics.h"
#include "platform/Settings.h"
#include "platform/engine/ObjectCloner.h"
#include "platform/engine/PhysicsEngine.h"
#include "platform/engine/RoutineScheduler.h"
#include "platform/headless/RecordingHaptics.h"
#include "platform/headless/Silence.h"

namespace ink {

namespace {
// Live scenes of this thread, oldest first; the newest is the active one.
// A list rather than a saved predecessor, so scenes may end in any order.
thread_local std::vector<Scene*> liveScenes;
constexpr float kMaxFrameTime = 1.0f / 3.0f;  // a long stall does not run a burst of steps

/// Unique over every scene of the process, so a list kept from one scene is
/// never taken for another's.
std::uint64_t NextComponentsVersion() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}
}  // namespace

// routines_ gets a reference to clock_, which works because clock_ is declared before it and so is
// built first and destroyed last. Keep that order in Scene.h.
Scene::Scene(SceneSetup setup)
    : assetRoot_(std::move(setup.assetRoot)),
      types_(setup.types),
      random_(setup.seed),
      services_(setup.services),
      routines_(std::make_unique<RoutineScheduler>(clock_)) {
    assert(types_ && "SceneSetup::types: give the scene a TypeRegistry");
    if (!services_.settings)
        services_.settings = (ownSettings_ = std::make_unique<SettingsStore>()).get();
    if (!services_.analytics)
        services_.analytics = (ownAnalytics_ = std::make_unique<Analytics>()).get();
    if (!services_.haptics)
        services_.haptics = (ownHaptics_ = std::make_unique<RecordingHaptics>()).get();
    if (!services_.audio)
        services_.audio = (ownAudio_ = std::make_unique<Silence>()).get();
    if (setup.library) {
        assets_ = std::move(setup.library);
        assert(&assets_->types() == types_ &&
               "SceneSetup::library: give the library the scene's TypeRegistry");
        // The shared library's root replaces the one given in the setup, so LoadInitial looks for
        // scene.json where the library reads its files.
        assetRoot_ = assets_->root();
    } else {
        assets_ = std::make_shared<AssetLibrary>(assetRoot_, *types_, std::move(setup.sceneRule));
    }
    // The first request for the physics file is made here so that a parse failure can be caught.
    // The later Physics() calls are outside the try.
    try {
        assets_->Physics();
    } catch (const AssetError&) {
        // Kept by the library for every scene that shares it.
    }
    // Reported by the first load; the defaults stand meanwhile.
    setupError_ = assets_->physicsError();
    physics_ = std::make_unique<PhysicsEngine>(assets_->Physics());
    clock_.SetFixedDeltaTime(assets_->Physics().fixedDeltaTime);
    liveScenes.push_back(this);
}

Scene::~Scene() {
    // The OnDestroy callbacks run while the physics engine still exists and the scene is still
    // listed in liveScenes, so they can use both. Only then are those two taken down.
    DestroyAll();
    physics_.reset();
    std::erase(liveScenes, this);
}

// Defined here because turning a PhysicsEngine into its PhysicsWorld needs the full type, which
// Scene.h only forward declares.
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
    // Remembered before any check, because a reload in EndFrame reads this path again.
    sceneFile_ = file;
    if (!setupError_.empty()) {
        if (error)
            *error = setupError_;
        return false;
    }
    return LoadFrom(file, error);
}

// Adds the file's objects to whatever the scene already holds; a reload empties the scene first.
// When the file is broken it returns before anything is cloned or counted.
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
    ObjectCloner cloner = Cloner();
    std::vector<GameObject*> copies;
    for (const GameObject* root : *roots)
        copies.push_back(&cloner.CopyTree(*root));
    // Fields are filled for all the copies before the first CreateTree, since an OnCreate may
    // follow a reference into another top-level tree.
    cloner.CopyFields();
    for (GameObject* copy : copies)
        CreateTree(*copy);
    return true;
}

void Scene::LoadScene([[maybe_unused]] int buildIndex) {
    assert(buildIndex == 0 && "LoadScene: the game has one scene, build index 0");
    // Only a flag is set, so the caller's object stays alive for the rest of the frame and several
    // requests in one frame cause a single reload.
    reloadPending_ = true;
}

GameObject& Scene::NewObject(std::string name) {
    auto owned = std::make_unique<GameObject>(this, std::move(name));
    GameObject& object = *owned;
    // sceneIndex_ is the object's position in objects_; ReleaseDestroyed renumbers it after
    // removals. The object itself is on the heap, so references to it survive growth of the
    // vector.
    object.sceneIndex_ = objects_.size();
    objects_.push_back(std::move(owned));
    return object;
}

GameObject& Scene::CreateObject(std::string name) {
    return NewObject(std::move(name));
}

ObjectCloner Scene::Cloner() {
    return {*types_, [this](const GameObject& original, GameObject* parent) -> GameObject& {
                GameObject& copy = NewObject(original.name_);
                // While building_ is set, ComponentAdded only lists the component, and Activated
                // and Deactivated do nothing. This keeps callbacks away from a half-copied tree
                // until CreateTree clears the flag.
                copy.building_ = true;
                copy.local_ = original.local_;
                copy.parent_ = parent;
                copy.activeInHierarchy_ = !parent || parent->activeInHierarchy_;
                if (parent)
                    parent->children_.push_back(&copy);
                return copy;
            }};
}

// Brings a finished copy to life. The tree is first flattened, parents before children, because
// callbacks may add or move children while the list is being worked through.
void Scene::CreateTree(GameObject& root) {
    std::vector<GameObject*> order;
    auto collect = [&](auto&& self, GameObject& o) -> void {
        order.push_back(&o);
        for (GameObject* child : o.children_)
            self(self, *child);
    };
    collect(collect, root);
    // Cleared for the whole tree before any callback, so a component that an OnCreate adds to an
    // active object of this tree is created at once by ComponentAdded.
    for (GameObject* o : order)
        o->building_ = false;
    physics_->AddTree(root);
    for (GameObject* o : order) {
        if (!o->activeInHierarchy_)
            continue;
        for (auto& c : o->components_) {
            // An earlier callback may have activated this object or added the component, in which
            // case it has been created already.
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
    ObjectCloner cloner = Cloner();
    GameObject& copy = cloner.CopyTree(original);
    cloner.CopyFields();
    if (parent) {
        // Only once the copy is whole: the parent may lie inside the original's tree.
        copy.ForgetWorldPose();
        copy.parent_ = parent;
        parent->children_.push_back(&copy);
        copy.UpdateActiveInHierarchy(parent->activeInHierarchy_);
    }
    // The pose is set after the parent and before CreateTree, so the bodies are made and OnCreate
    // runs with the copy already in its final place.
    copy.WritePhysicsPose(position, rotation);
    copy.TouchPose();
    CreateTree(copy);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original) {
    return Instantiate(original, original.position(), original.rotation());
}

void Scene::ComponentAdded(Component& c) {
    // Listed even when its object is inactive or still being built, so components_ keeps the order
    // of joining. An inactive object's components are created later by Activated.
    components_.push_back(&c);
    componentsVersion_ = NextComponentsVersion();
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

// Handles this one object, not its children. Creation happens on the first activation only,
// OnEnable on each. A component switched off and on before its start can be queued twice;
// RunStarts skips the second entry through started_.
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
        routines_->Stop(*c);
        if (c->created_)
            c->OnDisable();
    }
}

void Scene::Destroy(GameObject& object, float delay) {
    assert(object.scene_ == this &&
           "Destroy: the object belongs to another scene or is a template");
    // A negative delay counts as zero. With the clock at 2.0 and a delay of 0.5 the entry falls
    // due at the first frame end where the time is 2.5 or more.
    pendingDestroy_.push_back({Ref<GameObject>(object), clock_.time() + std::max(delay, 0.0f)});
}

void Scene::Destroy(Component& component) {
    pendingRemove_.push_back(Ref<Component>(component));
}

void Scene::DestroyNow(GameObject& object) {
    if (object.destroying_)
        return;
    // Set before any callback, so a second call for the same object returns at once. The memory
    // stays until ReleaseDestroyed, which must follow.
    object.destroying_ = true;
    // Children go first; each object's components see it still whole.
    while (!object.children_.empty())
        DestroyNow(*object.children_.back());
    for (auto& c : object.components_) {
        if (c->removed_)
            continue;
        routines_->Stop(*c);
        c->OnDestroy();
    }
    if (object.parent_)
        std::erase(object.parent_->children_, &object);
    object.ForgetWorldPose();
    object.parent_ = nullptr;
}

void Scene::ReleaseDestroyed() {
    // Must come before the objects are freed, because the test reads each component's game object.
    if (std::erase_if(components_, [](Component* c) { return c->gameObject().destroying_; }) > 0)
        componentsVersion_ = NextComponentsVersion();
    std::erase_if(objects_, [](const auto& o) { return o->destroying_; });
    for (std::size_t i = 0; i < objects_.size(); ++i)
        objects_[i]->sceneIndex_ = i;
    std::erase_if(toStart_, [](const Ref<Component>& c) { return !c; });
}

void Scene::FlushDestroyed() {
    // A component destroyed on its own stays allocated, as a tombstone, until
    // its object goes: Refs to it test false from now on.
    std::vector<Ref<Component>> remove;
    // Swapped out because an OnDestroy may queue more removals; those wait for the next flush. A
    // component queued twice is handled once, as its second Ref tests false by then.
    remove.swap(pendingRemove_);
    for (Ref<Component>& ref : remove)
        if (Component* c = ref.get()) {
            routines_->Stop(*c);
            c->OnDestroy();
            c->removed_ = true;
        }
    const float now = clock_.time();
    std::vector<Pending> due;
    // Due entries are moved out before any is acted on, because OnDestroy may call Destroy and
    // grow pendingDestroy_. An entry added that way waits for the next flush, even with no delay.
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
    routines_->Clear();
    for (auto& o : objects_)
        if (!o->parent_ && !o->destroying_)
            DestroyNow(*o);
    ReleaseDestroyed();
    toStart_.clear();
    pendingDestroy_.clear();
}

void Scene::RunStarts(bool paused) {
    // A start may clone objects whose starts then run in the same pass.
    for (std::size_t i = 0; i < toStart_.size(); ++i) {
        Component* c = toStart_[i].get();
        if (!c || c->started_ || !c->gameObject().activeInHierarchy() ||
            (paused && !c->RunsWhilePaused()))
            continue;
        c->started_ = true;
        c->OnStart();
    }
    if (!paused) {
        // This also drops entries skipped for being inactive; Activated queues them again when
        // their object comes back.
        toStart_.clear();
        return;
    }
    std::erase_if(toStart_, [](const Ref<Component>& r) {
        const Component* c = r.get();
        return !c || c->started_;
    });
}

void Scene::FramePaused() {
    input_.BeginFrame();
    // Only the delta is zeroed. Accumulated time stays put, so delayed destructions do not come
    // nearer during a pause, while those already due still happen in EndFrame.
    clock_.deltaTime_ = 0.0f;
    lastPhysicsSeconds_ = 0.0;
    RunStarts(true);
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && !c->removed_ && c->RunsWhilePaused() &&
            c->gameObject().activeInHierarchy())
            c->OnFrame();
    }
    EndFrame();
}

void Scene::SetPaused(bool paused) {
    // Only a real change of state counts, so pausing twice keeps the pointer state from the first
    // call.
    if (paused && !paused_)
        heldAtPause_ = input_.GetPointer();
    if (!paused && paused_) {
        releaseOnResume_ = heldAtPause_;
        resumed_ = true;
    }
    if (paused != paused_)
        audio().Hold(paused);
    paused_ = paused;
}

void Scene::Frame(float dt) {
    // A frame's changes reach the file together: a kill part way through a
    // result must not store its win flag without the level it raised.
    const SettingsStore::Batch batch(settings());
    if (paused_) {
        FramePaused();
        return;
    }
    // With a step of 0.02 s, a stall of 2 s is cut to a third of a second and adds about 16 steps
    // instead of 100.
    dt = std::clamp(dt, 0.0f, kMaxFrameTime);
    input_.BeginFrame();
    // Both flags are cleared as they are read, so only the first frame after a pause acts on them.
    if (std::exchange(releaseOnResume_, false))
        input_.ReleaseMissedWhilePaused();
    if (std::exchange(resumed_, false))
        input_.MarkResumed();
    clock_.deltaTime_ = dt;
    clock_.accumulated_ += dt;
    clock_.frameTime_ = static_cast<float>(clock_.accumulated_);
    ++clock_.frames_;

    const double step = clock_.fixedDeltaTime_;
    const auto physicsStart = std::chrono::steady_clock::now();
    // Time left over carries to the next frame. With a step of 0.02 and frames of 0.05, the first
    // frame steps to 0.02 and 0.04, the second to 0.06, 0.08 and 0.10. The small tolerance keeps
    // rounding from putting off a step that is due.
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
    // Taken after the starts and used for both passes, so a component made in a frame callback or
    // routine gets neither call this frame. The count stays valid because components_ shrinks only
    // in EndFrame.
    const std::size_t count = components_.size();
    CallStarted(&Component::OnFrame, count);
    routines_->Resume(RoutineWait::Kind::Frame);
    tweens_.Update(dt);
    CallStarted(&Component::OnLateFrame, count);
    EndFrame();
}

void Scene::EndFrame() {
    FlushDestroyed();
    if (reloadPending_) {
        // Cleared before the reload, so a LoadScene call from a callback during it asks for
        // another reload at the end of the next frame.
        reloadPending_ = false;
        // A match left from the pause panel takes its held sounds with it.
        if (std::exchange(paused_, false)) {
            audio().StopAll();
            audio().Hold(false);
        }
        DestroyAll();
        // DestroyAll has put the old engine into teardown, so the new load needs a fresh one. If
        // the load then fails, the scene stays empty and the game goes on running.
        physics_ = std::make_unique<PhysicsEngine>(assets_->Physics());
        std::string error;
        if (!LoadFrom(sceneFile_, &error))
            std::fprintf(stderr, "scene reload failed: %s\n", error.c_str());
    }
}

void Scene::PhysicsStep() {
    // Run before each step, so an object created by the previous step's contacts starts before its
    // first OnPhysicsStep.
    RunStarts();
    CallStarted(&Component::OnPhysicsStep, components_.size());
    physics_->Step(clock_.fixedDeltaTime_);
    physics_->DispatchContacts();
    routines_->Resume(RoutineWait::Kind::PhysicsStep);
}

void Scene::CallStarted(void (Component::*callback)(), std::size_t count) {
    // Indexed because a callback may append to components_ and move its storage. The conditions
    // are tested per component, since an earlier callback may have deactivated a later one's
    // object.
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && !c->removed_ && c->gameObject().activeInHierarchy())
            (c->*callback)();
    }
}

// For "Canvas/Menu" the head is "Canvas" and FindChild gets "Menu". Only the first root with the
// head's name is searched, even if another has the same name. Inactive objects are not skipped.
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

// Lets the MatchingComponent template in Scene.h find a component's position, which it then looks
// up in the copy, without that header needing ObjectCloner's definition.
std::size_t Scene::ComponentIndex(const Component& c) {
    return ObjectCloner::CopyIndex(c);
}

}  // namespace ink
