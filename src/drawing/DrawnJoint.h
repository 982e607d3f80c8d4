// One segment of a drawn sword: welds to what its circle overlaps, checks
// its route of welds to the sword base, breaks, and hurts the other side.
#pragma once

#include <vector>

#include "drawing/VisitMark.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Physics2D.h"
#include "platform/Renderer.h"

namespace ink {

class Attachment;

class DrawnJoint : public Component {
public:
    bool isPlayer = true;
    /// The layer an attachment takes when this joint welds to it.
    int attachmentLayer = 0;
    int damage = 5;
    /// How fast (units per second) the struck limb and this joint must come
    /// together for the touch to cut: a blade resting on or pressed into a
    /// body does not. 0 cuts on every touch.
    float minCutSpeed = 0.0f;
    /// Gravity scale of a detached joint.
    int detachGravityScale = 2;
    /// The layer a detached joint takes: a sword in hand passes through the
    /// ground, so it never props its fighter up, but a piece that falls off
    /// lands on it.
    int looseLayer = 0;
    /// Welds on newer joints that hold on to this joint's body.
    std::vector<Ref<FixedJoint2D>> joints;
    /// Welded neighbours, in the order the welds were made.
    std::vector<Ref<DrawnJoint>> connections;
    bool connectedToBase = false;
    bool canDealDamage = true;
    std::vector<Ref<Attachment>> attachments;
    /// Break effect: its particles take the joint's colour; a sound on it plays with the break.
    Ref<GameObject> pfxDestroy;
    /// Set on a joint whose connection has been checked since the last startCheck.
    VisitMark connectionTested;

    /// Welds this fresh joint to every joint, attachment and sword base its
    /// circle of radius `r` overlaps.
    void Init(float r);
    void AddConnection(FixedJoint2D* j);
    /// Match start: unparented, dynamic, and (player side) a full check.
    void StartGame();
    /// StartGame on every joint of `joints` that exists, with one check for
    /// them all: a player-side joint stays connected exactly when a route of
    /// welds leads from it to a sword base, whatever the order of the joints.
    static void StartAll(const std::vector<Ref<DrawnJoint>>& joints);
    /// Whether a route of welds through joints that hold reaches a sword
    /// base; without one, this joint and every joint welded to it detach.
    /// `destroy` is first dropped from this joint's neighbours.
    bool CheckConnection(DrawnJoint* destroy);
    /// Breaks the joint: welds gone, effect played, and every joint that
    /// no longer has a route of welds through connected joints to the sword
    /// base detaches.
    void Kill();
    void ResetVelocity();

    /// The class-wide event whose firing clears every joint's visited mark,
    /// then calls the listeners subscribed to it.
    class StartCheckEvent : private Event<> {
    public:
        using Event<>::ListenerCount;
        using Event<>::Subscribe;
        void Fire() {
            VisitMark::ClearAll();
            Event<>::Fire();
        }
    };
    static StartCheckEvent& startCheck();

    static void DescribeFields(FieldTable<Component>& t);

protected:
    void OnCreate() override;
    void OnCollisionBegin(const Collision2D& collision) override;

private:
    /// StartGame but for the check.
    void StartBody();
    void NotifyNeighbors();
    void NotifyAttachments();
    void Detach();
    void DropConnection(const DrawnJoint& gone);
    /// Neither detached nor breaking, so a route to the base may run through it.
    bool Holds() const { return !detached && !broken; }
    /// Every joint that holds and is welded to one of `from`, directly or
    /// through joints that hold; `from` included where it holds.
    static std::vector<DrawnJoint*> HeldNetwork(const std::vector<DrawnJoint*>& from);
    /// Detaches every joint of the held network of `from` that no route of
    /// welds through joints that hold ties to a sword base: the one rule of
    /// the match start and of a break.
    static void DetachCutOff(const std::vector<DrawnJoint*>& from);
    void OnGameOver(bool) { canDealDamage = false; }
    FixedJoint2D& WeldTo(GameObject& other);
    /// Draws this joint's ink as one tube with the joint listed before it
    /// under the same parent.
    void SweepFromSibling();
    /// Tints the ink while it is welded to an object of the other side.
    void MarkOpponentWeld(const GameObject& other);

    Ref<Rigidbody2D> rBody;
    Ref<MeshRenderer> rend;
    bool detached = false;
    bool broken = false;
};

}  // namespace ink
