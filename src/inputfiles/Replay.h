// Replays: a session recorded as its seed, the progress it started from and
// every frame's time step and input, so that it plays again to the same end.
//
// One file holds one session, every match of it: the random source, the clock
// and the game's statics run on from one scene load to the next, so a match
// can only be played again from the start of its session. The window writes
// the file when a match ends and when the player quits; a crash later on
// loses only the match it happened in. The file is JSON:
//
//     {"version": 1, "game": "0.9.0", "seed": 7, "level": 1, "progress": {"Win": 0},
//      "screen": [1280, 720], "scene": "/path/to/scene.json",
//      "frames": [
//     {"dt": 0.016666667535901070},
//     {"dt": 0.01703, "before": [{"press": [462.5, 360]}, {"move": [470, 361.25]}]},
//     {"dt": 0.01699, "after": [{"click": "Canvas/Menu/StartButton"}]},
//     ...]}
//
// "game" is the version of the game that recorded it (for people; the format
// is "version"). "level" is the stored level and "progress" every other stored key the game
// reads, as the session found them. "screen" is the screen size when the scene
// first loaded and "scene" the scene file given on the command line, if any.
// A frame's "before" events (those of InputEvent.h; "screen" is a resized
// window, and a call always gives its "arg") were fed before it ran. Its
// "after" events followed it, as the window's button clicks and typing do.
// Numbers are written so that they read back to the same bits. Recording is
// ReplayRecorder's.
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

#include "inputfiles/InputEvent.h"

namespace ink {

class SettingsStore;

/// One frame: its time step and the input around it.
struct ReplayFrame {
    float dt = 0.0f;
    std::vector<InputEvent> before;  ///< fed before the frame ran
    std::vector<InputEvent> after;   ///< fed after it, before the next one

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

}  // namespace ink
