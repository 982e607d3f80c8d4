/*
 * Plays a session for a set number of frames and sums it up in one line that includes a hash of
 * the bodies' poses. RunHeadless starts and loads the session, steps it, prints trace lines on the
 * way, then saves the recording and the settings before it formats the result. An error in
 * starting, loading, stepping or saving the recording ends the run with ok false. A failed
 * settings save does not: it shows as saved=0 and in saveError.
 */
#include "app/HeadlessRun.h"

#include <cstdio>
#include <cstring>

#include "app/MatchTrace.h"
#include "app/Session.h"
#include "platform/Haptics.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"
#include "platform/Settings.h"

namespace ink {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

class Digest {
public:
    // Each byte is xored in before the multiply, so the order of the bytes counts as well as their
    // values. Feeding the same floats in another order gives another hash.
    void Add(const void* data, std::size_t n) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i)
            hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    // Hashes the bit pattern, not the number: a difference in the last bit changes the digest, and
    // 0.0 and -0.0 count as different.
    void Add(float f) { Add(&f, sizeof f); }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;  // FNV-1a
};

// Visits a parent before its children, in their stored order. An object without a Rigidbody2D adds
// nothing itself, but its children are still searched.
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

}  // namespace

std::string SceneDigest(Scene& scene) {
    Digest d;
    for (const GameObject* root : scene.Roots())
        DigestTree(*root, d);
    // Sixteen hex digits and the terminating null; the format pads with zeros, so the text has the
    // same length for every hash.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(d.value()));
    return text;
}

HeadlessResult RunHeadless(const CommandLine& cl, const TypeRegistry& types) {
    HeadlessResult result;
    Session session(cl, types);
    RecordingHaptics haptics;
    // Headless runs keep progress only where --data-dir says, never in the player's folder.
    if (!session.Start(
            {.dataDir = cl.dataDir, .seed = 1, .record = cl.record, .haptics = &haptics}) ||
        !session.Load()) {
        result.line = session.error();
        return result;
    }
    Scene& scene = session.scene();
    SettingsStore& settings = session.settings();
    double nextTrace = cl.trace;
    // With a replay its own length decides, and the frame count of the command line is ignored.
    const long frames =
        session.replay() ? static_cast<long>(session.replay()->frames.size()) : cl.frames;
    while (session.frame() < frames) {
        if (!session.RunFrame(session.NextFrameTime(kFrameTime))) {
            result.line = session.error();
            return result;
        }
        // The small margin keeps a line from slipping a frame when the summed clock lands just
        // under the mark. At most one line is printed per frame: with a trace of 0.5 they fall
        // near 0.5, 1.0 and 1.5, while an interval shorter than a frame gives one line a frame.
        if (cl.trace > 0 && scene.clock().time() + 1e-6 >= nextTrace) {
            nextTrace += cl.trace;
            if (const std::string line = TraceLine(scene); !line.empty())
                std::puts(line.c_str());
        }
    }
    if (std::string error; !session.SaveRecording(&error)) {
        result.line = error;
        return result;
    }
    // "-": a run without a data folder keeps its progress in memory by
    // design, so nothing was asked to be saved, and nothing failed.
    const char* saved = "-";
    if (settings.persistent()) {
        // RetrySave must run before saveError is read, so that the text describes this last
        // attempt.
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
