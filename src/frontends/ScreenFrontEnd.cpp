#include "frontends/ScreenFrontEnd.h"

#include <cstdio>

#include "app/CommandLine.h"
#include "app/SceneDigest.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

namespace ink {

ScreenFrontEnd::ScreenFrontEnd(Session& session, Screen& screen, const CommandLine& cl)
    : session_(session), screen_(screen), cl_(cl) {}

ScreenFrontEnd::~ScreenFrontEnd() {
    if (!drawing_)
        return;
    painter_.Shutdown();
    renderer_.Shutdown();
}

bool ScreenFrontEnd::InitDrawing(const std::string& font) {
    drawing_ = renderer_.Init() && painter_.Init(font);
    return drawing_;
}

Input& ScreenFrontEnd::pointer() {
    return session_.replay() ? ignoredPointer_ : session_.scene().input();
}

bool ScreenFrontEnd::Start(const SessionSetup& setup) {
    canQuit_ = setup.canQuit;
    if (!session_.Start(setup)) {
        std::fprintf(stderr, "inkblade: %s\n", session_.error().c_str());
        return false;
    }
    screen_.Pump(pointer());  // the screen size before anything reads it
    if (!session_.Load()) {
        std::fprintf(stderr, "inkblade: %s\n", session_.error().c_str());
        return false;
    }
    RouteWidgets();
    last_ = screen_.Now();
    return true;
}

void ScreenFrontEnd::RouteWidgets() {
    // A replay holds the widgets' clicks and typing itself.
    if (session_.replay())
        return;
    hooks_.before = [this] {
        screen_.BeforeWidgets(session_.scene());
        widgets_.BeforeFrame(session_.scene(), screen_);
    };
    hooks_.after = [this] {
        widgets_.AfterFrame(session_.scene(), screen_, typing_, session_.recorder());
    };
}

/// Back and the loss of focus, for the frame about to run: false when back
/// is to end the run, as it does where the game can end itself in a replay,
/// whose pauses are its own, and in a scene without a pause panel. A script
/// plays the same match whether it is seen or not, so losing focus leaves it
/// running.
bool ScreenFrontEnd::PressKeys(const ScreenEvents& events) {
    if (session_.replay())
        return !(canQuit_ && events.backs > 0);
    for (int i = 0; i < events.backs; ++i)
        if (!session_.PressKey(kBackKey) && canQuit_)
            return false;
    if (events.focusLost && !session_.scripted())
        session_.PressKey(kFocusLostKey);
    return true;
}

void ScreenFrontEnd::Draw() {
    const glm::ivec2 size = screen_.drawableSize();
    renderer_.Draw(session_.scene(), size.x, size.y);
    // Each change retries the save; the notice goes once one goes through.
    const std::string& settingsError = session_.settings().saveError();
    const std::string why = settingsError.empty() ? screen_.storageError() : settingsError;
    painter_.SetNotice(why.empty() ? std::string() : "Progress could not be saved: " + why);
    painter_.Draw(session_.scene(), size.x, size.y, dt_, widgets_.focused());
}

ScreenFrontEnd::Outcome ScreenFrontEnd::Frame() {
    start_ = screen_.Now();
    ScreenEvents events = screen_.Pump(pointer());
    if (events.contextRestored && !(renderer_.Init() && painter_.RemakeDrawing()))
        std::fprintf(stderr, "inkblade: cannot draw again after the GL context came back\n");
    if (events.quit || session_.ReplayEnded() || session_.quitAsked() || !PressKeys(events))
        return Outcome::Done;
    typing_ = std::move(events.typing);
    dt_ = session_.NextFrameTime(static_cast<float>(start_ - last_));
    last_ = start_;
    const double runStart = screen_.Now();
    if (!session_.RunFrame(dt_, hooks_)) {
        std::fprintf(stderr, "inkblade: %s\n", session_.error().c_str());
        return Outcome::Failed;
    }
    if (session_.TakeReplayRequest())
        screen_.OfferReplay(session_);
    const double drawStart = screen_.Now();
    if (screen_.canDraw())
        Draw();
    const double drawEnd = screen_.Now();
    screen_.Present(session_);
    const Scene& scene = session_.scene();
    const double now = scene.clock().time();
    if (cl_.stats) {
        const double physics = scene.lastPhysicsSeconds();
        stats_.Add({.whole = screen_.Now() - start_,
                    .logic = drawStart - runStart - physics,
                    .physics = physics,
                    .drawing = drawEnd - drawStart});
        stats_.PrintIfDue(now);
    }
    return cl_.quitAfter > 0 && now >= cl_.quitAfter ? Outcome::Done : Outcome::Going;
}

void ScreenFrontEnd::PrintEndLine() {
    std::printf("end frames=%ld time=%.3f digest=%s\n", session_.frame(),
                session_.scene().clock().time(), SceneDigest(session_.scene()).c_str());
    std::fflush(stdout);
}

}  // namespace ink
