#include "app/WindowRun.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "app/HeadlessRun.h"
#include "app/Replay.h"
#include "app/Session.h"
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

std::filesystem::path UserDataFolder(const CommandLine& cl) {
    if (!cl.dataDir.empty())
        return cl.dataDir;
    char* pref = SDL_GetPrefPath("Inkblade", "Inkblade");
    std::filesystem::path folder = pref ? pref : ".";
    SDL_free(pref);
    return folder;
}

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

/// Frame times, the whole frame (buffer swap included) and its parts,
/// summarised every few seconds.
class FrameStats {
public:
    struct Frame {
        double whole = 0, logic = 0, physics = 0, drawing = 0;
    };
    void Add(const Frame& f) { frames_.push_back(f); }
    void PrintIfDue(double now) {
        if (now < next_)
            return;
        next_ = now + 5.0;
        if (frames_.empty())
            return;
        std::printf("stats frames=%zu frame %s logic %s physics %s drawing %s\n", frames_.size(),
                    Summary(&Frame::whole).c_str(), Summary(&Frame::logic).c_str(),
                    Summary(&Frame::physics).c_str(), Summary(&Frame::drawing).c_str());
        std::fflush(stdout);
        frames_.clear();
    }

private:
    std::string Summary(double Frame::*part) const {
        std::vector<double> v;
        v.reserve(frames_.size());
        for (const Frame& f : frames_)
            v.push_back(f.*part);
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2];
        const double p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
        char text[64];
        std::snprintf(text, sizeof text, "median=%.2fms p99=%.2fms", median * 1e3, p99 * 1e3);
        return text;
    }
    std::vector<Frame> frames_;
    double next_ = 5.0;
};

/// Routes the pointer to interface buttons and the text field: a button is
/// clicked when a press that began on it, while it was shown, is let go on
/// it. What a press landed on is decided before its frame runs, so a button
/// that the same frame brings up (START, when the release of a quick tap
/// ends the stroke) takes no click from it. What a click does to the scene
/// goes into the replay as following the frame.
class WidgetInput {
public:
    void BeforeFrame(Scene& scene, SdlWindow& window) {
        const Input& in = scene.input();
        if (!in.pointerDownPending())
            return;
        const glm::vec2 p = in.nextPointerPosition();
        pressed_ = Hit<UiButton>(scene, p);
        UiTextField* field = Hit<UiTextField>(scene, p);
        if (field != focused_.get()) {
            focused_ = field;
            window.StartTextInput(field != nullptr);
        }
    }

    void AfterFrame(Scene& scene, SdlWindow& window, const SdlWindow::Events& events,
                    ReplayRecorder* recorder) {
        auto setText = [&](UiTextField& field, std::string text) {
            field.SetText(text);
            if (recorder)
                recorder->RecordAfterFrame({.kind = ReplayEvent::Kind::Type,
                                            .target = field.gameObject().Path(),
                                            .text = std::move(text)});
        };
        const Input& in = scene.input();
        if (in.GetPointerUp()) {
            UiButton* button = pressed_.get();
            if (button && button == Hit<UiButton>(scene, in.pointerPosition()) && button->Click() &&
                recorder)
                recorder->RecordAfterFrame(
                    {.kind = ReplayEvent::Kind::Click, .target = button->gameObject().Path()});
            pressed_ = nullptr;
        }
        if (UiTextField* field = focused_.get()) {
            std::string text = field->text;
            for (int i = 0; i < events.backspaces && !text.empty(); ++i) {
                // Drop one whole UTF-8 character.
                std::size_t cut = text.size() - 1;
                while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                    --cut;
                text.erase(cut);
                setText(*field, text);
            }
            for (char c : events.typed) {
                if (field->maxLength > 0 &&
                    static_cast<int>(field->text.size()) >= field->maxLength)
                    break;
                setText(*field, field->text + c);
            }
            if (events.enter) {
                focused_ = nullptr;
                window.StartTextInput(false);
            }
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

}  // namespace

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

// Too long: the window's set-up, and around the session's frame its drawing, screenshots,
// stats and pacing.
// NOLINTNEXTLINE(readability-function-size)
int RunWindow(const CommandLine& cl, const TypeRegistry& types) {
    Session session(cl, types);
    if (!session.error().empty()) {
        std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
        return 1;
    }
    const bool replay = session.replay().has_value();
    SdlWindow window;
    std::string error;
    const glm::ivec2 openSize = replay ? session.replay()->screen : glm::ivec2{cl.width, cl.height};
    if (!window.Open("Inkblade", openSize.x, openSize.y, cl.msaa, &error)) {
        std::fprintf(stderr, "inkblade: %s\n", error.c_str());
        return 1;
    }
    GlRenderer renderer;
    UiPainter painter;
    if (!renderer.Init() || !painter.Init(kFont)) {
        std::fprintf(stderr, "inkblade: cannot set up drawing (OpenGL 3.3 and %s are needed)\n",
                     kFont);
        return 1;
    }
    const std::filesystem::path data = UserDataFolder(cl);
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
    Scene& scene = session.scene();
    SettingsStore& settings = session.settings();
    // A replay feeds the scene's input itself; the player's pointer goes nowhere.
    Input ignoredPointer;
    Input& pointer = replay ? ignoredPointer : scene.input();
    window.Pump(pointer);  // the screen size before anything reads it
    if (!session.Load()) {
        std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
        return 1;
    }
    auto saveReplay = [&] {
        std::string e;
        if (!session.SaveRecording(&e))
            std::fprintf(stderr, "inkblade: %s\n", e.c_str());
    };

    WidgetInput widgets;
    FrameStats stats;
    Screenshots shots(cl.screenshots, data);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    bool failed = false;
    SdlWindow::Events events;
    FrameHooks hooks;
    if (!replay) {
        // A replay holds the widgets' clicks and typing itself.
        hooks.before = [&] { widgets.BeforeFrame(scene, window); };
        hooks.after = [&] { widgets.AfterFrame(scene, window, events, session.recorder()); };
    }
    for (;;) {
        const auto start = Clock::now();
        events = window.Pump(pointer);
        if (events.quit || session.ReplayEnded())
            break;
        const float dt = session.NextFrameTime(std::chrono::duration<float>(start - last).count());
        last = start;
        const auto logicStart = Clock::now();
        if (!session.RunFrame(dt, hooks)) {
            std::fprintf(stderr, "inkblade: %s\n", session.error().c_str());
            failed = true;
            break;
        }
        const long frame = session.frame();
        const double frameSeconds =
            std::chrono::duration<double>(Clock::now() - logicStart).count();
        const auto drawStart = Clock::now();
        const glm::ivec2 size = window.drawableSize();
        renderer.Draw(scene, size.x, size.y);
        // Each change retries the save; the notice goes once one goes through.
        painter.SetNotice(settings.saveError().empty()
                              ? std::string()
                              : "Progress could not be saved: " + settings.saveError());
        painter.Draw(scene, size.x, size.y, dt, widgets.focused());
        const double drawSeconds = std::chrono::duration<double>(Clock::now() - drawStart).count();

        const double now = scene.clock().time();
        shots.Take(window, now, events.screenshot);
        window.Swap();
        if (frame == 1) {
            // What drives the window from outside waits for this line: from
            // here on the window is on screen and takes input.
            std::puts("ready");
            std::fflush(stdout);
        }
        if (cl.stats) {
            stats.Add({.whole = std::chrono::duration<double>(Clock::now() - start).count(),
                       .logic = frameSeconds - scene.lastPhysicsSeconds(),
                       .physics = scene.lastPhysicsSeconds(),
                       .drawing = drawSeconds});
            stats.PrintIfDue(now);
        }
        if (cl.quitAfter > 0 && now >= cl.quitAfter)
            break;
        // Without vertical sync (a virtual display) keep to the target rate.
        const double budget = replay ? dt : 1.0 / std::max(scene.targetFrameRate, 1);
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        if (!session.scripted() && spent < budget)
            SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
    }
    saveReplay();
    if (!failed) {
        // What the session came to, as a headless run's result line has it, to compare the two.
        std::printf("end frames=%ld time=%.3f digest=%s\n", session.frame(), scene.clock().time(),
                    SceneDigest(scene).c_str());
        std::fflush(stdout);
    }
    painter.Shutdown();
    renderer.Shutdown();
    const int saved = ReportFinalSave(settings);
    return failed ? 1 : saved;
}

}  // namespace ink
