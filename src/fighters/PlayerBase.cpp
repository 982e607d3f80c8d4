#include "fighters/PlayerBase.h"

#include <cmath>
#include <string>
#include <utility>

#include "match/GameManager.h"
#include "match/VibrationManager.h"
#include "platform/Audio.h"
#include "platform/Fields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "presentation/FillBar.h"
#include "presentation/UIManager.h"
#include "presentation/UiWorldObjectAligner.h"

namespace ink {

namespace {
std::pair<std::uint64_t, const Collider2D*> KeyOf(const Collider2D* c) {
    return {c->gameObject().id().packed(), c};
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
        .Add("groundCheckInterval", &PlayerBase::groundCheckInterval)
        .Add("pfxHit", &PlayerBase::pfxHit)
        .Add("hitSoundHalfDamage", &PlayerBase::hitSoundHalfDamage)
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
    if (dir == 0.0f) {
        body.SetVelocity(body.velocity() * decelerationMultiplier);
    } else if (enemyCollision) {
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

void PlayerBase::TakeDamage(Collider2D* limb, glm::vec3 position, int damage, bool fallBack) {
    auto it = limb ? limbs.find(KeyOf(limb)) : limbs.end();
    if (it == limbs.end())
        return;
    LimbGroup& group = it->second;
    const float now = scene().clock().time();
    if (!(now > group.lastDamageTime + damageIntervalPerLimb))
        return;

    if (Rigidbody3D* limbBody = group.limbBody.get())
        limbBody->AddForce((gameObject().position() - position) * limbBody->mass() * limbForce);
    group.lastDamageTime = now;
    currentHealth -= damage;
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
    if (healthBar)
        healthBar->UpdateFill(static_cast<float>(currentHealth) / static_cast<float>(health));
    if (fallBack && now > lastKickBack + kickBackInterval) {
        const float side = isPlayer ? -1.0f : 1.0f;
        if (rBody)
            rBody->AddForce({damageForce * side * rBody->GetMass(), 0.0f});
        lastKickBack = now;
    }
    if (currentHealth <= 0) {
        if (puppet)
            puppet->state = PuppetState::Dead;
        GameManager::Instance().GameOver(!isPlayer);
    }
}

float PlayerBase::HitLoudness(int damage) const {
    // Grows with the damage but never past the clip's own volume, so the
    // spikes' heavy hits stand out without the sword's light ones going unheard.
    const auto d = static_cast<float>(damage);
    return d / (d + hitSoundHalfDamage);
}

Routine PlayerBase::GroundCheck() {
    for (;;) {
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
    gameRunning = true;
    StartRoutine(GroundCheck());
}

void PlayerBase::OnGameFinish(bool) {
    gameRunning = false;
    if (anim)
        anim->SetFloat("Speed", 0.0f);
    if (crossGuard && crossGuard->joint)
        crossGuard->joint->SetEnabled(false);
    if (anim)
        anim->gameObject().SetRotation(Euler(0.0f, 180.0f, 0.0f));
    if (rBody)
        rBody->SetVelocity({0.0f, 0.0f});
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
