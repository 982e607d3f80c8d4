/*
 * Fires from a routine that starts with the match, provided something is welded to the cannon by
 * then. Each round checks that the cannon still works, creates a ball, gives it speed, side and
 * layer, pushes the cannon back and waits. Nothing outside has to stop the routine: it ends itself
 * once the welds are gone or the match is over.
 */
#include "attachments/Canon.h"

#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace ink {

void Canon::DescribeFields(FieldTable<Component>& t) {
    // The base call registers the shared fields and their load check for cannons too.
    Attachment::DescribeFields(t);
    t.Add("firstShotDelay", &Canon::firstShotDelay)
        .Add("shootInterval", &Canon::shootInterval)
        .Add("shootForce", &Canon::shootForce)
        .Add("backFireForce", &Canon::backFireForce)
        .Add("applyMomentum", &Canon::applyMomentum)
        .Add("cannonball", &Canon::cannonball);
    // A shot every 0 seconds fires one ball after another for ever without
    // waiting for a frame.
    t.Check<Canon>([](const Canon& c, LoadContext& ctx) {
        // A first delay of 0 is allowed, since it is waited for once; the interval repeats and
        // must be above 0.
        CheckAtLeast(ctx, "firstShotDelay", c.firstShotDelay, 0.0f);
        CheckAbove(ctx, "shootInterval", c.shootInterval, 0.0f);
    });
}

void Canon::StartGame() {
    Attachment::StartGame();
    // The routine is started nowhere else, so a cannon that is loose at the start does not begin
    // firing through a later weld.
    if (!connections.empty())
        StartRoutine(Shoot());
}

Routine Canon::Shoot() {
    // With the defaults, shots come about 0.3, 0.9 and 1.5 seconds after the start.
    co_await WaitSeconds{firstShotDelay};
    for (;;) {
        // Tested again after every wait, because the last weld can go or the match can end in
        // between. Leaving here is final for this routine.
        if (connections.empty() || !active || !cannonball)
            co_return;
        const GameObject& self = gameObject();
        Cannonball& ball = scene().Instantiate(*cannonball, self.position(), self.rotation());
        const glm::vec2 right = glm::vec2(self.right());
        if (auto* ballBody = ball.gameObject().GetComponent<Rigidbody2D>()) {
            // The cannon's velocity is set first, so the shot's force adds to it.
            if (applyMomentum && rBody)
                ballBody->SetVelocity(rBody->velocity());
            ballBody->AddForce(right * shootForce);
        }
        // The ball takes the cannon's current layer, which welding may have changed from the
        // authored one.
        ball.gameObject().SetLayer(self.layer());
        ball.isPlayers = isPlayers;
        if (rBody)
            rBody->AddForce(-right * backFireForce);
        co_await WaitSeconds{shootInterval};
    }
}

}  // namespace ink
