// The events a session is fed from a file: the pointer, the screen size, and
// what the player does through the interface (a click, text typed into a
// field) or an operation called by name. Scripts and replays hold the same
// events in the same JSON, so one reader, one writer and one feed serve both:
//
//     {"press": [462.5, 360]}   {"move": [470, 361.25]}   {"release": true}
//     {"screen": [1280, 720]}   {"screen": [2532, 1170], "points": 3, "insets": [141, 141, 0, 63]}
//     {"click": "Canvas/Menu/StartButton"}
//     {"type": "Bob", "into": "Canvas/Menu/NameField"}
//     {"call": "GameManager.GameOver", "arg": true}
//     {"key": "back"}   {"key": "focus-lost"}
//
// Positions are screen pixels from the bottom-left corner. A key is what a
// front end makes of its own controls: "back" for Escape or a phone's back
// gesture, "focus-lost" when the game leaves the player's sight.
#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/Input.h"

namespace ink {

/// One input event of a script or a replay.
struct InputEvent {
    enum class Kind { Press, Move, Release, Screen, Click, Type, Call, Key } kind = Kind::Move;
    glm::vec2 position{0.0f};  ///< press, move
    glm::ivec2 size{0};        ///< screen
    float points = 1.0f;       ///< screen: pixels per point ("points", 1 when left out)
    Input::Insets insets;  ///< screen: safe-area insets in pixels ("insets", none when left out)
    /// click, type: object path; call: "Type.Method"; key: one of `kKeys`
    std::string target;
    std::string text;  ///< type
    bool arg = false;  ///< call

    /// The event a backend fed the engine's pointer.
    static InputEvent FromPointer(const PointerEvent& p);
    bool operator==(const InputEvent&) const = default;
};

/// The keys an event may name.
inline constexpr const char* kBackKey = "back";
inline constexpr const char* kFocusLostKey = "focus-lost";

/// Where the two formats differ. A script is written by hand, so a call may
/// leave out its argument; it runs at the screen size of whatever shows it,
/// so it cannot set one. A replay is written by the game and says it all.
struct InputEventRules {
    bool screen = false;       ///< "screen" events are taken
    bool argRequired = false;  ///< a "call" must give "arg"
    /// Keys of the file's own beside the event's (a script's "frame" and "time").
    std::function<bool(const std::string& key)> ownKey;

    static InputEventRules Script();
    static InputEventRules Replay();
};

/// Reads one event; returns why it cannot, or empty when it was read.
std::string ReadInputEvent(const nlohmann::json& j, const InputEventRules& rules, InputEvent& out);
/// The event as a replay writes it.
nlohmann::ordered_json InputEventJson(const InputEvent& e);

/// A screen size in pixels: [width, height], each 1 to kMaxScreenSide.
constexpr int kMaxScreenSide = 65536;
bool ReadScreenSize(const nlohmann::json& j, glm::ivec2& out);

/// What a session does with the events that are not the pointer's.
struct InputActions {
    std::function<void(const std::string& path)> click;
    std::function<void(const std::string& path, const std::string& text)> type;
    std::function<void(const std::string& operation, bool arg)> call;
    std::function<void(const std::string& key)> key;
};

/// Feeds `e` into `input` (the pointer, the screen size) or `actions`.
void FeedInputEvent(const InputEvent& e, Input& input, const InputActions& actions);

}  // namespace ink
