// What a run of the game is, whichever front end shows it: the scripts and
// replays it plays, its settings and analytics, its seed and scene, the
// replay it records and the match lines it prints, and one frame of it.
//
// A front end supplies the time, its own input around the frame and a place
// to draw; everything that decides how a match goes lives here, so a script
// or a replay plays to the same end headless and in the window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "inputfiles/InputEvent.h"
#include "inputfiles/InputScript.h"
#include "inputfiles/Replay.h"
#include "inputfiles/ReplayRecorder.h"
#include "platform/Analytics.h"
#include "platform/Settings.h"

namespace ink {

class AudioDevice;
class HapticDevice;
class Scene;
class TypeRegistry;

/// What the front end chooses for a session.
struct SessionSetup {
    /// Where settings and analytics live (none: in memory). A replay keeps
    /// its progress in memory whatever this says.
    std::filesystem::path dataDir;
    /// The seed when neither the command line nor a replay gives one.
    std::uint64_t seed = 1;
    /// Where to record the session's replay (none: no recording).
    std::filesystem::path record;
    HapticDevice* haptics = nullptr;
    AudioDevice* audio = nullptr;
    /// Whether the game can end itself (a browser page cannot): the pause
    /// panel shows its quit button only then.
    bool canQuit = true;
    /// Whether the front end hands the session's replay over as a file when
    /// the pause panel's SAVE REPLAY asks (TakeReplayRequest).
    bool canSaveReplay = false;
};

/// Done before and after the scene's frame by the front end itself, such as
/// the window's routing of the pointer to its widgets.
struct FrameHooks {
    std::function<void()> before;
    std::function<void()> after;
};

class Session {
public:
    /// Loads the command line's script and replay; check `error()` after.
    Session(const CommandLine& cl, const TypeRegistry& types);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    /// Sets up settings, analytics and the scene; false with `error()` set
    /// when loading the files failed.
    bool Start(const SessionSetup& setup);
    /// Records from here on and loads the scene; call once the screen size is
    /// known. False with `error()` set when the scene does not load.
    bool Load();

    /// The time step of the next frame: a replay's recorded one, a script's
    /// fixed one, else `measured`.
    float NextFrameTime(float measured) const;
    /// Runs one frame: the script's or replay's events before it, the
    /// recorder's frame, the scene's frame between the hooks, the events
    /// after it, and the replay written when a match ended. False when an
    /// event asked for what is not there: the run stops, `error()` says why.
    bool RunFrame(float dt, const FrameHooks& hooks = {});
    /// A key of the front end's own (kBackKey, kFocusLostKey) for the frame
    /// about to run, recorded with it. False when the scene has no pause
    /// panel to take it.
    bool PressKey(const std::string& key);
    /// The player chose quit on the pause panel.
    bool quitAsked() const;
    /// Whether the pause panel's SAVE REPLAY was chosen since the last call.
    bool TakeReplayRequest();
    /// Writes the recording so far, if any; false with `error` set when it cannot.
    bool SaveRecording(std::string* error);

    /// Every recorded frame has been played.
    bool ReplayEnded() const;
    const std::optional<Replay>& replay() const { return replay_; }
    bool scripted() const { return script_.has_value(); }
    Scene& scene() { return *scene_; }
    SettingsStore& settings() { return *settings_; }
    ReplayRecorder* recorder() { return recorder_ ? &*recorder_ : nullptr; }
    long frame() const { return frame_; }
    const std::string& error() const { return error_; }

private:
    std::string Where() const;
    void Fail(const std::string& problem);
    void Record(InputEvent event);
    /// The one way an event of a script or a replay reaches the scene.
    void Feed(const InputEvent& event);
    void FeedAll(const std::vector<InputEvent>& events);
    InputActions MakeActions();
    void AttachReporter();
    void SetUpPauseMenu();
    /// Prints "paused" or "resumed" with the frame and the game time when
    /// the game's time stopped or went on: before the frame for a key or a
    /// script's event, after it for a click.
    void ReportPause();

    const CommandLine& cl_;
    const TypeRegistry& types_;
    std::optional<InputScript> script_;
    std::optional<Replay> replay_;
    std::optional<SettingsStore> settings_;
    std::optional<Analytics> analytics_;
    std::unique_ptr<Scene> scene_;
    std::optional<ReplayRecorder> recorder_;  // after the scene: it listens to its input
    std::filesystem::path sceneFile_;
    std::filesystem::path recordFile_;
    std::uint64_t seed_ = 1;
    InputActions actions_;
    std::string error_;
    long frame_ = 0;
    int reportedLoad_ = 0;
    /// Matches whose duel began: a load left before its start (REDRAW) is
    /// no match of its own.
    int matchesStarted_ = 0;
    int pauseMenuLoad_ = 0;
    bool canQuit_ = true;
    bool canSaveReplay_ = false;
    bool reportedPaused_ = false;
    bool matchEnded_ = false;
    bool afterFrame_ = false;
};

}  // namespace ink
