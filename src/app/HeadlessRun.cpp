#include "app/HeadlessRun.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "app/MatchReporter.h"
#include "app/MatchScene.h"
#include "app/MatchTrace.h"
#include "app/Replay.h"
#include "match/GameManager.h"
#include "platform/Analytics.h"
#include "platform/Haptics.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/headless/InputScript.h"

namespace ink {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

class Digest {
public:
    void Add(const void* data, std::size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i)
            hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    void Add(float f) { Add(&f, sizeof f); }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;  // FNV-1a
};

void DigestTree(const GameObject& o, Digest& d) {
    if (o.GetComponent<Rigidbody2D>()) {
        const glm::vec3 p = o.position();
        const glm::quat r = o.rotation();
        for (float f : {p.x, p.y, p.z, r.w, r.x, r.y, r.z})
            d.Add(f);
    }
    for (const GameObject* child : o.children())
        DigestTree(*child, d);
}

/// Calls an operation on the scene's first component of its type.
bool CallOperation(Scene& scene, const std::string& name, bool arg, std::string* error) {
    const OperationRef op = OperationRef::Find(scene.types(), name, error);
    if (!op)
        return false;
    Component* callee =
        scene.FindObjectOfType<Component>([&](const Component& c) { return op.type->is(c); });
    if (!callee) {
        *error = "no active " + op.type->name + " in the scene for \"" + name + "\"";
        return false;
    }
    (*op.call)(*callee, arg);
    return true;
}

}  // namespace

std::string SceneDigest(Scene& scene) {
    Digest d;
    for (const GameObject* root : scene.Roots())
        DigestTree(*root, d);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(d.value()));
    return text;
}

// Too long: the same steps as RunWindow's, to shrink into the session driver both will share.
// NOLINTNEXTLINE(readability-function-size)
HeadlessResult RunHeadless(const CommandLine& cl, const TypeRegistry& types) {
    HeadlessResult result;
    std::optional<InputScript> script;
    if (!cl.script.empty()) {
        script = InputScript::Load(cl.script, &result.line);
        if (!script)
            return result;
    }
    std::optional<Replay> replay;
    if (!cl.replay.empty()) {
        replay = Replay::Load(cl.replay, &result.line);
        if (!replay)
            return result;
    }
    // Headless runs keep progress only where --data-dir says, never in the player's folder;
    // a replay starts from its own progress, in memory.
    const std::filesystem::path dataDir = replay ? std::filesystem::path() : cl.dataDir;
    SettingsStore settings(dataDir);
    if (replay)
        replay->ApplyProgress(settings);
    Analytics analytics(dataDir.empty() ? std::filesystem::path() : dataDir / "analytics.jsonl");
    RecordingHaptics haptics;
    Services services{&settings, &analytics, &haptics, nullptr};

    const std::uint64_t seed = replay ? replay->seed : cl.seed.value_or(1);
    const std::filesystem::path sceneFile =
        replay && !replay->scene.empty() ? replay->scene : cl.scene;
    Scene scene(SceneSetup{cl.assets, &types, seed, services, CheckMatchScene});
    if (replay)
        scene.input().SetScreenSize(replay->screen.x, replay->screen.y);
    std::optional<ReplayRecorder> recorder;
    if (!cl.record.empty()) {
        const glm::ivec2 screen{scene.input().screenWidth(), scene.input().screenHeight()};
        recorder.emplace(cl.record, seed, settings, screen, sceneFile);
        recorder->Listen(scene.input());
    }
    bool afterFrame = false;
    auto record = [&](ReplayEvent e) {
        if (!recorder)
            return;
        afterFrame ? recorder->RecordAfterFrame(std::move(e)) : recorder->Record(std::move(e));
    };
    std::string error;
    const bool loaded =
        sceneFile.empty() ? scene.LoadInitial(&error) : scene.LoadFile(sceneFile, &error);
    if (!loaded) {
        result.line = error;
        return result;
    }
    std::string scriptError;
    // Messages about a click, text or call name the file and the event that made it.
    long frame = 0;
    auto where = [&] {
        return (script ? script->Where()
                       : cl.replay.string() + ": frame " + std::to_string(frame)) +
               ": ";
    };
    const InputScript::Actions actions{
        [&](const std::string& path) {
            // A hidden button is a click the player could not make: noted, not fatal,
            // since when a match ends depends on how it went.
            std::string e;
            if (ClickButton(scene, path, &e)) {
                record({.kind = ReplayEvent::Kind::Click, .target = path});
                return;
            }
            if (!scene.Find(path) && scriptError.empty())
                scriptError = where() + e;
            else
                std::fprintf(stderr, "inkblade: %s%s; click ignored\n", where().c_str(), e.c_str());
        },
        [&](const std::string& path, const std::string& text) {
            GameObject* o = scene.Find(path);
            auto* field = o ? o->GetComponent<UiTextField>() : nullptr;
            if (field) {
                field->SetText(text);
                record({.kind = ReplayEvent::Kind::Type, .target = path, .text = text});
            } else if (scriptError.empty())
                scriptError = where() + "no text field at \"" + path + "\"";
        },
        [&](const std::string& name, bool arg) {
            std::string e;
            if (CallOperation(scene, name, arg, &e))
                record({.kind = ReplayEvent::Kind::Call, .target = name, .arg = arg});
            else if (scriptError.empty())
                scriptError = where() + e;
        }};
    double nextTrace = cl.trace;
    int reportedLoad = 0;
    bool matchEnded = false;
    const long frames = replay ? static_cast<long>(replay->frames.size()) : cl.frames;
    for (frame = 1; frame <= frames; ++frame) {
        if (scene.loadCount() != reportedLoad && scene.FindObjectOfType<GameManager>()) {
            // Each scene load is one match: a fresh reporter listens to it.
            reportedLoad = scene.loadCount();
            auto& reporter = scene.CreateObject("MatchReporter").AddComponent<MatchReporter>();
            reporter.matchNumber = reportedLoad;
            reporter.print = [&](const std::string& line) {
                std::puts(line.c_str());
                matchEnded = true;
            };
        }
        if (script)
            script->Feed(frame, scene.clock().time(), scene.input(), actions);
        if (replay)
            FeedReplayEvents(replay->frames[frame - 1].before, scene.input(), actions);
        if (!scriptError.empty())
            break;
        scene.input().SetOverUi(PointerOverUi(scene, scene.input().nextPointerPosition()));
        const float dt = replay ? replay->frames[frame - 1].dt : kFrameTime;
        if (recorder)
            recorder->StartFrame(dt, scene.input());
        scene.Frame(dt);
        if (replay) {
            afterFrame = true;
            FeedReplayEvents(replay->frames[frame - 1].after, scene.input(), actions);
            afterFrame = false;
            if (!scriptError.empty())
                break;
        }
        if (recorder && std::exchange(matchEnded, false) && !recorder->Save(&error))
            std::fprintf(stderr, "inkblade: %s\n", error.c_str());
        if (cl.trace > 0 && scene.clock().time() + 1e-6 >= nextTrace) {
            nextTrace += cl.trace;
            if (const std::string line = TraceLine(scene); !line.empty())
                std::puts(line.c_str());
        }
    }
    if (!scriptError.empty()) {
        result.line = scriptError;
        return result;
    }
    if (recorder && !recorder->Save(&error)) {
        result.line = error;
        return result;
    }
    // "-": a run without a data folder keeps its progress in memory by
    // design, so nothing was asked to be saved, and nothing failed.
    const char* saved = "-";
    if (settings.persistent()) {
        saved = settings.RetrySave() ? "1" : "0";
        result.saveError = settings.saveError();
    }
    char line[320];
    std::snprintf(
        line, sizeof line,
        "result frames=%ld time=%.3f objects=%zu bodies=%d level=%d win=%d digest=%s saved=%s",
        frames, scene.clock().time(), scene.objectCount(), scene.physics().bodyCount(),
        settings.GetInt("Level", 0), settings.GetInt("Win", 0), SceneDigest(scene).c_str(), saved);
    result.ok = true;
    result.line = line;
    return result;
}

}  // namespace ink
