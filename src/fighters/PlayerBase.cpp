#include "fighters/PlayerBase.h"

#include <cmath>
#include <string>
#include <utility>

#include "match/GameManager.h"
#include "match/VibrationManager.h"
#include "platform/Audio.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "presentation/CameraShake.h"
#include "presentation/FillBar.h"
#include "presentation/UIManager.h"
#include "presentation/UiWorldObjectAligner.h"

namespace ink {

namespace {
std::pair<std::uint64_t, const Collider2D*> KeyOf(const Collider2D* c) {
    return {c->gameObject().id().packed(), c};
}

/// The most speed the killing hit may give the limb it lands on. A dead body
/// has no muscles to take the push, and unbounded it grew with the distance
/// to the sword and flung the body many units across the stage.
constexpr float kFinishingThrow = 1.0f;

/// Takes from the bodies the motion they share: the velocity of their common
/// centre of mass and their turn as a whole about it. What is left is how
/// they move against one another.
void StopAsAWhole(const std::vector<Rigidbody2D*>& bodies) {
    float mass = 0.0f;
    glm::vec2 centre(0.0f), momentum(0.0f);
    for (const Rigidbody2D* b : bodies) {
        mass += b->GetMass();
        centre += b->GetMass() * b->centerOfMass();
        momentum += b->GetMass() * b->velocity();
    }
    if (!(mass > 0.0f))
        return;
    centre /= mass;
    const glm::vec2 velocity = momentum / mass;
    float spin = 0.0f, inertia = 0.0f;  // angular momentum and inertia about the centre
    for (const Rigidbody2D* b : bodies) {
        const glm::vec2 arm = b->centerOfMass() - centre, v = b->velocity() - velocity;
        const glm::vec2 offset = b->centerOfMass() - b->position();
        const float own = b->inertia() - b->GetMass() * glm::dot(offset, offset);
        spin +=
            b->GetMass() * (arm.x * v.y - arm.y * v.x) + own * glm::radians(b->angularVelocity());
        inertia += b->GetMass() * glm::dot(arm, arm) + own;
    }
    const float turn = inertia > 0.0f ? spin / inertia : 0.0f;  // radians per second
    for (Rigidbody2D* b : bodies) {
        const glm::vec2 arm = b->centerOfMass() - centre;
        b->SetVelocity(b->velocity() - velocity - turn * glm::vec2(-arm.y, arm.x));
        b->SetAngularVelocity(b->angularVelocity() - glm::degrees(turn));
    }
}
}  // namespace

void PlayerBase::DescribeFields(FieldTable<Component>& t) {
    t.Add("acceleration", &PlayerBase::acceleration)
        .Add("decelerationMultiplier", &PlayerBase::decelerationMultiplier)
        .Add("maxVelocity", &PlayerBase::maxVelocity)
        .Add("health", &PlayerBase::health)
        .Add("damageIntervalPerLimb", &PlayerBase::damageIntervalPerLimb)
        .Add("kickBackInterval", &PlayerBase::kickBackInterval)
        .Add("limbForce", &PlayerBase::limbForce)
        .Add("damageForce", &PlayerBase::damageForce)
        .Add("ground", &PlayerBase::ground)
        .Add("ownBlade", &PlayerBase::ownBlade)
        .Add("opponentBody", &PlayerBase::opponentBody)
        .Add("bladeSupport", &PlayerBase::bladeSupport)
        .Add("groundCheckInterval", &PlayerBase::groundCheckInterval)
        .Add("pfxHit", &PlayerBase::pfxHit)
        .Add("hitSoundHalfDamage", &PlayerBase::hitSoundHalfDamage)
        .Add("droppedSwordLayer", &PlayerBase::droppedSwordLayer)
        .Add("swordPosition", &PlayerBase::swordPosition);
    t.Check<PlayerBase>([](const PlayerBase& p, LoadContext& ctx) {
        if (!p.gameObject().GetComponent<Rigidbody2D>())
            ctx.Fail("a fighter needs a Rigidbody2D on its object");
        if (!p.gameObject().GetComponentInChildren<Animator>(true))
            ctx.Fail("a fighter needs an Animator on its object or below it");
        if (!p.swordPosition)
            ctx.Fail("field \"swordPosition\": the point where the sword is held");
        // Each is scaled by the mass it moves: far past any tuning, and short of
        // where a step's speeds overflow a float.
        const std::pair<const char*, float> forces[] = {{"acceleration", p.acceleration},
                                                        {"limbForce", p.limbForce},
                                                        {"damageForce", p.damageForce}};
        for (const auto& [field, value] : forces)
            CheckRange(ctx, field, value, -1e5f, 1e5f);
        CheckRange(ctx, "maxVelocity", p.maxVelocity, 0.0f, 1e4f);
        CheckRange(ctx, "decelerationMultiplier", p.decelerationMultiplier, 0.0f, 1.0f);
        if (p.health < 1)
            ctx.Fail("field \"health\": must be 1 or more, not " + std::to_string(p.health));
        if (!(p.maxVelocity > 0.0f))
            ctx.Fail("field \"maxVelocity\": must be above 0");
        CheckRange(ctx, "droppedSwordLayer", p.droppedSwordLayer, 0, 31);
        CheckAtLeast(ctx, "damageIntervalPerLimb", p.damageIntervalPerLimb, 0.0f);
        CheckAtLeast(ctx, "kickBackInterval", p.kickBackInterval, 0.0f);
        // The ground check waits this long between probes, in a loop.
        CheckAbove(ctx, "groundCheckInterval", p.groundCheckInterval, 0.0f);
        if (!(p.hitSoundHalfDamage > 0.0f))
            ctx.Fail("field \"hitSoundHalfDamage\": must be above 0");
    });
}

void PlayerBase::OnCreate() {
    anim = gameObject().GetComponentInChildren<Animator>();
    GameManager& gm = GameManager::Instance();
    gm.onGameStart.Subscribe(*this, [this] { OnGameStart(); });
    gm.onGameOver.Subscribe(*this, [this](bool win) { OnGameFinish(win); });
    rBody = gameObject().GetComponent<Rigidbody2D>();
    currentHealth = health;
}

void PlayerBase::AddLimbs(const std::vector<Ref<Collider2D>>& limbColliders,
                          GameObject* healthBarHolder, bool isPlayerBar, Puppet* ragdollPuppet) {
    puppet = ragdollPuppet;
    for (const Ref<Collider2D>& ref : limbColliders) {
        Collider2D* c = ref.get();
        if (!c)
            continue;
        GameObject* bone = c->gameObject().parent();
        Rigidbody3D* body = bone ? bone->GetComponent<Rigidbody3D>() : nullptr;
        // A collider listed twice keeps its first entry; the rest still register.
        limbs.try_emplace(KeyOf(c), body, 0.0f);
    }
    UIManager& ui = UIManager::Instance();
    healthBar = isPlayerBar ? ui.playerHealth : ui.enemyHealth;
    if (!healthBar)
        return;
    if (auto* aligner = healthBar->gameObject().GetComponent<UiWorldObjectAligner>())
        aligner->UpdateTarget(healthBarHolder);
    healthBar->UpdateFill(1.0f);
}

const LimbGroup* PlayerBase::FindLimb(const Collider2D* limb) const {
    auto it = limb ? limbs.find(KeyOf(limb)) : limbs.end();
    return it == limbs.end() ? nullptr : &it->second;
}

void PlayerBase::OnPhysicsStep() {
    if (!gameRunning || !rBody)
        return;
    Rigidbody2D& body = *rBody;
    const float mass = body.GetMass();
    CancelBladeLift(body);
    if (dir == 0.0f) {
        body.SetVelocity(body.velocity() * decelerationMultiplier);
    } else if (enemyCollision || BladePressing()) {
        // In world terms for both sides: no moving on toward +x while touching.
        glm::vec2 v = body.velocity();
        v.x = std::min(v.x, 0.0f);
        body.SetVelocity(v);
        if (dir < 0.0f)
            body.AddForce({-acceleration * mass, 0.0f});
    } else {
        body.AddForce({acceleration * dir * mass, 0.0f});
    }
    glm::vec2 v = body.velocity();
    const float speed = glm::length(v);
    if (speed > maxVelocity)
        v *= maxVelocity / speed;
    body.SetVelocity(v);
    if (anim) {
        const float sign = dir >= 0.0f ? 1.0f : -1.0f;
        anim->SetFloat("Speed", glm::length(v) / maxVelocity * sign * (isPlayer ? 1.0f : -1.0f));
    }
}

bool PlayerBase::BladePressing() const {
    return ownBlade.bits && opponentBody.bits &&
           scene().physics().LayersTouch(ownBlade, opponentBody);
}

void PlayerBase::CancelBladeLift(Rigidbody2D& body) const {
    if (!ownBlade.bits || !bladeSupport.bits)
        return;
    // The drive walks the body on; against the slope of a blade under this
    // one it would turn into a climb. Pushing down is one-sided: a blade
    // pressed down still presses its fighter into the ground.
    const float lift = scene().physics().ContactForce(ownBlade, bladeSupport).y;
    if (lift > 0.0f)
        body.AddForce({0.0f, -lift});
}

void PlayerBase::TakeDamage(Collider2D* limb, glm::vec3 position, int damage, bool fallBack) {
    auto it = limb ? limbs.find(KeyOf(limb)) : limbs.end();
    if (it == limbs.end())
        return;
    LimbGroup& group = it->second;
    const float now = scene().clock().time();
    if (!(now > group.lastDamageTime + damageIntervalPerLimb))
        return;

    const bool finishing = !finished_ && currentHealth - damage <= 0;
    Rigidbody3D* limbBody = group.limbBody.get();
    if (limbBody && !finishing)
        limbBody->AddForce(LimbPush(position, limbBody->mass(), false));
    group.lastDamageTime = now;
    currentHealth -= damage;
    if (auto* look = limb->gameObject().GetComponent<MeshRenderer>())
        look->Flash(now);
    if (GameObject* effect = pfxHit.get()) {
        GameObject& clone =
            scene().Instantiate(*effect, limb->gameObject().position(), glm::quat(1, 0, 0, 0));
        if (auto* particles = clone.GetComponent<ParticleSystem>())
            particles->Play();
        if (auto* sound = clone.GetComponent<AudioSource>(); sound && damage > 0)
            sound->Play(HitLoudness(damage));
        scene().Destroy(clone, 0.5f);
    }
    VibrationManager::Vibrate(HapticType::HeavyImpact, true);
    CameraShake::Hit(scene(), damage, finishing);
    if (healthBar)
        healthBar->UpdateFill(static_cast<float>(currentHealth) / static_cast<float>(health));
    if (fallBack && now > lastKickBack + kickBackInterval) {
        const float side = isPlayer ? -1.0f : 1.0f;
        if (rBody)
            rBody->AddForce({damageForce * side * rBody->GetMass(), 0.0f});
        lastKickBack = now;
    }
    if (currentHealth <= 0 && !finished_) {
        if (puppet)
            puppet->state = PuppetState::Dead;
        defeat_ = shot_ ? Defeat::ShotDown : Defeat::CutDown;
        GameManager::Instance().GameOver(!isPlayer);
        // The freeze dropped every force still waiting; the killing push
        // comes after it, bounded, so the hit still shows on the dead body.
        if (limbBody)
            limbBody->AddForce(LimbPush(position, limbBody->mass(), true));
    }
}

void PlayerBase::TakeShot(Collider2D* limb, glm::vec3 position, int damage, bool fallBack) {
    shot_ = true;
    TakeDamage(limb, position, damage, fallBack);
    shot_ = false;
}

float PlayerBase::HitLoudness(int damage) const {
    // Grows with the damage but never past the clip's own volume, so the
    // spikes' heavy hits stand out without the sword's light ones going unheard.
    const auto d = static_cast<float>(damage);
    return d / (d + hitSoundHalfDamage);
}

glm::vec3 PlayerBase::LimbPush(glm::vec3 from, float mass, bool finishing) const {
    glm::vec3 push = (gameObject().position() - from) * mass * limbForce;
    // A force lasts one physics step, so this bounds the limb's change of speed.
    const float most = mass * kFinishingThrow / scene().clock().fixedDeltaTime();
    if (const float length = glm::length(push); finishing && length > most)
        push *= most / length;
    return push;
}

Routine PlayerBase::GroundCheck() {
    // Once the match is over the ground no longer matters: a loser flung past
    // the edge, or a winner standing beyond it, must not end the match again.
    while (gameRunning) {
        const glm::vec3 p = gameObject().position();
        if (!scene().physics().Raycast({p.x, p.y + 1.0f}, {0.0f, -1.0f}, 100.0f, ground)) {
            Lose();
            co_return;
        }
        co_await WaitSeconds{groundCheckInterval};
    }
}

void PlayerBase::Lose() {
    currentHealth = 0;
    if (healthBar)
        healthBar->UpdateFill(0.0f);
    if (puppet)
        puppet->state = PuppetState::Dead;
    VibrationManager::Vibrate(HapticType::HeavyImpact, true);
    defeat_ = Defeat::FellOff;
    GameManager::Instance().GameOver(!isPlayer);
}

void PlayerBase::OnTriggerEnter(Collider2D& other) {
    if (other.gameObject().CompareTag("Enemy") || other.gameObject().CompareTag("Player"))
        enemyCollision = true;
}

void PlayerBase::OnTriggerExit(Collider2D& other) {
    if (other.gameObject().CompareTag("Enemy") || other.gameObject().CompareTag("Player"))
        enemyCollision = false;
}

void PlayerBase::OnGameStart() {
    // The other fighter's first probe may already have ended the match, in
    // the same start; a match that has ended stays ended.
    if (finished_)
        return;
    gameRunning = true;
    StartRoutine(GroundCheck());
}

void PlayerBase::OnGameFinish(bool) {
    gameRunning = false;
    finished_ = true;
    if (anim)
        anim->SetFloat("Speed", 0.0f);
    if (crossGuard && crossGuard->joint)
        crossGuard->joint->SetEnabled(false);
    DropSword();
    // The bones run with the root, and lag behind it when it turns; when it
    // stopped they kept their speed and a dead body slid on for many units.
    // Now the body as a whole stops with the root, its limbs moving on only
    // against one another: a dead body crumples where it fell.
    StopBones();
    if (anim)
        anim->gameObject().SetRotation(Euler(0.0f, 180.0f, 0.0f));
    if (rBody) {
        rBody->SetVelocity({0.0f, 0.0f});
        // The knock-back of the hit that ended the match is still waiting for
        // the next step; a frozen fighter must not slide off with it.
        rBody->ClearForces();
    }
}

void PlayerBase::DropSword() {
    Rigidbody2D* base =
        crossGuard && crossGuard->joint ? crossGuard->joint->attachedRigidbody() : nullptr;
    if (!base)
        return;
    // The sword is weightless while held; let go, it falls whole, with every
    // piece still welded to it.
    for (Rigidbody2D* body : scene().physics().WeldedTo(*base)) {
        body->SetGravityScale(1.0f);
        body->gameObject().SetLayer(droppedSwordLayer);
    }
}

void PlayerBase::StopBones() {
    if (!puppet)
        return;
    const std::vector<Rigidbody2D*> bones = puppet->Bones();
    StopAsAWhole(bones);
    // Pushes of hits in the same step are still waiting to act.
    for (Rigidbody2D* bone : bones)
        bone->ClearForces();
}

void PlayerBase::CloneSword(const GameObject* swordTemplate) {
    if (!swordTemplate || !swordPosition)
        return;
    GameObject& sword =
        scene().Instantiate(*swordTemplate, swordPosition->position(), swordPosition->rotation());
    crossGuard = sword.GetComponentInChildren<CrossGuard>();
    if (crossGuard && crossGuard->joint)
        crossGuard->joint->SetConnectedBody(rBody.get());
}

}  // namespace ink
