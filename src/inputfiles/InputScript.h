// Scripted input: the events of InputEvent.h, each timed by a frame or by
// game time, read from a JSON file.
//
//     [{"frame": 10, "press": [640, 360]},
//      {"frame": 20, "move": [700, 360]},
//      {"time": 1.5, "release": true},
//      {"frame": 90, "click": "Canvas/Menu/StartButton"},
//      {"frame": 95, "type": "Bob", "into": "Canvas/Menu/NameField"},
//      {"frame": 400, "call": "GameManager.GameOver", "arg": true}]
//
// An event with "frame": n is fed before frame n (frames count from 1); one
// with "time": t before the first frame that starts at or after t seconds of
// game time. A call's "arg" may be left out (false).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "inputfiles/InputEvent.h"

namespace ink {

class InputScript {
public:
    struct Timed {
        long frame = -1;    ///< -1 when timed by `time`
        double time = 0.0;  ///< game seconds, when `frame` is -1
        InputEvent event;
    };

    /// Reads a script; on failure returns nothing and sets `error`.
    static std::optional<InputScript> Load(const std::filesystem::path& file, std::string* error);
    /// Parses a script from JSON text.
    static std::optional<InputScript> Parse(const std::string& text, std::string* error);

    /// Hands `feed` every event due before frame `frame` (1-based) that
    /// starts at `time`, in file order.
    void Feed(long frame, double time, const std::function<void(const InputEvent&)>& feed);
    bool finished() const { return next_ >= events_.size(); }
    const std::vector<Timed>& events() const { return events_; }
    /// The event being fed, for an action's messages: "FILE: event N" (the
    /// file when the script was loaded from one; N counts from 1).
    std::string Where() const;

private:
    std::vector<Timed> events_;
    std::size_t next_ = 0;
    std::filesystem::path file_;
};

}  // namespace ink
