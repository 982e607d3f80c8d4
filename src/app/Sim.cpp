// Sections: 1. arguments  2. one match  3. workers and the merge  4. the command
#include "app/Sim.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string_view>

#include "app/BodyCheck.h"
#include "app/MatchScene.h"
#include "app/MatchTrace.h"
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

namespace ink {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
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
/// Farther apart than this, the scripted player walks at full speed.
constexpr float kCloseDistance = 12.0f;
/// How long the scripted player backs off after losing health.
constexpr double kBackOffSeconds = 0.6;
constexpr int kMaxJobs = 256;
/// A batch past this takes days even on many cores; its results alone would
/// fill the memory long before the ints that count matches run out.
constexpr int kMaxMatches = 1000000;

const char* SimUsage() {
    return "usage: inkblade sim --matches N --seed S [--level L] [--strokes random|FILE]\n"
           "                    [--jobs J] [--out DIR] [--assets DIR] [--match I [--trace S]]\n"
           "  --matches N      matches to play, 1 to 1000000\n"
           "  --seed S         seed of the whole batch; match i gets its own seed from it\n"
           "  --level L        play only level L (1-based); default: every level in turn\n"
           "  --strokes FILE   a JSON list of strokes, each a list of [x, y] offsets from the\n"
           "                   sword base, used in turn (default random: one made per match)\n"
           "  --jobs J         worker processes (default 1); results do not depend on it\n"
           "  --out DIR        where sim.csv, sim_matches.csv and sim.svg go (default .)\n"
           "  --assets DIR     the asset folder\n"
           "  --match I        play only match I of the batch (0-based), as it plays in it\n"
           "  --trace S        with --match: print the duel's state every S game seconds\n"
           "Exits with 1 when a body's position went wrong (not a number, or flung far) or\n"
           "a match gave more than one result.\n";
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// 1. Arguments

std::optional<SimOptions> ParseSimOptions(int argc, const char* const* argv, std::string* error) {
    SimOptions o;
    bool haveMatches = false, haveSeed = false;
    std::string strokes = "random";
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option where a value should be is a value left out.
        const char* v = i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")
                            ? argv[i + 1]
                            : nullptr;
        auto fail = [&](const std::string& problem) {
            *error = problem;
            return std::nullopt;
        };
        if (arg != "--matches" && arg != "--seed" && arg != "--level" && arg != "--strokes" &&
            arg != "--jobs" && arg != "--out" && arg != "--assets" && arg != "--match" &&
            arg != "--trace")
            return fail("unknown option " + std::string(arg));
        ++i;
        if (arg == "--matches") {
            if (!v || !ParseNumber(v, o.matches) || o.matches < 1 || o.matches > kMaxMatches)
                return fail("--matches needs a number from 1 to " + std::to_string(kMaxMatches));
            haveMatches = true;
        } else if (arg == "--seed") {
            if (!v || !ParseNumber(v, o.seed))
                return fail("--seed needs a whole number");
            haveSeed = true;
        } else if (arg == "--level") {
            if (!v || !ParseNumber(v, o.level) || o.level < 1)
                return fail("--level needs a level number from 1");
        } else if (arg == "--jobs") {
            if (!v || !ParseNumber(v, o.jobs) || o.jobs < 1 || o.jobs > kMaxJobs)
                return fail("--jobs needs a number of workers from 1 to " +
                            std::to_string(kMaxJobs));
        } else if (arg == "--match") {
            if (!v || !ParseNumber(v, o.only) || o.only < 0 || o.only >= kMaxMatches)
                return fail("--match needs a match number from 0 to " +
                            std::to_string(kMaxMatches - 1));
        } else if (arg == "--trace") {
            if (!v || !ParseNumber(v, o.trace) || !(o.trace > 0.0) || !std::isfinite(o.trace))
                return fail("--trace needs a number of seconds above 0");
        } else if (!v || !*v) {
            return fail(std::string(arg) + " needs a value");
        } else if (arg == "--strokes") {
            strokes = v;
        } else {
            // From the working directory: the asset loader resolves relative names
            // against the asset folder.
            std::error_code ec;
            const std::filesystem::path absolute = std::filesystem::absolute(v, ec);
            (arg == "--out" ? o.out : o.assets) = ec ? std::filesystem::path(v) : absolute;
        }
    }
    if (o.only >= 0 && !haveMatches)
        o.matches = o.only + 1;
    if (!haveMatches && o.only < 0) {
        *error = "--matches is needed";
        return std::nullopt;
    }
    if (o.only >= o.matches) {
        *error = "--match must be below --matches";
        return std::nullopt;
    }
    if (o.trace > 0.0 && o.only < 0) {
        *error = "--trace needs --match";
        return std::nullopt;
    }
    if (!haveSeed) {
        *error = "--seed is needed";
        return std::nullopt;
    }
    if (strokes != "random") {
        auto loaded = LoadStrokes(strokes, error);
        if (!loaded)
            return std::nullopt;
        o.strokes = std::move(*loaded);
    }
    return o;
}

std::uint64_t MatchSeed(std::uint64_t seed, int index) {
    // SplitMix64 of the pair: neighbouring matches get unrelated seeds.
    std::uint64_t z = seed + 0x9e3779b97f4a7c15ull * (static_cast<std::uint64_t>(index) + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// 2. One match

namespace {

/// One frame of drawing as the headless runner gives it: the interface layer
/// answers "over an element" for where the pointer will be, then the frame
/// runs. Only the drawing reads that answer, so the duel's frames skip it.
void Step(Scene& scene) {
    scene.input().SetOverUi(PointerOverUi(scene, scene.input().nextPointerPosition()));
    scene.Frame(kFrameTime);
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

/// The scripted player: one long press, dragged toward the opponent at full
/// speed while far, at half speed once close, and away for a moment after
/// each hit taken.
class ScriptedPlayer {
public:
    explicit ScriptedPlayer(Scene& scene) : scene_(scene) {}

    void BeforeFrame() {
        PlayerController& player = PlayerController::Instance();
        EnemyController& enemy = EnemyController::Instance();
        const double now = scene_.clock().time();
        const int health = player.currentHealthValue();
        if (pressed_ && health < lastHealth_)
            backOffUntil_ = now + kBackOffSeconds;
        lastHealth_ = health;

        const glm::vec3 me = player.gameObject().position(), them = enemy.gameObject().position();
        const float toward = them.x >= me.x ? 1.0f : -1.0f;
        float dir = glm::distance(me, them) > kCloseDistance ? toward : 0.5f * toward;
        if (now < backOffUntil_)
            dir = -0.7f * toward;

        const Input& input = scene_.input();
        const glm::vec2 anchor(0.5f * input.screenWidth(), 0.5f * input.screenHeight());
        const glm::vec2 at = anchor + glm::vec2(dir * player.joystickWidthPixels(), 0.0f);
        if (!pressed_) {
            // The press frame fixes the drag's origin; deflection starts with the next.
            scene_.input().Press(anchor);
            pressed_ = true;
        } else {
            scene_.input().Move(at);
        }
    }

private:
    Scene& scene_;
    bool pressed_ = false;
    int lastHealth_ = 0;
    double backOffUntil_ = -1.0;
};

}  // namespace

/// Plays the duel until the first result and a little past it, or to the
/// cap; a body that runs away ends it early.
void PlayDuel(Scene& scene, const SimOptions& options, const ResultWatch& watch, double start,
              MatchResult& result) {
    ScriptedPlayer policy(scene);
    double nextTrace = start;
    for (;;) {
        const double now = scene.clock().time();
        if (Finished(watch, now, start))
            break;
        if (!watch.results)
            policy.BeforeFrame();
        scene.Frame(kFrameTime);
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
    Scene scene(SceneSetup{options.assets, &types, seed, {&settings}, CheckMatchScene});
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
    const StrokePoints stroke =
        options.strokes.empty()
            ? RandomStroke(seed, spacing)
            : options.strokes[static_cast<std::size_t>(index) % options.strokes.size()];
    if (!DrawStroke(scene, guard->gameObject().position(), stroke, spacing))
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
    if (!watch.results) {
        result.seconds = kMatchCap;
        result.playerHealth = PlayerController::Instance().currentHealthValue();
        result.enemyHealth = EnemyController::Instance().currentHealthValue();
        return result;
    }
    result.seconds = watch.at - start;
    result.outcome = watch.win ? MatchOutcome::Win : MatchOutcome::Loss;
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

// 3. Workers and the merge

namespace {

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// A worker: takes the next match nobody has taken until none is left, and
/// writes a line for each. Matches differ in length by ten times and more (a
/// stall runs to the cap, some levels take a minute of game time), and the
/// levels go round in match order, so fixed shares would leave one worker
/// with the long levels; since a match depends only on its seed, who plays
/// it does not change its result.
[[noreturn]] void RunWorker(const SimOptions& options, const TypeRegistry& types,
                            std::atomic<int>& next, int fd) {
    for (int i = next.fetch_add(1); i < options.matches; i = next.fetch_add(1))
        if (!WriteAll(fd, EncodeResult(PlayMatch(options, types, i))))
            std::_Exit(1);
    close(fd);
    std::fflush(nullptr);
    std::_Exit(0);
}

/// Forks the workers and collects their lines into one result per match, in
/// match order; false with `error` set when a worker failed or a match is missing.
bool RunWorkers(const SimOptions& options, const TypeRegistry& types,
                std::vector<MatchResult>* results, std::string* error) {
    // The next match to hand out, in memory the workers share.
    void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        *error = "cannot share memory with the workers";
        return false;
    }
    auto* next = new (shared) std::atomic<int>(0);
    static_assert(std::atomic<int>::is_always_lock_free, "the counter is shared between processes");

    int fds[2];
    if (pipe(fds) != 0) {
        munmap(shared, sizeof(std::atomic<int>));
        *error = "cannot make a pipe";
        return false;
    }
    std::fflush(nullptr);
    std::vector<pid_t> workers;
    for (int k = 0; k < options.jobs; ++k) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            RunWorker(options, types, *next, fds[1]);
        }
        if (pid < 0) {
            *error = "cannot start a worker process";
            break;
        }
        workers.push_back(pid);
    }
    close(fds[1]);

    // Grown as results come in (about in match order), so that a batch that
    // fails early has not taken memory for all of its matches.
    std::vector<std::optional<MatchResult>> byIndex;
    FILE* in = fdopen(fds[0], "r");
    char* line = nullptr;
    std::size_t capacity = 0;
    while (in && getline(&line, &capacity, in) > 0) {
        MatchResult r;
        if (DecodeResult(line, &r) && r.index >= 0 && r.index < options.matches) {
            const auto at = static_cast<std::size_t>(r.index);
            if (at >= byIndex.size())
                byIndex.resize(at + 1);
            byIndex[at] = r;
        } else if (error->empty()) {
            *error = std::string("a worker sent a line that is not a result: ") + line;
        }
    }
    std::free(line);
    if (in)
        std::fclose(in);

    for (pid_t pid : workers) {
        int status = 0;
        waitpid(pid, &status, 0);
        if ((!WIFEXITED(status) || WEXITSTATUS(status) != 0) && error->empty())
            *error = "a worker process failed";
    }
    munmap(shared, sizeof(std::atomic<int>));
    for (std::size_t i = 0; i < static_cast<std::size_t>(options.matches) && error->empty(); ++i)
        if (i >= byIndex.size() || !byIndex[i])
            *error = "match " + std::to_string(i) + " sent no result";
    if (!error->empty())
        return false;
    for (const auto& r : byIndex)
        results->push_back(*r);
    return true;
}

// The stream is closed before it is tested, because buffered text may only fail to reach the disk
// then. Binary mode writes the text's line ends unchanged.
bool WriteFile(const std::filesystem::path& file, const std::string& text, std::string* error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        *error = "cannot write " + file.string();
    return static_cast<bool>(out);
}

/// Loads the game once, before any worker starts: broken assets stop the
/// command here with one message, and the level count comes from the scene.
bool ProbeGame(SimOptions& options, const TypeRegistry& types, std::string* error) {
    SettingsStore settings;
    Scene scene(SceneSetup{options.assets, &types, 1, {&settings}, CheckMatchScene});
    if (!scene.LoadInitial(error))
        return false;
    auto* gm = scene.FindObjectOfType<GameManager>();
    if (!gm || gm->levels.empty()) {
        *error = "the scene has no game manager with levels";
        return false;
    }
    options.levelCount = static_cast<int>(gm->levels.size());
    return true;
}

}  // namespace

// 4. The command

int RunSim(int argc, const char* const* argv, const TypeRegistry& types,
           const std::filesystem::path& defaultAssets) {
    std::string error;
    auto options = ParseSimOptions(argc - 2, argv + 2, &error);
    if (!options) {
        std::fprintf(stderr, "inkblade sim: %s\n%s", error.c_str(), SimUsage());
        return 2;
    }
    if (options->assets.empty())
        options->assets = defaultAssets;
    if (!ProbeGame(*options, types, &error)) {
        std::fprintf(stderr, "inkblade sim: %s\n", error.c_str());
        return 1;
    }
    if (options->level > options->levelCount) {
        std::fprintf(stderr, "inkblade sim: --level must be 1 to %d\n%s", options->levelCount,
                     SimUsage());
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(options->out, ec);
    if (ec) {
        std::fprintf(stderr, "inkblade sim: cannot use folder %s: %s\n", options->out.c_str(),
                     ec.message().c_str());
        return 2;
    }

    const auto began = std::chrono::steady_clock::now();
    std::vector<MatchResult> results;
    if (options->only >= 0) {
        options->matches = 1;
        results.push_back(PlayMatch(*options, types, options->only));
    } else if (!RunWorkers(*options, types, &results, &error)) {
        std::fprintf(stderr, "inkblade sim: %s\n", error.c_str());
        return 1;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    const std::vector<LevelRow> rows = Summarize(results);
    std::fputs(TableText(rows).c_str(), stdout);
    std::fputs(TravelText(results).c_str(), stdout);
    if (!WriteFile(options->out / "sim.csv", CsvText(rows), &error) ||
        !WriteFile(options->out / "sim_matches.csv", MatchCsvText(results), &error) ||
        !WriteFile(options->out / "sim.svg", SvgChart(rows), &error)) {
        std::fprintf(stderr, "inkblade sim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%d matches in %.1f s on %d jobs: %.2f matches per second per core\n",
                options->matches, wall, options->jobs, options->matches / wall / options->jobs);
    const std::string failures = FailureText(results);
    std::fflush(stdout);  // the failures come after the table they sum up
    std::fputs(failures.c_str(), stderr);
    return failures.empty() ? 0 : 1;
}

}  // namespace ink
