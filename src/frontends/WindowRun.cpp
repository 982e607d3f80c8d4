// The window front end of a session: SDL's events and keyboard, each frame
// swapped onto the screen with the screenshots due, the player's data folder
// and the frame rate kept to. The screen front end (ScreenFrontEnd.h) plays
// and draws the frames; the session decides everything else.
#include "frontends/WindowRun.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/Session.h"
#include "frontends/ScreenFrontEnd.h"
#include "inputfiles/ReplayRecorder.h"
#include "platform/Scene.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/sdl/ControllerHaptics.h"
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

/// The window as the screen front end sees it: SDL's events, the keyboard
/// for the text fields, and each frame swapped onto the screen with the
/// screenshots due.
class WindowScreen final : public Screen {
public:
    explicit WindowScreen(const CommandLine& cl) : cl_(cl) {}

    bool Open(glm::ivec2 size, std::string* error) {
        if (!window_.Open("Inkblade", size.x, size.y, cl_.msaa, error))
            return false;
        data_ =
            cl_.dataDir.empty() ? SdlWindow::UserDataFolder("Inkblade", "Inkblade") : cl_.dataDir;
        shots_.emplace(cl_.screenshots, data_);
        return true;
    }
    /// Where the player's data goes; known once the window is open.
    const std::filesystem::path& dataFolder() const { return data_; }

    ScreenEvents Pump(Input& pointer) override {
        SdlWindow::Events events = window_.Pump(pointer);
        screenshot_ = events.screenshot;
        return {.quit = events.quit,
                .backs = events.back ? 1 : 0,
                .focusLost = events.focusLost,
                .typing = {.edits = std::move(events.edits), .enter = events.enter}};
    }
    glm::ivec2 drawableSize() const override { return window_.drawableSize(); }
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Focus(const UiTextField* field) override { window_.StartTextInput(field != nullptr); }
    void Present(Session& session) override {
        shots_->Take(window_, session.scene().clock().time(), screenshot_);
        window_.Swap();
        if (session.frame() == 1) {
            // What drives the window from outside waits for this line: from
            // here on the window is on screen and takes input.
            std::puts("ready");
            std::fflush(stdout);
        }
    }

private:
    const CommandLine& cl_;
    SdlWindow window_;
    std::filesystem::path data_;
    std::optional<Screenshots> shots_;
    bool screenshot_ = false;
};

/// Plays the session's frames in the window until the player quits (the
/// pause panel's quit, Escape where it ends the run, or closing the window),
/// the replay ends, --quit-after's game time has passed or a frame fails
/// (false).
bool PlayFrames(Session& session, const WindowScreen& screen, ScreenFrontEnd& front) {
    for (;;) {
        const ScreenFrontEnd::Outcome outcome = front.Frame();
        if (outcome != ScreenFrontEnd::Outcome::Going)
            return outcome == ScreenFrontEnd::Outcome::Done;
        // Without vertical sync (a virtual display) keep to the target rate.
        const double budget = session.replay() ? front.frameTime()
                                               : 1.0 / std::max(session.scene().targetFrameRate, 1);
        if (!session.scripted())
            SdlWindow::Sleep(budget - (screen.Now() - front.frameStart()));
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
    WindowScreen screen(cl);
    ScreenFrontEnd front(session, screen, cl);  // its drawing goes before the window
    std::string error;
    const glm::ivec2 size = replay         ? session.replay()->screen
                            : cl.sizeGiven ? glm::ivec2{cl.width, cl.height}
                                           : SdlWindow::DefaultSize({cl.width, cl.height});
    if (!screen.Open(size, &error))
        return Failed(error);
    if (!front.InitDrawing(kFont))
        return Failed(std::string("cannot set up drawing (OpenGL 3.3 and ") + kFont +
                      " are needed)");
    const std::filesystem::path& data = screen.dataFolder();
    std::unique_ptr<HapticDevice> haptics = MakeControllerHaptics();
    SdlAudio audio(cl.assets);
    // Every session the player plays is recorded; a replay records nothing.
    const std::filesystem::path record =
        replay ? std::filesystem::path()
               : (cl.record.empty() ? NewReplayFile(data / "replays") : cl.record);
    if (!front.Start({.dataDir = data,
                      .seed = LaunchSeed(),
                      .record = record,
                      .haptics = haptics.get(),
                      .audio = &audio}))
        return 1;

    const bool played = PlayFrames(session, screen, front);
    if (std::string e; !session.SaveRecording(&e))
        std::fprintf(stderr, "inkblade: %s\n", e.c_str());
    if (played)
        front.PrintEndLine();
    const int saved = ReportFinalSave(session.settings());
    return played ? saved : 1;
}

}  // namespace ink
