#include "app/HeadlessRun.h"

#include <cstdio>
#include <cstring>

#include "platform/Physics2D.h"
#include "platform/Scene.h"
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
    Scene scene(SceneSetup{cl.assets, &types, cl.seed});
    std::string error;
    const bool loaded = cl.scene.empty() ? scene.LoadInitial(&error) : scene.LoadFile(cl.scene, &error);
    if (!loaded) {
        result.line = error;
        return result;
    }
    std::string clickError;
    auto click = [&](const std::string& path) {
        if (!scene.Find(path) && clickError.empty())
            clickError = "script: no interface button at \"" + path + "\"";
    };
    for (long frame = 1; frame <= cl.frames; ++frame) {
        if (script) script->Feed(frame, scene.clock().time(), scene.input(), click);
        if (!clickError.empty()) {
            result.line = clickError;
            return result;
        }
        scene.Frame(kFrameTime);
    }
    char line[256];
    std::snprintf(line, sizeof line, "result frames=%ld time=%.3f objects=%zu bodies=%d digest=%s",
                  cl.frames, scene.clock().time(), scene.objectCount(), scene.physics().bodyCount(),
                  SceneDigest(scene).c_str());
    result.ok = true;
    result.line = line;
    return result;
}

}  // namespace ink
