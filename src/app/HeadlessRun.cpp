#include "app/HeadlessRun.h"

#include <cstdio>
#include <cstring>

#include "app/MatchReporter.h"
#include "app/MatchTrace.h"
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
        for (std::size_t i = 0; i < n; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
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
        for (float f : {p.x, p.y, p.z, r.w, r.x, r.y, r.z}) d.Add(f);
    }
    for (const GameObject* child : o.children()) DigestTree(*child, d);
}

/// Calls an operation on the scene's first component of its type.
bool CallOperation(Scene& scene, const std::string& name, bool arg, std::string* error) {
    const OperationRef op = OperationRef::Find(scene.types(), name, error);
    if (!op) return false;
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
    for (const GameObject* root : scene.Roots()) DigestTree(*root, d);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(d.value()));
    return text;
}

HeadlessResult RunHeadless(const CommandLine& cl, const TypeRegistry& types) {
    HeadlessResult result;
    std::optional<InputScript> script;
    if (!cl.script.empty()) {
        script = InputScript::Load(cl.script, &result.line);
        if (!script) return result;
    }
    // Headless runs keep progress only where --data-dir says, never in the player's folder.
    SettingsStore settings(cl.dataDir);
    Analytics analytics(cl.dataDir.empty() ? std::filesystem::path() : cl.dataDir / "analytics.jsonl");
    RecordingHaptics haptics;
    Services services{&settings, &analytics, &haptics, nullptr};

    Scene scene(SceneSetup{cl.assets, &types, cl.seed, services});
    std::string error;
    const bool loaded = cl.scene.empty() ? scene.LoadInitial(&error) : scene.LoadFile(cl.scene, &error);
    if (!loaded) {
        result.line = error;
        return result;
    }
    std::string scriptError;
    const InputScript::Actions actions{
        [&](const std::string& path) {
            // A hidden button is a click the player could not make: noted, not fatal,
            // since when a match ends depends on how it went.
            std::string e;
            if (ClickButton(scene, path, &e)) return;
            if (!scene.Find(path) && scriptError.empty())
                scriptError = "script: " + e;
            else
                std::fprintf(stderr, "inkblade: script: %s; click ignored\n", e.c_str());
        },
        [&](const std::string& path, const std::string& text) {
            GameObject* o = scene.Find(path);
            auto* field = o ? o->GetComponent<UiTextField>() : nullptr;
            if (field)
                field->SetText(text);
            else if (scriptError.empty())
                scriptError = "script: no text field at \"" + path + "\"";
        },
        [&](const std::string& name, bool arg) {
            std::string e;
            if (!CallOperation(scene, name, arg, &e) && scriptError.empty()) scriptError = "script: " + e;
        }};
    double nextTrace = cl.trace;
    int reportedLoad = 0;
    for (long frame = 1; frame <= cl.frames; ++frame) {
        if (scene.loadCount() != reportedLoad && scene.FindObjectOfType<GameManager>()) {
            // Each scene load is one match: a fresh reporter listens to it.
            reportedLoad = scene.loadCount();
            scene.CreateObject("MatchReporter").AddComponent<MatchReporter>().matchNumber = reportedLoad;
        }
        if (script) script->Feed(frame, scene.clock().time(), scene.input(), actions);
        if (!scriptError.empty()) {
            result.line = scriptError;
            return result;
        }
        scene.input().SetOverUi(PointerOverUi(scene, scene.input().nextPointerPosition()));
        scene.Frame(kFrameTime);
        if (cl.trace > 0 && scene.clock().time() + 1e-6 >= nextTrace) {
            nextTrace += cl.trace;
            if (const std::string line = TraceLine(scene); !line.empty()) std::puts(line.c_str());
        }
    }
    char line[320];
    std::snprintf(line, sizeof line,
                  "result frames=%ld time=%.3f objects=%zu bodies=%d level=%d win=%d digest=%s",
                  cl.frames, scene.clock().time(), scene.objectCount(), scene.physics().bodyCount(),
                  settings.GetInt("Level", 0), settings.GetInt("Win", 0), SceneDigest(scene).c_str());
    result.ok = true;
    result.line = line;
    return result;
}

}  // namespace ink
