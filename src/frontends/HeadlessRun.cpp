#include "frontends/HeadlessRun.h"

#include <cstdio>
#include <cstring>

#include "app/MatchTrace.h"
#include "app/SceneDigest.h"
#include "app/Session.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/headless/RecordingHaptics.h"

namespace ink {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

}  // namespace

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
    const long frames =
        session.replay() ? static_cast<long>(session.replay()->frames.size()) : cl.frames;
    // A script may quit on the pause panel, as a player does.
    while (session.frame() < frames && !session.quitAsked()) {
        if (!session.RunFrame(session.NextFrameTime(kFrameTime))) {
            result.line = session.error();
            return result;
        }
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
        saved = settings.RetrySave() ? "1" : "0";
        result.saveError = settings.saveError();
    }
    char line[320];
    std::snprintf(
        line, sizeof line,
        "result frames=%ld time=%.3f objects=%zu bodies=%d level=%d win=%d digest=%s saved=%s",
        session.frame(), scene.clock().time(), scene.objectCount(), scene.physics().bodyCount(),
        settings.GetInt("Level", 0), settings.GetInt("Win", 0), SceneDigest(scene).c_str(), saved);
    result.ok = true;
    result.line = line;
    return result;
}

}  // namespace ink
