/*
 * Sets up the game's scene with a straight sword of a chosen number of drawn joints and drives it
 * frame by frame with scripted pointer input. The benchmarks can load it from a generated folder
 * of links to the game's assets, in which the first level is replaced and physics flags can be
 * turned. After construction comes Start, then either BeginDuel followed by Frame or BeginMatch
 * followed by MatchFrame. The remaining methods read the scene back: steps made, how far the sword
 * has bent or stretched, and the work its connection check will do.
 */
#include "SwordScene.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/GameTypes.h"
#include "drawing/DrawManager.h"
#include "drawing/DrawnJoint.h"
#include "fighters/EnemyController.h"
#include "fighters/PlayerController.h"
#include "platform/Assets.h"
#include "platform/Renderer.h"
#include "presentation/UIManager.h"

namespace ink::bench {

namespace {

/// Frames run after the start before anything is timed.
constexpr int kDuelWarmUpFrames = 30;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "sword benchmark: %s\n", what.c_str());
    std::exit(1);
}

/// The generated asset folders, by the pieces they make.
std::map<Pieces, std::filesystem::path>& GeneratedAssets() {
    static std::map<Pieces, std::filesystem::path> folders;
    return folders;
}

GameObject& SwordBaseObject() {
    CrossGuard* guard = PlayerController::Instance().swordGuard();
    if (!guard)
        Fail("the player has no sword in the game scene");
    return guard->gameObject();
}

}  // namespace

std::filesystem::path GameAssets() {
    return INKBLADE_ASSETS;
}

namespace {

/// The first level as the benchmarks play it, whatever the game's first level
/// is: the plain swords and the flat ground that RawSword builds.
constexpr const char* kBenchLevel = R"({"type": "LevelConfig",
 "playerSword": "templates/sword_player_basic.json",
 "enemySword": "templates/sword_enemy_basic.json",
 "ground": "templates/ground_flat.json"})";

/// Links in `to` to every entry of `from` but those named in `but`.
void LinkAll(const std::filesystem::path& from, const std::filesystem::path& to,
             std::initializer_list<const char*> but) {
    // Not recursive: a subfolder becomes one link to the game's folder. Files that will be written
    // must be named in `but`, since writing through a link would change the game's own file.
    for (const auto& entry : std::filesystem::directory_iterator(from))
        if (std::find(but.begin(), but.end(), entry.path().filename().string()) == but.end())
            std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
}

/// A folder of links to the game's assets but for the first level, which is
/// kBenchLevel, and for physics.json, which is the game's own with some
/// values turned, so that nothing else can drift from what the game runs.
std::filesystem::path GenerateAssets(
    const std::string& name, const std::vector<std::pair<std::string, std::string>>& turns) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("inkblade_bench_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "levels");
    // levels is left out here to become a real folder; linked as a whole, the new level_01.json
    // would land in the game's assets.
    LinkAll(GameAssets(), folder, {"physics.json", "levels"});
    LinkAll(GameAssets() / "levels", folder / "levels", {"level_01.json"});
    std::ofstream(folder / "levels" / "level_01.json") << kBenchLevel;
    std::ifstream in(GameAssets() / "physics.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string physics = text.str();
    // Each turn is a plain text match of key, spacing and value, replacing the first occurrence. A
    // file that words the setting otherwise ends the run, so that a variant cannot quietly play
    // with the game's unturned value.
    for (const auto& [from, to] : turns) {
        const auto at = physics.find(from);
        if (at == std::string::npos)
            Fail("assets/physics.json does not say " + from);
        physics.replace(at, from.size(), to);
    }
    std::ofstream(folder / "physics.json") << physics;
    return folder;
}

}  // namespace

const char* PiecesName(Pieces pieces) {
    switch (pieces) {
        case Pieces::Compound:
            return "compound";
        case Pieces::Welds:
            return "welds";
        case Pieces::WeldsUnprojected:
            return "unproj";
    }
    return "?";
}

std::filesystem::path GameAssetsWith(Pieces pieces) {
    // operator[] adds an empty path for a variant not seen before, so empty means not generated
    // yet. The compound variant turns nothing but still gets a folder, because the first level is
    // replaced in it too.
    std::filesystem::path& folder = GeneratedAssets()[pieces];
    if (!folder.empty())
        return folder;
    std::vector<std::pair<std::string, std::string>> turns;
    if (pieces != Pieces::Compound)
        turns.emplace_back("\"compoundBodies\": true", "\"compoundBodies\": false");
    if (pieces == Pieces::WeldsUnprojected)
        turns.emplace_back("\"weldProjection\": true", "\"weldProjection\": false");
    folder = GenerateAssets(PiecesName(pieces), turns);
    return folder;
}

void RemoveGeneratedAssets() {
    for (auto& [pieces, folder] : GeneratedAssets())
        std::filesystem::remove_all(folder);
    GeneratedAssets().clear();
}

const PhysicsSettings& GamePhysics() {
    // From the file alone: a raw world must not carry a game scene along
    // (the memory figures count what it keeps).
    static const PhysicsSettings settings = AssetLibrary(GameAssets(), GameTypes()).Physics();
    return settings;
}

// Joint 0 lies on the base and joint 5 is 1.0 away at a spacing of 0.2. Multiplying by the index,
// instead of adding step by step, keeps rounding errors from piling up over thousands of joints.
glm::vec2 SwordJointPosition(glm::vec2 base, int i) {
    return {base.x + kSwordDirection * kJointDistance * static_cast<float>(i), base.y};
}

SwordScene::SwordScene(int joints, const std::filesystem::path& assets)
    : scene_(std::make_unique<Scene>(SceneSetup{assets, &GameTypes(), 1})) {
    std::string error;
    if (!scene_->LoadInitial(&error))
        Fail("game scene from " + assets.string() + ": " + error);
    for (int i = 0; i < 2; ++i)
        scene_->Frame(kFrameTime);

    DrawManager& draw = DrawManager::Instance();
    if (!draw.joint)
        Fail("the draw manager has no joint template");
    // kJointDistance places the joints and is the rest length in neighbourStretch, so it has to
    // agree exactly with the spacing the draw manager passes to Init.
    if (draw.jointDistance != kJointDistance)
        Fail("the draw manager no longer spaces joints 0.2 apart");
    base_ = glm::vec2(SwordBaseObject().position());
    joints_.reserve(static_cast<std::size_t>(joints));
    for (int i = 0; i < joints; ++i) {
        const glm::vec2 at = SwordJointPosition(base_, i);
        DrawnJoint& made =
            scene_->Instantiate(*draw.joint, {at, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        made.Init(draw.jointDistance);
        // Drawn as the game draws one stroke: one tube of ink.
        if (!joints_.empty())
            if (auto* ink = made.gameObject().GetComponent<MeshRenderer>())
                if (auto* before = joints_.back()->gameObject().GetComponent<MeshRenderer>())
                    ink->SweepFrom(*before);
        draw.joints.push_back(&made);
        joints_.push_back(&made);
    }
    if (joints > 0)
        tipFromBase_ = SwordJointPosition(base_, joints - 1) - base_;
}

SwordScene::~SwordScene() = default;

void SwordScene::Start() {
    UIManager::Instance().StartGame();
}

void SwordScene::BeginDuel() {
    // As the sword shape test has it: hits land but take no health and push
    // nobody off the stage, so the duel goes on for as long as it is timed.
    for (DrawnJoint* j : scene_->FindObjectsOfType<DrawnJoint>())
        j->damage = 0;
    PlayerController::Instance().damageForce = 0.0f;
    EnemyController::Instance().damageForce = 0.0f;
    // The frame after the press calls the scene directly, so frame_ is not advanced and the
    // pointer swing starts at its beginning with the warm-up.
    scene_->input().Press({640.0f, 300.0f});
    scene_->Frame(kFrameTime);
    for (int i = 0; i < kDuelWarmUpFrames; ++i)
        Frame();
}

// Starts play like BeginDuel but leaves damage and push as the game has them, and runs no warm-up.
void SwordScene::BeginMatch() {
    scene_->input().Press({640.0f, 300.0f});
    scene_->Frame(kFrameTime);
}

void SwordScene::Frame() {
    // A cycle of 180 frames, 3 s: the pointer is held at x = 940 for 90 frames, then at 340 for
    // 90.
    const bool in = frame_ % 180 < 90;
    ++frame_;
    scene_->input().Move({640.0f + (in ? 300.0f : -300.0f), 300.0f});
    scene_->Frame(kFrameTime);
}

void SwordScene::MatchFrame() {
    const bool in = frame_ % 80 < 60;
    ++frame_;
    scene_->input().Move({640.0f + (in ? 300.0f : -100.0f), 300.0f});
    scene_->Frame(kFrameTime);
}

long SwordScene::physicsSteps() const {
    const Clock& clock = scene_->clock();
    // Rounded, not truncated: a quotient such as 199.9999 from floating-point error has to count
    // as 200 steps.
    return std::lround(clock.fixedTime() / clock.fixedDeltaTime());
}

bool SwordScene::duelRunning() const {
    return PlayerController::Instance().running() && EnemyController::Instance().running();
}

float SwordScene::tipDrift() const {
    if (joints_.empty())
        return 0.0f;
    const GameObject& base = SwordBaseObject();
    const glm::vec3 tip = joints_.back()->gameObject().position();
    // Turning the offset back by the base's rotation takes out the swing and travel of the whole
    // sword, so what remains is how far the tip has moved relative to the base.
    const glm::vec2 now = glm::vec2(glm::inverse(base.rotation()) * (tip - base.position()));
    return glm::distance(now, tipFromBase_);
}

float SwordScene::neighbourStretch() const {
    float worst = 0.0f;
    for (std::size_t i = 1; i < joints_.size(); ++i) {
        const float apart = glm::distance(joints_[i - 1]->gameObject().position(),
                                          joints_[i]->gameObject().position());
        // Relative to the spacing and without sign: neighbours 0.21 or 0.19 apart both give 0.05.
        // With fewer than two joints the result is 0.
        worst = std::max(worst, std::abs(apart - kJointDistance) / kJointDistance);
    }
    return worst;
}

SwordScene::CheckWork SwordScene::PredictCheckWork() const {
    // DrawnJoint::HeldNetwork, twice, on a copy of the graph.
    CheckWork work;
    const auto& all = DrawManager::Instance().joints;
    std::unordered_map<const DrawnJoint*, std::size_t> index;
    index.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        if (const DrawnJoint* j = all[i].get())
            index[j] = i;
    // `reached` is both the queue and the result. It grows while it is walked, hence the loop by
    // index; push_back could invalidate iterators.
    auto search = [&](const std::vector<std::size_t>& from) {
        std::vector<char> seen(all.size(), 0);
        std::vector<std::size_t> reached;
        auto reach = [&](std::size_t i) {
            if (!seen[i]) {
                seen[i] = 1;
                reached.push_back(i);
            }
        };
        for (std::size_t i : from)
            reach(i);
        for (std::size_t k = 0; k < reached.size(); ++k)
            for (const auto& c : all[reached[k]]->connections) {
                // Counts every connection looked at, also those leading to a joint already seen.
                // In a chain of 3 joints that list each other, one search reaches 3 and follows 4.
                ++work.followed;
                if (const auto it = index.find(c.get()); it != index.end())
                    reach(it->second);
            }
        work.reached += static_cast<long>(reached.size());
        return reached;
    };
    std::vector<std::size_t> players;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (const DrawnJoint* j = all[i].get(); j && j->isPlayer)
            players.push_back(i);
    std::vector<std::size_t> onBase;
    for (std::size_t i : search(players))
        if (all[i]->connectedToBase)
            onBase.push_back(i);
    // Run only for what it adds to `work`: the second search starts from those joints of the first
    // that are connected to the base.
    search(onBase);
    return work;
}

}  // namespace ink::bench
