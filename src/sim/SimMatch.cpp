// One simulated match: a made-up stroke drawn as a finger would, then a
// duel fought by one of the simulated players, watched until its result settles.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/MatchSceneRule.h"
#include "app/MatchTrace.h"
#include "attachments/Attachment.h"
#include "drawing/DrawManager.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "match/GameManager.h"
#include "match/ProgressKeys.h"
#include "match/VibrationManager.h"
#include "platform/Camera.h"
#include "platform/Ragdoll.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "presentation/UIManager.h"
#include "sim/BodyCheck.h"
#include "sim/DuelFeel.h"
#include "sim/Sim.h"
#include "sim/SimPilot.h"

namespace ink {

namespace {

/// A duel still going after this much game time is a stall.
constexpr double kMatchCap = 120.0;
/// A dead body that ends this far below where it died has fallen off the
/// stage: lying down lowers a standing fighter's centre by less than its height.
constexpr float kFallenOff = 10.0f;
/// Game time played on past the first result: long enough for a second one
/// to come (a body sliding off the stage, a probe that misses) and for the
/// loser's body to come to rest.
constexpr double kPlayOn = 4.0;
/// The drawing ends after this much game time, with what it drew so far: a
/// stroke drawn at a joint's spacing per frame spends its ink in two seconds,
/// but one of many points close together may never spend it.
constexpr double kDrawCap = 30.0;
/// A dead body still moving at the end of the play-on is watched until it
/// lies still, for at most this long past the first result: its travel is
/// where it comes to rest, not where it happened to be at 4 s.
constexpr double kRestCap = 12.0;
/// Every bone of a body slower than this (units per second) lies still.
constexpr float kAtRest = 0.05f;
}  // namespace

namespace {

/// One frame of drawing as the headless runner gives it: the interface layer
/// answers "over an element" for where the pointer will be, then the frame
/// runs. Only the drawing reads that answer, so the duel's frames skip it.
void Step(Scene& scene) {
    scene.input().SetOverUi(PointerOverUi(scene, scene.input().nextPointerPosition()));
    scene.Frame(kSimFrameTime);
}

glm::vec2 ScreenOf(Scene& scene, glm::vec3 world) {
    Camera* cam = Camera::Main(scene);
    return cam ? glm::vec2(cam->WorldToScreenPoint(world)) : glm::vec2(world);
}

/// Drags the pointer along the stroke, a joint's spacing per frame, the way
/// a finger draws, aiming each point through the camera of that frame. The
/// finger lifts when the ink is spent, since nothing more would be drawn, or
/// at kDrawCap; false when it was the cap.
bool DrawStroke(Scene& scene, glm::vec3 base, const StrokePoints& stroke, float spacing) {
    const DrawManager& draw = DrawManager::Instance();
    const double began = scene.clock().time();
    auto world = [&](glm::vec2 offset) { return base + glm::vec3(offset, 0.0f); };
    auto drawing = [&] { return draw.spawned() < draw.inkCount; };
    bool inTime = true;
    scene.input().Press(ScreenOf(scene, world(stroke.front())));
    Step(scene);
    for (std::size_t i = 1; i < stroke.size() && drawing() && inTime; ++i) {
        // In double: a piece from one end of the float range to the other is
        // longer than a float holds, and has more frames than an int counts.
        const glm::dvec2 from = stroke[i - 1], to = stroke[i];
        const double frames = std::max(1.0, std::ceil(glm::distance(from, to) / spacing));
        for (double f = 1; f <= frames && drawing(); ++f) {
            if (scene.clock().time() - began >= kDrawCap) {
                inTime = false;
                break;
            }
            scene.input().Move(
                ScreenOf(scene, world(glm::vec2(from + (to - from) * (f / frames)))));
            Step(scene);
        }
    }
    scene.input().Release();
    Step(scene);
    return inTime;
}

/// The mass-weighted centre of a fighter's ragdoll bones.
glm::vec2 BodyCentre(const PlayerBase& fighter) {
    glm::vec2 sum(0.0f);
    float mass = 0.0f;
    if (const auto* puppet = fighter.gameObject().GetComponentInChildren<Puppet>())
        for (const Rigidbody2D* bone : puppet->Bones()) {
            sum += bone->GetMass() * bone->centerOfMass();
            mass += bone->GetMass();
        }
    return mass > 0.0f ? sum / mass : glm::vec2(fighter.gameObject().position());
}

/// Whether every bone of the fighter's ragdoll is as good as still.
bool AtRest(const PlayerBase& fighter) {
    if (const auto* puppet = fighter.gameObject().GetComponentInChildren<Puppet>())
        for (const Rigidbody2D* bone : puppet->Bones())
            if (bone->simulated() && glm::length(bone->velocity()) > kAtRest)
                return false;
    return true;
}

const PlayerBase& Loser(bool win) {
    return win ? static_cast<const PlayerBase&>(EnemyController::Instance())
               : static_cast<const PlayerBase&>(PlayerController::Instance());
}

/// Whether the ground is level from `kFlatReach` units before `x` to as far
/// after it: a body lying down there has no slope or step to slide on.
bool FlatAround(const PlayerBase& fighter, float x) {
    constexpr float kFlatReach = 3.0f;
    const float top = fighter.gameObject().position().y + 20.0f;
    std::optional<float> level;
    for (float at = x - kFlatReach; at <= x + kFlatReach + 1e-3f; at += 0.5f) {
        const auto hit =
            fighter.scene().physics().Raycast({at, top}, {0.0f, -1.0f}, 200.0f, fighter.ground);
        if (!hit || (level && std::abs(hit->point.y - *level) > 0.01f))
            return false;
        level = hit->point.y;
    }
    return true;
}

/// Listens to the match's game overs: counts them and keeps what the first
/// one left (health, and where the loser's body was when it died over ground).
class ResultWatch : public Component {
public:
    int results = 0;
    bool win = false;
    double at = 0.0;
    int playerHealth = 0;
    int enemyHealth = 0;
    std::optional<glm::vec2> diedAt;
    bool flatGround = false;
    bool loserFell = false;

protected:
    void OnCreate() override {
        GameManager::Instance().onGameOver.Subscribe(*this, [this](bool w) { Seen(w); });
    }

private:
    void Seen(bool w) {
        if (results++)
            return;
        win = w;
        at = scene().clock().time();
        playerHealth = PlayerController::Instance().currentHealthValue();
        enemyHealth = EnemyController::Instance().currentHealthValue();
        const PlayerBase& loser = Loser(w);
        // The fighter's own ground probe: a loser it misses fell off and has no place to rest.
        const glm::vec3 p = loser.gameObject().position();
        if (scene().physics().Raycast({p.x, p.y + 1.0f}, {0.0f, -1.0f}, 100.0f, loser.ground)) {
            diedAt = BodyCentre(loser);
            flatGround = FlatAround(loser, diedAt->x);
        } else {
            loserFell = true;
        }
    }
};

/// A duel with no result ends at the cap; one with a result plays on past it,
/// and on until the loser's body lies still, if it died over ground.
bool Finished(const ResultWatch& watch, double now, double start) {
    if (!watch.results)
        return now - start >= kMatchCap;
    const double after = now - watch.at;
    return after >= kPlayOn && (!watch.diedAt || after >= kRestCap || AtRest(Loser(watch.win)));
}

int DetachedJoints() {
    int n = 0;
    for (const Ref<DrawnJoint>& j : DrawManager::Instance().joints)
        if (const DrawnJoint* joint = j.get(); joint && !joint->canDealDamage)
            ++n;
    return n;
}

/// Where the player's attachments lie from the sword base, for strokes drawn through them.
std::vector<glm::vec2> AttachmentOffsets(Scene& scene, glm::vec3 base) {
    std::vector<glm::vec2> offsets;
    for (const Attachment* a : scene.FindObjectsOfType<Attachment>())
        if (a->isPlayers)
            offsets.emplace_back(glm::vec2(a->gameObject().position() - base));
    return offsets;
}

}  // namespace

/// Plays the duel until the first result and a little past it, or to the
/// cap; a body that runs away ends it early.
void PlayDuel(Scene& scene, const SimOptions& options, const ResultWatch& watch, double start,
              MatchResult& result) {
    Pilot policy(scene, options.policy);
    DuelFeel feel(scene);
    double nextTrace = start;
    for (;;) {
        const double now = scene.clock().time();
        if (Finished(watch, now, start))
            break;
        if (!watch.results)
            policy.BeforeFrame();
        scene.Frame(kSimFrameTime);
        if (!watch.results)
            feel.AfterFrame(kSimFrameTime);
        if (options.trace > 0.0 && scene.clock().time() >= nextTrace) {
            std::printf("%s\n", TraceLine(scene).c_str());
            nextTrace += options.trace;
        }
        // Once the physics has gone wrong the rest of the match means nothing.
        if (const auto what = FindRunawayBody(scene)) {
            std::fprintf(stderr, "inkblade sim: match %d (level %d), %.2f s in: %s\n", result.index,
                         result.level, scene.clock().time() - start, what->c_str());
            result.runaway = true;
            break;
        }
        if (result.results && watch.results > result.results)
            std::fprintf(stderr, "inkblade sim: match %d (level %d), %.2f s in: game over %d\n",
                         result.index, result.level, scene.clock().time() - start, watch.results);
        result.results = watch.results;
    }
    result.enemyIdleSeconds = feel.enemyIdleSeconds();
    result.headRise = feel.highestRise();
    result.headRose = feel.rose();
}

MatchResult PlayMatch(const SimOptions& options, const TypeRegistry& types, int index) {
    MatchResult result;
    result.index = index;
    result.level = options.level ? options.level : index % options.levelCount + 1;
    const std::uint64_t seed = MatchSeed(options.seed, index);

    // Nothing of an earlier match may reach this one: the haptics pacing is a process static.
    VibrationManager::Reset();
    SettingsStore settings;
    settings.SetInt(keys::kLevel, result.level - 1);
    // Past the list, as after a won match: the game draws a new mix from the match's seed.
    if (result.level > options.levelCount)
        settings.SetInt(keys::kWin, 1);
    Scene scene(SceneSetup{.types = &types,
                           .seed = seed,
                           .services = {&settings},
                           .library = MatchAssets(options.assets, types)});
    std::string error;
    if (!scene.LoadInitial(&error)) {
        std::fprintf(stderr, "inkblade sim: match %d: %s\n", index, error.c_str());
        std::_Exit(1);
    }
    // The swords are cloned in the first frames.
    for (int f = 0; f < 10 && !PlayerController::Instance().swordGuard(); ++f)
        Step(scene);
    CrossGuard* guard = PlayerController::Instance().swordGuard();
    if (!guard) {
        std::fprintf(stderr, "inkblade sim: match %d: the player has no sword base\n", index);
        std::_Exit(1);
    }

    const float spacing = DrawManager::Instance().jointDistance;
    const glm::vec3 base = guard->gameObject().position();
    // The idle player is a first try: a straight line out of the hilt.
    const StrokeStyle style =
        options.policy == SimPolicy::Idle ? StrokeStyle::Straight : options.strokeStyle;
    const StrokePoints stroke =
        options.strokes.empty()
            ? StyledStroke(style, seed, spacing, AttachmentOffsets(scene, base))
            : options.strokes[static_cast<std::size_t>(index) % options.strokes.size()];
    if (!DrawStroke(scene, base, stroke, spacing))
        std::fprintf(stderr,
                     "inkblade sim: match %d (level %d): the stroke was still being drawn after "
                     "%.0f s of game time; the duel starts with what was drawn\n",
                     index, result.level, kDrawCap);

    ResultWatch& watch = scene.CreateObjectWith<ResultWatch>("ResultWatch");
    UIManager::Instance().StartGame();
    result.detached = DetachedJoints();
    const double start = scene.clock().time();

    PlayDuel(scene, options, watch, start, result);
    result.results = watch.results;
    result.steps = std::lround(scene.clock().fixedTime() / scene.clock().fixedDeltaTime());
    if (!watch.results) {
        result.seconds = kMatchCap;
        result.playerHealth = PlayerController::Instance().currentHealthValue();
        result.enemyHealth = EnemyController::Instance().currentHealthValue();
        return result;
    }
    result.seconds = watch.at - start;
    result.outcome = watch.win ? MatchOutcome::Win : MatchOutcome::Loss;
    result.loserFell = watch.loserFell;
    result.playerHealth = watch.playerHealth;
    result.enemyHealth = watch.enemyHealth;
    if (watch.diedAt && !result.runaway) {
        const glm::vec2 rest = BodyCentre(Loser(watch.win));
        result.travel = std::abs(rest.x - watch.diedAt->x);
        result.fellOff = rest.y < watch.diedAt->y - kFallenOff;
        result.flatGround = watch.flatGround;
    }
    return result;
}

}  // namespace ink
