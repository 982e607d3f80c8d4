/*
 * Sets up one heap-held game for a web page and then hands the main loop a callback that runs it
 * frame by frame. A frame pumps browser events into the scene's input, runs the session, draws,
 * and reports whether to go on. The widget hooks run inside the session's frame call: the one
 * before it settles what a press lands on, the one after it finishes the click and applies typed
 * text. In a replay the browser's pointer goes to a throwaway input and the hooks stay empty.
 * Set-up order matters: canvas, drawing, session start, a first pump, then load.
 */
#include "app/WebRun.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/HeadlessRun.h"
#include "app/Session.h"
#include "platform/Haptics.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/gl/GlRenderer.h"
#include "platform/imgui/UiPainter.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebHaptics.h"
#include "platform/web/WebPage.h"

namespace ink {

namespace {

/// Preloaded into the page's file system from the machine that built it.
constexpr const char* kFont = "/fonts/DejaVuSans-Bold.ttf";

/// Routes the pointer to interface buttons and the text field as the
/// desktop window does: a button is clicked when a press that began on it,
/// while shown, is let go on it, and what a press landed on is decided before
/// its frame runs. Typing arrives as the keyboard input's whole text.
class WebWidgets {
public:
    // The field areas go to the canvas on every call, ahead of the early return, so they follow
    // fields that move, appear or vanish even when nothing is pressed. Each area is a pair of
    // corners: centre (200, 50) with size (100, 20) gives (150, 40) to (250, 60).
    void BeforeFrame(Scene& scene, WebCanvas& canvas) {
        std::vector<WebCanvas::Area> areas;
        for (UiTextField* field : scene.FindObjectsOfType<UiTextField>()) {
            const glm::vec2 c = field->screenCenter(), half = field->screenSize() * 0.5f;
            areas.push_back({c - half, c + half});
        }
        canvas.SetTextFieldAreas(std::move(areas));
        const Input& in = scene.input();
        if (!in.pointerDownPending())
            return;
        // This is the position the coming frame will take up, not the one the scene has now. Both
        // hits are looked up here, against the widgets as they stood when the press was made.
        const glm::vec2 p = in.nextPointerPosition();
        pressed_ = Hit<UiButton>(scene, p);
        UiTextField* field = Hit<UiTextField>(scene, p);
        // Pressing the field that already has focus changes nothing, so the keyboard input is not
        // restarted with its text. A press anywhere else gives a null field, which ends typing.
        if (field != focused_.get()) {
            focused_ = field;
            if (field)
                canvas.StartTextInput(true, field->text, field->maxLength);
            else
                canvas.StartTextInput(false);
        }
    }

    void AfterFrame(Scene& scene, WebCanvas& canvas, const WebCanvas::Events& events,
                    ReplayRecorder* recorder) {
        const Input& in = scene.input();
        if (in.GetPointerUp()) {
            // A press on one button let go on another fails the comparison and clicks neither.
            // Only a click that the button accepts, by returning true, is recorded.
            UiButton* button = pressed_.get();
            if (button && button == Hit<UiButton>(scene, in.pointerPosition()) && button->Click() &&
                recorder)
                recorder->RecordAfterFrame(
                    {.kind = ReplayEvent::Kind::Click, .target = button->gameObject().Path()});
            // Cleared on every release, clicked or not, so that an old press cannot pair with a
            // later release.
            pressed_ = nullptr;
        }
        UiTextField* field = focused_.get();
        // The keyboard input reports its whole text, so equal text means no change and is not
        // recorded again. The record takes the field's text after SetText, which is what the scene
        // really holds.
        if (field && events.text && *events.text != field->text) {
            field->SetText(*events.text);
            if (recorder)
                recorder->RecordAfterFrame({.kind = ReplayEvent::Kind::Type,
                                            .target = field->gameObject().Path(),
                                            .text = field->text});
        }
        // Enter is handled after the text, so typing that arrives in the same frame as Enter still
        // reaches the field.
        if (field && events.enter) {
            focused_ = nullptr;
            canvas.StartTextInput(false);
        }
    }
    const UiTextField* focused() const { return focused_.get(); }

private:
    template <class T>
    static T* Hit(Scene& scene, glm::vec2 p) {
        T* found = nullptr;
        for (T* e : scene.FindObjectsOfType<T>())
            if (e->Contains(p))
                found = e;  // the last drawn is on top
        return found;
    }
    Ref<UiButton> pressed_;
    Ref<UiTextField> focused_;
};

/// Frame times (the whole frame and its logic, physics and drawing) as the
/// window's --stats prints them, every five seconds of game time.
class WebStats {
public:
    struct Frame {
        double whole = 0, logic = 0, physics = 0, drawing = 0;
    };
    void Add(const Frame& f, double now) {
        // Stored before the time check, so the list holds at least this frame whenever a summary
        // is made; Summary indexes into it and needs one.
        frames_.push_back(f);
        if (now < next_)
            return;
        // Counted from the present time, not from the missed mark: a line printed at 5.3 s makes
        // the next one due at 10.3 s.
        next_ = now + 5.0;
        std::printf("stats frames=%zu frame %s logic %s physics %s drawing %s\n", frames_.size(),
                    Summary(&Frame::whole).c_str(), Summary(&Frame::logic).c_str(),
                    Summary(&Frame::physics).c_str(), Summary(&Frame::drawing).c_str());
        std::fflush(stdout);
        frames_.clear();
    }

private:
    // The member pointer picks which of the four times to summarise, so one function serves them
    // all. It sorts a copy and leaves the frames in their order.
    std::string Summary(double Frame::*part) const {
        std::vector<double> v;
        v.reserve(frames_.size());
        for (const Frame& f : frames_)
            v.push_back(f.*part);
        std::sort(v.begin(), v.end());
        char text[64];
        // With 300 frames the median is entry 150 and p99 is entry 297; with a single frame both
        // are entry 0. Times are kept in seconds and printed in milliseconds.
        std::snprintf(text, sizeof text, "median=%.2fms p99=%.2fms", v[v.size() / 2] * 1e3,
                      v[std::min(v.size() - 1, v.size() * 99 / 100)] * 1e3);
        return text;
    }
    std::vector<Frame> frames_;
    double next_ = 5.0;
};

/// Everything a page's game holds; it lives as long as the page.
struct WebGame {
    // The session and the audio are built from the member copy of the command line, so that copy
    // must stay declared ahead of them: members are initialised in declaration order.
    WebGame(const CommandLine& commandLine, const TypeRegistry& types)
        : cl(commandLine), session(cl, types), audio(cl.assets) {}

    bool Frame();
    void Draw(float dt);

    CommandLine cl;
    Session session;
    WebCanvas canvas;
    GlRenderer renderer;
    UiPainter painter;
    SdlAudio audio;
    std::unique_ptr<HapticDevice> haptics = MakeWebHaptics();
    WebWidgets widgets;
    WebStats stats;
    // Filled by the pump at the start of Frame and read by the after hook later in the same frame,
    // which is why it is a member and not a local.
    WebCanvas::Events events;
    FrameHooks hooks;
    // When the previous frame started, in WebNow's milliseconds.
    double last = 0;
    bool shown = false;
};

void WebGame::Draw(float dt) {
    const glm::ivec2 size = canvas.drawableSize();
    renderer.Draw(session.scene(), size.x, size.y);
    const std::string& settingsError = session.settings().saveError();
    const std::string storageError = WebStorageError();
    // A settings error takes precedence over a storage error. With neither, the notice is set to
    // an empty string, which replaces an earlier message once saving works again.
    const std::string& why = settingsError.empty() ? storageError : settingsError;
    painter.SetNotice(why.empty() ? std::string() : "Progress could not be saved: " + why);
    painter.Draw(session.scene(), size.x, size.y, dt, widgets.focused());
}

bool WebGame::Frame() {
    const double start = WebNow();
    Scene& scene = session.scene();
    Input ignoredPointer;
    events = canvas.Pump(session.replay() ? ignoredPointer : scene.input());
    // The interface drawing is remade only if the renderer came back first. A failure is reported
    // but does not end the game.
    if (events.contextRestored && !(renderer.Init() && painter.RemakeDrawing()))
        std::fprintf(stderr, "inkblade: cannot draw again after the GL context came back\n");
    // WebNow counts milliseconds and the session takes seconds, so a gap of 20 becomes 0.02.
    const float dt = session.NextFrameTime(static_cast<float>((start - last) / 1000.0));
    last = start;
    // A finished replay runs no further frame. That leaves ok false with no error text, so it ends
    // below without a message.
    const bool ok = !session.ReplayEnded() && session.RunFrame(dt, hooks);
    if (!ok && !session.error().empty())
        std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
    const double drawStart = WebNow();
    // While the GL context is lost only the drawing is skipped; the session has already run its
    // frame.
    if (!canvas.contextLost())
        Draw(dt);
    const double end = WebNow();
    if (!shown) {
        shown = true;
        WebFirstFrameShown();
    }
    const double now = scene.clock().time();
    if (cl.stats) {
        // Physics happens inside the logic span, so it is taken out of it: 6 ms up to the start of
        // drawing with 2 ms of physics counts as 4 ms of logic.
        const double physics = scene.lastPhysicsSeconds();
        stats.Add({.whole = (end - start) / 1000.0,
                   .logic = (drawStart - start) / 1000.0 - physics,
                   .physics = physics,
                   .drawing = (end - drawStart) / 1000.0},
                  now);
    }
    // A quitAfter of zero or less sets no time limit, and the frame limit counts only for scripted
    // sessions.
    const bool done = !ok || (cl.quitAfter > 0 && now >= cl.quitAfter) ||
                      (session.scripted() && session.frame() >= cl.frames);
    if (!done)
        return true;
    // What the session came to, as the window's end line has it, to compare
    // with a headless run of the same script.
    std::printf("end frames=%ld time=%.3f digest=%s\n", session.frame(), now,
                SceneDigest(scene).c_str());
    std::fflush(stdout);
    return false;
}

}  // namespace

int RunWeb(const CommandLine& cl, const TypeRegistry& types) {
    // The page may call its frames until the tab closes.
    auto* game = new WebGame(cl, types);
    Session& session = game->session;
    if (!session.error().empty()) {
        std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
        return 1;
    }
    std::string error;
    // A script's and a replay's pointer positions are pixels of their own screen size.
    const glm::ivec2 fixed = session.replay()     ? session.replay()->screen
                             : session.scripted() ? glm::ivec2{cl.width, cl.height}
                                                  : glm::ivec2{0, 0};
    // The steps stop at the first failure, so the renderer is set up only on an open canvas. Only
    // Open can fill in the error text; an empty one therefore points to the renderer or the font.
    if (!game->canvas.Open(fixed, &error) || !game->renderer.Init() || !game->painter.Init(kFont)) {
        std::fprintf(stderr, "inkblade: cannot set up drawing: %s\n",
                     error.empty() ? "no WebGL 2 or no font" : error.c_str());
        return 1;
    }
    if (!session.Start(
            {.dataDir = cl.dataDir.empty() ? kWebDataFolder : cl.dataDir,
             .seed = static_cast<std::uint64_t>(WebNow() * 1000.0) ^ 0x9E3779B97F4A7C15ull,
             .record = cl.record,
             .haptics = game->haptics.get(),
             .audio = &game->audio})) {
        std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
        return 1;
    }
    Input ignoredPointer;
    // Pumped once before loading so that the scene's input already has what the canvas reports
    // when Load runs.
    game->canvas.Pump(session.replay() ? ignoredPointer : session.scene().input());
    if (!session.Load()) {
        std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
        return 1;
    }
    // A replay brings its own clicks and typing, so hooks here would act on its presses a second
    // time.
    if (!session.replay()) {
        game->hooks.before = [game] {
            game->widgets.BeforeFrame(game->session.scene(), game->canvas);
        };
        game->hooks.after = [game] {
            game->widgets.AfterFrame(game->session.scene(), game->canvas, game->events,
                                     game->session.recorder());
        };
    }
    // Taken after loading, so the first frame's time step does not include the time spent loading.
    game->last = WebNow();
    RunWebMainLoop([game] { return game->Frame(); });
    return 0;
}

}  // namespace ink
