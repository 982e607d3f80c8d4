// Replays: a session recorded as its seed, the progress it started from and
// every frame's time step and input, so that it plays again to the same end.
//
// One file holds one session, every match of it: the random source, the clock
// and the game's statics run on from one scene load to the next, so a match
// can only be played again from the start of its session. The window writes
// the file when a match ends and when the player quits; a crash later on
// loses only the match it happened in. The file is JSON:
//
//     {"version": 1, "seed": 7, "level": 1, "progress": {"Win": 0},
//      "screen": [1280, 720], "scene": "/path/to/scene.json",
//      "frames": [
//     {"dt": 0.016666667535901070},
//     {"dt": 0.01703, "before": [{"press": [462.5, 360]}, {"move": [470, 361.25]}]},
//     {"dt": 0.01699, "after": [{"click": "Canvas/Menu/StartButton"}]},
//     ...]}
//
// "level" is the stored level and "progress" every other stored key the game
// reads, as the session found them. "screen" is the screen size when the scene
// first loaded and "scene" the scene file given on the command line, if any.
// A frame's "before" events were fed before it ran: "press", "move"
// ([x, y] pixels from the bottom-left), "release", "screen" ([w, h], a resized
// window), "click" (a button's object path), "type" (a text with "into", the
// field's path) and "call" ("Type.Method" with "arg"). Its "after" events
// followed it, as the window's button clicks and typing do. Numbers are
// written so that they read back to the same bits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Input.h"
#include "platform/headless/InputScript.h"

namespace ink {

class SettingsStore;

/// One recorded input event.
struct ReplayEvent {
    enum class Kind { Press, Move, Release, Screen, Click, Type, Call } kind = Kind::Move;
    glm::vec2 position{0.0f};  ///< press, move
    glm::ivec2 size{0};        ///< screen
    std::string target;        ///< click, type: object path; call: "Type.Method"
    std::string text;          ///< type
    bool arg = false;          ///< call

    bool operator==(const ReplayEvent&) const = default;
};

/// One frame: its time step and the input around it.
struct ReplayFrame {
    float dt = 0.0f;
    std::vector<ReplayEvent> before;  ///< fed before the frame ran
    std::vector<ReplayEvent> after;   ///< fed after it, before the next one

    bool operator==(const ReplayFrame&) const = default;
};

/// A recorded session.
struct Replay {
    static constexpr int kVersion = 1;
    using StoredValue = std::variant<int, std::string>;

    std::uint64_t seed = 1;
    int level = 0;
    /// Stored keys other than the level, as the session started with them.
    std::map<std::string, StoredValue> progress;
    glm::ivec2 screen{1280, 720};
    std::filesystem::path scene;  ///< empty: the asset folder's scene.json
    std::vector<ReplayFrame> frames;

    /// Reads a replay file; on failure returns nothing and sets `error`, which
    /// names the file and what is wrong.
    static std::optional<Replay> Load(const std::filesystem::path& file, std::string* error);
    /// Reads a replay from JSON text; on failure returns nothing and sets `error`.
    static std::optional<Replay> Parse(std::string_view text, std::string* error);
    /// The file's text: a header line, then one line per frame.
    std::string ToJson() const;
    /// Writes the file atomically (a temporary beside it, flushed and renamed
    /// over it), so a crash leaves the old file or the new one. False with
    /// `error` set when it cannot.
    bool Save(const std::filesystem::path& file, std::string* error) const;

    /// Stores the progress the session started from in `settings`.
    void ApplyProgress(SettingsStore& settings) const;

    bool operator==(const Replay&) const = default;
};

/// Records a session as it is played. Cheap per frame: it appends to memory
/// and writes only when asked.
class ReplayRecorder {
public:
    /// Starts a session from the progress in `settings` now, before the scene
    /// loads, with the screen size the load will see.
    ReplayRecorder(std::filesystem::path file, std::uint64_t seed, const SettingsStore& settings,
                   glm::ivec2 screen, const std::filesystem::path& scene);
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;
    /// Stops listening to the input given to Listen, which must still exist.
    ~ReplayRecorder();

    /// Records every pointer event fed to `input` from now on.
    void Listen(Input& input);
    /// Records a click, text or call made before the next frame.
    void Record(ReplayEvent event);
    /// Records a click or text that followed the last frame.
    void RecordAfterFrame(ReplayEvent event);
    /// Closes the input of the frame about to run with `dt`; call right
    /// before Scene::Frame.
    void StartFrame(float dt, const Input& input);
    /// Writes the session so far; false with `error` set when it cannot.
    bool Save(std::string* error);

    const Replay& replay() const { return replay_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void TakePointerEvents();

    std::filesystem::path file_;
    Replay replay_;
    std::vector<PointerEvent> log_;
    std::vector<ReplayEvent> pending_;
    glm::ivec2 screen_;
    Input* input_ = nullptr;
};

/// Feeds recorded events into `input` or `actions`.
void FeedReplayEvents(const std::vector<ReplayEvent>& events, Input& input,
                      const InputScript::Actions& actions);

/// A new file name in `folder` for a session starting now (UTC), after
/// removing the temporaries of writers that died and then the oldest replays
/// there until fewer than `keep` are left and they take at most `maxBytes`.
std::filesystem::path NewReplayFile(const std::filesystem::path& folder, int keep = 20,
                                    std::uintmax_t maxBytes = std::uintmax_t{50} << 20);

}  // namespace ink
