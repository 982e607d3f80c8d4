// Scripted pointer input for headless runs: timed presses, moves, releases
// and interface button clicks, read from a JSON file.
//
//     [{"frame": 10, "press": [640, 360]},
//      {"frame": 20, "move": [700, 360]},
//      {"time": 1.5, "release": true},
//      {"frame": 90, "click": "Canvas/Menu/StartButton"},
//      {"frame": 95, "type": "Bob", "into": "Canvas/Menu/NameField"},
//      {"frame": 400, "call": "GameManager.GameOver", "arg": true}]
//
// Positions are screen pixels from the bottom-left corner. An event with
// "frame": n is fed before frame n (frames count from 1); one with "time": t
// before the first frame that starts at or after t seconds of game time.
#pragma once

#include <filesystem>
#include <functional>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ink {

class Input;

class InputScript {
public:
    struct Event {
        enum class Kind { Press, Move, Release, Click, Type, Call } kind;
        long frame = -1;    ///< -1 when timed by `time`
        double time = 0.0;  ///< game seconds, when `frame` is -1
        glm::vec2 position{0.0f};
        std::string target;  ///< object path (click, type) or "Type.Method" (call)
        std::string text;    ///< what a type event enters
        bool arg = false;    ///< a call's bool argument
    };
    /// What the script does beyond pointer input.
    struct Actions {
        std::function<void(const std::string& path)> click;
        std::function<void(const std::string& path, const std::string& text)> type;
        std::function<void(const std::string& operation, bool arg)> call;
    };

    /// Reads a script; on failure returns nothing and sets `error`.
    static std::optional<InputScript> Load(const std::filesystem::path& file, std::string* error);
    /// Parses a script from JSON text.
    static std::optional<InputScript> Parse(const std::string& text, std::string* error);

    /// Feeds every event due before frame `frame` (1-based) that starts at
    /// `time` into `input` or `actions`.
    void Feed(long frame, double time, Input& input, const Actions& actions);
    bool finished() const { return next_ >= events_.size(); }
    const std::vector<Event>& events() const { return events_; }
    /// The event being fed, for an action's messages: "FILE: event N" (the
    /// file when the script was loaded from one; N counts from 1).
    std::string Where() const;

private:
    std::vector<Event> events_;
    std::size_t next_ = 0;
    std::filesystem::path file_;
};

}  // namespace ink
