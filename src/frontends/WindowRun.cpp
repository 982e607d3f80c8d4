// The window front end of a session: it pumps the window's events into the
// scene's input, routes the pointer to the widgets, draws, takes
// screenshots, prints frame time figures and keeps to the frame rate. The
// session decides everything else.
#include "frontends/WindowRun.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "app/SceneDigest.h"
#include "app/Session.h"
#include "frontends/FrameStats.h"
#include "frontends/WidgetInput.h"
#include "inputfiles/ReplayRecorder.h"
#include "platform/Haptics.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/gl/GlRenderer.h"
#include "platform/imgui/UiPainter.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlWindow.h"

namespace ink {

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/// A seed of its own for each launch: the clock and the process mixed.
std::uint64_t LaunchSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    std::seed_seq mix{static_cast<std::uint32_t>(now), static_cast<std::uint32_t>(now >> 32),
                      static_cast<std::uint32_t>(getpid()),
                      static_cast<std::uint32_t>(std::random_device{}())};
    std::uint32_t words[2];
    mix.generate(words, words + 2);
    return (std::uint64_t{words[0]} << 32) | words[1];
}

/// The window's keyboard, for the text fields.
class WindowKeyboard : public TextKeyboard {
public:
    explicit WindowKeyboard(SdlWindow& window) : window_(window) {}
    void Focus(const UiTextField* field) override { window_.StartTextInput(field != nullptr); }

private:
    SdlWindow& window_;
};

Typing TypingOf(const SdlWindow::Events& events) {
    return {.edits = events.edits, .enter = events.enter};
}

/// One last try at quit, then the outcome on standard error: 1 when the
/// player's progress is not on disk. A replay's progress is in memory only.
int ReportFinalSave(SettingsStore& settings) {
    if (!settings.persistent())
        return 0;
    if (settings.RetrySave()) {
        std::fprintf(stderr, "inkblade: progress saved to %s\n", settings.file().c_str());
        return 0;
    }
    std::fprintf(stderr, "inkblade: progress could not be saved: %s\n",
                 settings.saveError().c_str());
    return 1;
}

/// The screenshots a run takes: those the command line asked for at their
/// game time, and one into the data folder for each F12, named in turn.
class Screenshots {
public:
    Screenshots(std::vector<std::pair<double, std::filesystem::path>> planned,
                std::filesystem::path folder)
        : planned_(std::move(planned)), folder_(std::move(folder)) {}

    /// Takes what is due at game time `now` of the frame just drawn.
    void Take(const SdlWindow& window, double now, bool f12) {
        for (auto it = planned_.begin(); it != planned_.end();) {
            if (now + 1e-6 < it->first) {
                ++it;
                continue;
            }
            Save(window, it->second);
            it = planned_.erase(it);
        }
        if (!f12)
            return;
        const auto file = folder_ / ("screenshot-" + std::to_string(++count_) + ".png");
        if (Save(window, file)) {
            std::printf("screenshot %s\n", file.c_str());
            std::fflush(stdout);
        }
    }

private:
    static bool Save(const SdlWindow& window, const std::filesystem::path& file) {
        std::string error;
        if (window.SaveScreenshot(file, &error))
            return true;
        std::fprintf(stderr, "inkblade: %s\n", error.c_str());
        return false;
    }

    std::vector<std::pair<double, std::filesystem::path>> planned_;
    std::filesystem::path folder_;
    int count_ = 0;
};

/// The window and what draws into it, shut down together.
class WindowView {
public:
    WindowView() = default;
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;
    ~WindowView() {
        if (!drawing_)
            return;
        painter.Shutdown();
        renderer.Shutdown();
    }

    bool Open(glm::ivec2 size, int msaa, std::string* error) {
        if (!window.Open("Inkblade", size.x, size.y, msaa, error))
            return false;
        drawing_ = renderer.Init() && painter.Init(kFont);
        if (!drawing_)
            *error = std::string("cannot set up drawing (OpenGL 3.3 and ") + kFont + " are needed)";
        return drawing_;
    }

    /// Draws the frame just run; returns how long it took in seconds.
    double Draw(Scene& scene, const SettingsStore& settings, float dt, const UiTextField* focused) {
        const auto start = std::chrono::steady_clock::now();
        const glm::ivec2 size = window.drawableSize();
        renderer.Draw(scene, size.x, size.y);
        // Each change retries the save; the notice goes once one goes through.
        painter.SetNotice(settings.saveError().empty()
                              ? std::string()
                              : "Progress could not be saved: " + settings.saveError());
        painter.Draw(scene, size.x, size.y, dt, focused);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    SdlWindow window;
    GlRenderer renderer;
    UiPainter painter;

private:
    bool drawing_ = false;
};

/// Escape and the loss of focus, for the frame about to run: false when
/// Escape is to end the run, as it does in a replay, whose pauses are its
/// own, and in a scene without a pause panel. A script plays the same match
/// wherever its window is, so losing focus leaves it running.
bool PressKeys(Session& session, const SdlWindow::Events& events) {
    if (session.replay())
        return !events.back;
    if (events.back && !session.PressKey(kBackKey))
        return false;
    if (events.focusLost && !session.scripted())
        session.PressKey(kFocusLostKey);
    return true;
}

/// Plays the session's frames in the window until the player quits (the
/// pause panel's quit, or closing the window), the replay ends, --quit-after's game time has passed
/// or a frame fails (false).
bool PlayFrames(Session& session, WindowView& view, Input& pointer, const CommandLine& cl,
                const std::filesystem::path& data) {
    using Clock = std::chrono::steady_clock;
    const bool replay = session.replay().has_value();
    Scene& scene = session.scene();
    WidgetInput widgets;
    WindowKeyboard keyboard(view.window);
    FrameStats stats;
    Screenshots shots(cl.screenshots, data);
    SdlWindow::Events events;
    FrameHooks hooks;
    if (!replay) {
        // A replay holds the widgets' clicks and typing itself.
        hooks.before = [&] { widgets.BeforeFrame(scene, keyboard); };
        hooks.after = [&] {
            widgets.AfterFrame(scene, keyboard, TypingOf(events), session.recorder());
        };
    }
    for (auto last = Clock::now();;) {
        const auto start = Clock::now();
        events = view.window.Pump(pointer);
        if (events.quit || session.ReplayEnded() || session.quitAsked())
            return true;
        if (!PressKeys(session, events))
            return true;
        const float dt = session.NextFrameTime(std::chrono::duration<float>(start - last).count());
        last = start;
        const auto logicStart = Clock::now();
        if (!session.RunFrame(dt, hooks)) {
            std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
            return false;
        }
        const double logicSeconds =
            std::chrono::duration<double>(Clock::now() - logicStart).count();
        const double drawSeconds = view.Draw(scene, session.settings(), dt, widgets.focused());
        const double now = scene.clock().time();
        shots.Take(view.window, now, events.screenshot);
        view.window.Swap();
        if (session.frame() == 1) {
            // What drives the window from outside waits for this line: from
            // here on the window is on screen and takes input.
            std::puts("ready");
            std::fflush(stdout);
        }
        if (cl.stats) {
            stats.Add({.whole = std::chrono::duration<double>(Clock::now() - start).count(),
                       .logic = logicSeconds - scene.lastPhysicsSeconds(),
                       .physics = scene.lastPhysicsSeconds(),
                       .drawing = drawSeconds});
            stats.PrintIfDue(now);
        }
        if (cl.quitAfter > 0 && now >= cl.quitAfter)
            return true;
        // Without vertical sync (a virtual display) keep to the target rate.
        const double budget = replay ? dt : 1.0 / std::max(scene.targetFrameRate, 1);
        if (!session.scripted())
            SdlWindow::Sleep(budget - std::chrono::duration<double>(Clock::now() - start).count());
    }
}

int Failed(const std::string& error) {
    std::fprintf(stderr, "inkblade: %s\n", error.c_str());
    return 1;
}

}  // namespace

int RunWindow(const CommandLine& cl, const TypeRegistry& types) {
    Session session(cl, types);
    if (!session.error().empty())
        return Failed(session.error());
    const bool replay = session.replay().has_value();
    WindowView view;
    std::string error;
    const glm::ivec2 size = replay         ? session.replay()->screen
                            : cl.sizeGiven ? glm::ivec2{cl.width, cl.height}
                                           : SdlWindow::DefaultSize({cl.width, cl.height});
    if (!view.Open(size, cl.msaa, &error))
        return Failed(error);
    const std::filesystem::path data =
        cl.dataDir.empty() ? SdlWindow::UserDataFolder("Inkblade", "Inkblade") : cl.dataDir;
    std::unique_ptr<HapticDevice> haptics = MakeControllerHaptics();
    SdlAudio audio(cl.assets);
    // Every session the player plays is recorded; a replay records nothing.
    const std::filesystem::path record =
        replay ? std::filesystem::path()
               : (cl.record.empty() ? NewReplayFile(data / "replays") : cl.record);
    session.Start({.dataDir = data,
                   .seed = LaunchSeed(),
                   .record = record,
                   .haptics = haptics.get(),
                   .audio = &audio});
    // A replay feeds the scene's input itself; the player's pointer goes nowhere.
    Input ignoredPointer;
    Input& pointer = replay ? ignoredPointer : session.scene().input();
    view.window.Pump(pointer);  // the screen size before anything reads it
    if (!session.Load())
        return Failed(session.error());

    const bool played = PlayFrames(session, view, pointer, cl, data);
    if (std::string e; !session.SaveRecording(&e))
        std::fprintf(stderr, "inkblade: %s\n", e.c_str());
    if (played) {
        // What the session came to, as a headless run's result line has it, to compare the two.
        std::printf("end frames=%ld time=%.3f digest=%s\n", session.frame(),
                    session.scene().clock().time(), SceneDigest(session.scene()).c_str());
        std::fflush(stdout);
    }
    const int saved = ReportFinalSave(session.settings());
    return played ? saved : 1;
}

}  // namespace ink
