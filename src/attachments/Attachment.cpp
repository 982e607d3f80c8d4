/*
 * Tracks the drawn joints welded to a level piece and switches the piece between held and loose as
 * that list fills and empties. Joints add themselves while they are drawn and remove themselves
 * when they detach or break. The match start hands the body over to physics, and the match end
 * clears `active`. Subclasses read `connections` and `active` before they act, so those two
 * members decide whether a piece works.
 */
#include "attachments/Attachment.h"

#include "drawing/DrawnJoint.h"
#include "match/GameManager.h"
#include "match/VibrationManager.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"

namespace ink {

void Attachment::DescribeFields(FieldTable<Component>& t) {
    t.Add("checkMarker", &Attachment::checkMarker)
        .Add("isPlayers", &Attachment::isPlayers)
        .Add("connections", &Attachment::connections)
        .Operation("ClearConnections", &Attachment::ClearConnections);
    t.Check<Attachment>([](const Attachment& a, LoadContext& ctx) {
        if (!a.checkMarker)
            ctx.Fail("field \"checkMarker\": an attachment needs its check marker");
        if (!a.gameObject().GetComponent<Rigidbody2D>())
            ctx.Fail("an attachment needs a Rigidbody2D on its object");
    });
}

void Attachment::OnStart() {
    GameManager& gm = GameManager::Instance();
    // The lambda calls StartGame virtually, so a subclass's override runs at the match start
    // without subscribing again.
    gm.onGameStart.Subscribe(*this, [this] { StartGame(); });
    rBody = gameObject().GetComponent<Rigidbody2D>();
    // The player's marker gets the identity rotation, whatever rotation it was authored with. It
    // stays hidden until a first weld shows it.
    if (checkMarker) {
        if (isPlayers)
            checkMarker->SetRotation(glm::quat(1, 0, 0, 0));
        checkMarker->SetActive(false);
    }
    gm.onGameOver.Subscribe(*this, [this](bool win) { OnGameOver(win); });
}

void Attachment::AddConnection(DrawnJoint* j) {
    // Hidden first and shown again only for the player's pieces, so an opponent's piece ends up
    // without a marker however many welds it gets.
    if (checkMarker)
        checkMarker->SetActive(false);
    connections.push_back(j);
    // The pulse marks the change from loose to held; a second or third weld adds none.
    if (connections.size() == 1)
        VibrationManager::Vibrate(HapticType::HeavyImpact, true);
    if (isPlayers && checkMarker)
        checkMarker->SetActive(true);
}

void Attachment::RemoveConnection(DrawnJoint* j) {
    // Compared by address alone, so `j` is not dereferenced here. One call removes one entry: of
    // two welds, the first call leaves one and returns below, and the second call goes on to
    // release the piece.
    auto it = std::find_if(connections.begin(), connections.end(),
                           [&](const Ref<DrawnJoint>& c) { return c.raw() == j; });
    if (it != connections.end())
        connections.erase(it);
    // A list that was already empty, as after ClearConnections, also passes this test and runs the
    // release steps.
    if (!connections.empty())
        return;
    gameObject().SetLayer(0);
    // Let go, it falls as a joint cut off with it does. The opponent's swords
    // are authored weightless, held as they are: a cannon that kept that
    // drifted on at the sword's speed, off the stage and for ever.
    const float fall = j ? static_cast<float>(j->detachGravityScale) : 1.0f;
    // Gravity is only ever raised: with a `fall` of 1, a body at 0 goes to 1 and a body at 3 keeps
    // its 3. A null `j` counts as 1.
    if (rBody && rBody->gravityScale < fall)
        rBody->SetGravityScale(fall);
    if (isPlayers && checkMarker)
        checkMarker->SetActive(false);
}

void Attachment::StartGame() {
    // Leaves the parent before turning dynamic, so from then on physics alone moves the piece.
    gameObject().SetParent(nullptr, true);
    if (rBody)
        rBody->SetKinematic(false);
    if (checkMarker)
        checkMarker->SetActive(false);
}

void Attachment::OnGameOver(bool) {
    // The welds stay listed, so a piece can be held and yet no longer working.
    active = false;
}

}  // namespace ink
