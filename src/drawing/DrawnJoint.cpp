/*
 * Builds a sword as a graph of welded joints and decides which joints still belong to it. Init
 * welds a new joint to what it overlaps and records the links on both sides; joints touching the
 * sword itself are marked `connectedToBase`. StartAll frees the bodies at the match start, and
 * Kill takes one joint out during play. Both then go through DetachCutOff, which keeps joints with
 * a route to a base and lets the rest fall. Attachments hear of each joint that detaches or
 * breaks.
 */
#include "drawing/DrawnJoint.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include <glm/geometric.hpp>

#include "attachments/Attachment.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "match/VibrationManager.h"
#include "platform/Audio.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"

namespace ink {

DrawnJoint::StartCheckEvent& DrawnJoint::startCheck() {
    // Class-wide and process-long.
    static thread_local StartCheckEvent event;
    return event;
}

/// The mark loads as a bool. A clone's mark holds the original's value until
/// the clone is created, as a loaded one does.
template <>
struct FieldTraits<VisitMark> {
    static void Load(VisitMark& out, const Json& j, LoadContext& ctx) {
        bool set = false;
        fieldjson::LoadValue(set, j, ctx);
        out = VisitMark::Held(set);
    }
    static void Copy(VisitMark& out, const VisitMark& in, const CloneContext&) {
        out = VisitMark::Held(in);
    }
};

void DrawnJoint::DescribeFields(FieldTable<Component>& t) {
    t.Add("isPlayer", &DrawnJoint::isPlayer)
        .Add("attachmentLayer", &DrawnJoint::attachmentLayer)
        .Add("damage", &DrawnJoint::damage)
        .Add("minCutSpeed", &DrawnJoint::minCutSpeed)
        .Add("detachGravityScale", &DrawnJoint::detachGravityScale)
        .Add("looseLayer", &DrawnJoint::looseLayer)
        .Add("joints", &DrawnJoint::joints)
        .Add("connections", &DrawnJoint::connections)
        .Add("connectedToBase", &DrawnJoint::connectedToBase)
        .Add("canDealDamage", &DrawnJoint::canDealDamage)
        .Add("attachments", &DrawnJoint::attachments)
        .Add("pfxDestroy", &DrawnJoint::pfxDestroy)
        .Add("connectionTested", &DrawnJoint::connectionTested);
    t.Check<DrawnJoint>([](const DrawnJoint& j, LoadContext& ctx) {
        // A layer serves as a bit position in a 32-bit mask, which gives the range 0 to 31.
        if (j.attachmentLayer < 0 || j.attachmentLayer > 31)
            ctx.Fail("field \"attachmentLayer\": a layer is 0 to 31");
        if (j.looseLayer < 0 || j.looseLayer > 31)
            ctx.Fail("field \"looseLayer\": a layer is 0 to 31");
        if (!j.gameObject().GetComponent<Rigidbody2D>())
            ctx.Fail("a drawn joint needs a Rigidbody2D on its object");
        // Becomes the body's gravity scale, within the body's own range: a
        // piece cut off falls.
        CheckRange(ctx, "detachGravityScale", j.detachGravityScale, 0, 100);
        // A negative hit would heal the fighter it strikes.
        CheckAtLeast(ctx, "damage", j.damage, 0);
        // At 0 the speed test in OnCollisionBegin lets every contact through.
        CheckRange(ctx, "minCutSpeed", j.minCutSpeed, 0.0f, 1e4f);
    });
}

void DrawnJoint::OnCreate() {
    // Every startCheck from here on clears the mark, as a listener would.
    connectionTested.Listen();
    GameManager::Instance().onGameOver.Subscribe(*this, [this](bool win) { OnGameOver(win); });
    rBody = gameObject().GetComponent<Rigidbody2D>();
    rend = gameObject().GetComponent<MeshRenderer>();
    // Comes after `rend` is fetched, because the sweep gives up when there is no renderer.
    SweepFromSibling();
}

void DrawnJoint::SweepFromSibling() {
    // A sword made as a template lists its joints in order along the blade.
    MeshRenderer* mine = rend.get();
    const GameObject* parent = gameObject().parent();
    if (!mine || !parent)
        return;
    const std::vector<GameObject*>& siblings = parent->children();
    // The first child has no predecessor, and std::prev on begin() would be undefined, so both
    // that case and "not found" return.
    auto at = std::find(siblings.begin(), siblings.end(), &gameObject());
    if (at == siblings.begin() || at == siblings.end())
        return;
    GameObject& before = **std::prev(at);
    // A sibling that is no joint interrupts the tube, so the ink starts afresh after it.
    if (!before.GetComponent<DrawnJoint>())
        return;
    if (auto* theirs = before.GetComponent<MeshRenderer>())
        mine->SweepFrom(*theirs);
}

// The side is judged by layer: a different layer counts as the opponent's. StartBody clears the
// warning when the match starts.
void DrawnJoint::MarkOpponentWeld(const GameObject& other) {
    // Ink welded to the other side's sword holds on to it: the player should
    // see that while drawing.
    if (other.layer() != gameObject().layer())
        if (MeshRenderer* r = rend.get())
            r->SetInkMark(InkMark::Warning);
}

// The weld is a component of this joint, and `other` is merely the body at its far end. That is
// why a joint-to-joint weld must also be recorded with the partner.
FixedJoint2D& DrawnJoint::WeldTo(GameObject& other) {
    FixedJoint2D& weld = gameObject().AddComponent<FixedJoint2D>();
    Rigidbody2D* body = other.GetComponent<Rigidbody2D>();
    weld.SetConnectedBody(body);
    return weld;
}

void DrawnJoint::Init(float r) {
    const glm::vec2 at = glm::vec2(gameObject().position());
    // The query also finds this joint's own collider, hence the `&other` test below. It yields
    // colliders, not objects, so an object with two colliders in range gets two welds and two
    // entries.
    for (Collider2D* collider : scene().physics().OverlapCircleAll(at, r)) {
        GameObject& other = collider->gameObject();
        if (other.CompareTag("Joint") && &other != &gameObject()) {
            FixedJoint2D& weld = WeldTo(other);
            MarkOpponentWeld(other);
            if (DrawnJoint* partner = other.GetComponent<DrawnJoint>()) {
                // The partner keeps the weld because it does not own it: Kill on the partner has
                // to remove it from this joint. The neighbour link goes into both lists, so a
                // search can walk it from either end.
                partner->AddConnection(&weld);
                connections.push_back(partner);
                partner->connections.push_back(this);
            }
        } else if (other.CompareTag("Attachments")) {
            WeldTo(other);
            // The piece joins the sword's layer while welded; Attachment::RemoveConnection puts it
            // back on 0 after its last weld.
            other.SetLayer(attachmentLayer);
            if (Attachment* attachment = other.GetComponent<Attachment>()) {
                attachment->AddConnection(this);
                attachments.push_back(attachment);
            }
        } else if (other.CompareTag("Sword")) {
            WeldTo(other);
            MarkOpponentWeld(other);
            // The sword is not listed as a neighbour. This flag alone makes the joint a root for
            // the searches in DetachCutOff.
            connectedToBase = true;
            if (isPlayer)
                PlayerController::Instance().ShowCrossguardCheckmark();
        }
    }
}

void DrawnJoint::AddConnection(FixedJoint2D* j) {
    joints.push_back(j);
}

void DrawnJoint::StartBody() {
    // A joint at the top of the tree has no parent to leave; setting none
    // again would only mark its pose as moved, for every body to be put
    // back where it already is before the next step.
    if (gameObject().parent())
        gameObject().SetParent(nullptr, true);
    // Only the drawing-time warning is cleared; any other mark stays.
    if (MeshRenderer* r = rend.get(); r && r->inkMark() == InkMark::Warning)
        r->SetInkMark(InkMark::None);
    if (rBody)
        rBody->SetKinematic(false);
}

// Starts a single joint and checks its network at once. StartAll exists for a whole sword, where
// all bodies start before any joint is judged.
void DrawnJoint::StartGame() {
    StartBody();
    if (isPlayer)
        CheckConnection(nullptr);
}

void DrawnJoint::StartAll(const std::vector<Ref<DrawnJoint>>& joints) {
    std::vector<DrawnJoint*> checked;
    for (const Ref<DrawnJoint>& ref : joints) {
        DrawnJoint* j = ref.get();
        // A joint killed before the start yields null here.
        if (!j)
            continue;
        j->StartBody();
        if (j->isPlayer)
            checked.push_back(j);
    }
    // One check for the whole sword: which joints stay cannot hang on the
    // order they were drawn or welded in.
    startCheck().Fire();
    // Set after the event has fired, because firing clears the mark of every listening joint and
    // would wipe these too.
    for (DrawnJoint* j : checked)
        j->connectionTested = true;
    DetachCutOff(checked);
}

bool DrawnJoint::CheckConnection(DrawnJoint* destroy) {
    // The Ref test skips a joint that no longer exists; a null `destroy` just runs the check.
    if (destroy && Ref<DrawnJoint>(destroy))
        DropConnection(*destroy);
    connectionTested = true;
    DetachCutOff({this});
    // Asked after the detaching, so the answer already reflects a cut made by this very call.
    return Holds();
}

// Removes one entry, on this side only. `gone` is compared by address and keeps its own list.
void DrawnJoint::DropConnection(const DrawnJoint& gone) {
    auto it = std::find_if(connections.begin(), connections.end(),
                           [&](const Ref<DrawnJoint>& c) { return c.raw() == &gone; });
    if (it != connections.end())
        connections.erase(it);
}

// The welds and neighbour links stay, so a piece of several joints falls in one piece. Clearing
// `canDealDamage` makes OnCollisionBegin ignore its later contacts.
void DrawnJoint::Detach() {
    if (rBody)
        rBody->SetGravityScale(static_cast<float>(detachGravityScale));
    gameObject().SetLayer(looseLayer);
    NotifyAttachments();
    canDealDamage = false;
    detached = true;
    if (MeshRenderer* r = rend.get())
        r->SetInkMark(InkMark::Detached);
}

void DrawnJoint::Kill() {
    broken = true;
    // These are the welds that other joints made to this one. They are disabled as well as
    // destroyed, so they stop holding whenever the removal takes effect. Welds this joint made
    // itself are components of its own object and go with it.
    for (std::size_t i = 0; i < joints.size(); ++i) {
        if (FixedJoint2D* weld = joints[i].get()) {
            weld->SetEnabled(false);
            scene().Destroy(*weld);
        }
    }
    // Must run while this joint is still alive, because RemoveConnection reads its
    // `detachGravityScale`.
    NotifyAttachments();
    NotifyNeighbors();
    if (GameObject* effect = pfxDestroy.get()) {
        // The effect is a separate object, so it outlasts the joint by up to half a second; the
        // particles take the joint's ink colour.
        GameObject& clone =
            scene().Instantiate(*effect, gameObject().position(), glm::quat(1, 0, 0, 0));
        if (auto* particles = clone.GetComponent<ParticleSystem>()) {
            if (rend)
                particles->startColor = rend->color;
            particles->Play();
        }
        if (auto* sound = clone.GetComponent<AudioSource>())
            sound->Play();
        scene().Destroy(clone, 0.5f);
    }
    gameObject().SetActive(false);
    scene().Destroy(gameObject());
    VibrationManager::Vibrate(HapticType::HeavyImpact, true);
}

// Every neighbour forgets this joint before the single search begins, so no route can lead through
// it. Only the neighbours' lists change, which keeps the loop over `connections` valid. A
// neighbour listed twice is visited twice and loses one entry each time; the search ignores the
// repeat.
void DrawnJoint::NotifyNeighbors() {
    std::vector<DrawnJoint*> neighbours;
    for (const Ref<DrawnJoint>& c : connections) {
        if (DrawnJoint* neighbour = c.get()) {
            neighbour->DropConnection(*this);
            neighbours.push_back(neighbour);
        }
    }
    DetachCutOff(neighbours);
}

// Take a chain A-B-C with A on the base. Killing B passes in A and C; the network is {A, C}, the
// base joints are {A}, and what they reach is {A}, so C alone detaches. In a ring, the way round
// the other side would have kept C.
void DrawnJoint::DetachCutOff(const std::vector<DrawnJoint*>& from) {
    // Whatever holds and is welded to one of `from`, less what a route still
    // ties to a base, detaches, oldest first, so that attachments are
    // released in a fixed order too.
    const std::vector<DrawnJoint*> network = HeldNetwork(from);
    std::vector<DrawnJoint*> onBase;
    std::copy_if(network.begin(), network.end(), std::back_inserter(onBase),
                 [](const DrawnJoint* j) { return j->connectedToBase; });
    // The second search starts from the base joints, so its result is exactly what they can still
    // reach. With no base joint it is empty and the whole network detaches.
    const std::vector<DrawnJoint*> held = HeldNetwork(onBase);
    const std::unordered_set<const DrawnJoint*> stays(held.begin(), held.end());

    std::vector<DrawnJoint*> cutOff;
    std::copy_if(network.begin(), network.end(), std::back_inserter(cutOff),
                 [&](const DrawnJoint* j) { return !stays.contains(j); });
    std::sort(cutOff.begin(), cutOff.end(), [](const DrawnJoint* a, const DrawnJoint* b) {
        return a->gameObject().sceneIndex() < b->gameObject().sceneIndex();
    });
    // The full list is settled before the first Detach, so changes made by detaching cannot affect
    // who is on it.
    for (DrawnJoint* j : cutOff)
        j->Detach();
}

// A breadth-first walk in which `reached` is both result and queue. Null joints and those that no
// longer hold are neither returned nor passed through, and `seen` ends the walk on rings of welds.
std::vector<DrawnJoint*> DrawnJoint::HeldNetwork(const std::vector<DrawnJoint*>& from) {
    std::unordered_set<const DrawnJoint*> seen;
    std::vector<DrawnJoint*> reached;
    auto reach = [&](DrawnJoint* j) {
        if (j && j->Holds() && seen.insert(j).second)
            reached.push_back(j);
    };
    for (DrawnJoint* j : from)
        reach(j);
    // Indexed because reach() appends to `reached`, and a reallocation would invalidate iterators.
    for (std::size_t i = 0; i < reached.size(); ++i)
        for (const Ref<DrawnJoint>& c : reached[i]->connections)
            reach(c.get());
    return reached;
}

void DrawnJoint::NotifyAttachments() {
    // The list is not emptied, so a joint that detaches and is killed later notifies again;
    // RemoveConnection then finds no entry for it.
    for (std::size_t i = 0; i < attachments.size(); ++i)
        if (Attachment* attachment = attachments[i].get())
            attachment->RemoveConnection(this);
}

void DrawnJoint::ResetVelocity() {
    if (!rBody)
        return;
    rBody->SetAngularVelocity(0.0f);
    rBody->SetVelocity({0.0f, 0.0f});
}

void DrawnJoint::OnCollisionBegin(const Collision2D& collision) {
    if (!canDealDamage || !collision.gameObject)
        return;
    // Speed is the length of the relative velocity, so (3, 4) counts as 5. A contact at exactly
    // `minCutSpeed` still cuts.
    if (glm::length(collision.relativeVelocity) < minCutSpeed)
        return;
    const glm::vec3 at = gameObject().position();
    // Each side's joints hurt only the other side's fighter; contact with their own does nothing.
    if (isPlayer) {
        if (collision.gameObject->CompareTag("Enemy"))
            EnemyController::Instance().TakeDamage(collision.otherCollider, at, damage, true);
    } else if (collision.gameObject->CompareTag("Player")) {
        PlayerController::Instance().TakeDamage(collision.otherCollider, at, damage, true);
    }
}

}  // namespace ink
