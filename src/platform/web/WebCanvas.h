// The game's canvas in a browser page: a WebGL 2 context sized to the page at
// the screen's pixel density (capped), touch and mouse as the one primary
// pointer, the phone keyboard through a hidden input of the page, Escape, the
// back gesture and the page leaving sight as keys, and a lost GL context
// waited out.
//
// Entry points, in the manner of a backend: Open, Pump (once per frame).
#pragma once

#include <deque>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ink {

class Input;

class WebCanvas {
public:
    /// What happened since the last Pump besides pointer input.
    struct Events {
        /// The GL context came back after a loss: every GL object is to be made anew.
        bool contextRestored = false;
        /// The keyboard's input holds this text now (the player typed or deleted).
        std::optional<std::string> text;
        /// The player finished typing (Enter, or the keyboard went away).
        bool enter = false;
        /// Escape presses and back gestures, in the order they came.
        int backs = 0;
        /// The page went out of sight or the browser window lost focus.
        bool focusLost = false;
    };
    /// An area of the screen, pixels from the bottom-left corner.
    struct Area {
        glm::vec2 min, max;
    };

    WebCanvas();
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    /// Makes the WebGL 2 context on the page's canvas and listens to it.
    /// `fixedSize`: draw at this many pixels whatever the page's size (a
    /// script's coordinates are pixels); 0 x 0 follows the page.
    bool Open(glm::ivec2 fixedSize, std::string* error);
    /// Feeds the pointer (pixels from the bottom-left of the canvas) and the
    /// screen size into `input`, and says what else happened. As the desktop
    /// window does, each frame takes the pointer's events up to its first
    /// press or release; a release waits a frame when the pointer moved in
    /// this one, so a tap or stroke quicker than a frame still arrives whole.
    /// The first finger down is the pointer; other fingers are ignored.
    Events Pump(Input& input);
    glm::ivec2 drawableSize() const { return size_; }
    /// From the canvas's pixels (bottom-left) to the page's CSS pixels (top-left).
    glm::vec2 ToCss(glm::vec2 screen) const;
    /// While the context is lost nothing can be drawn.
    bool contextLost() const { return lost_; }
    /// Opens the phone keyboard on `text` (at most `maxLength` bytes, 0: any),
    /// or closes it.
    void StartTextInput(bool on, const std::string& text = {}, int maxLength = 0);
    /// Where text fields are now: a tap that ends on one opens the keyboard
    /// inside the tap's own event, the only place a phone allows it.
    void SetTextFieldAreas(std::vector<Area> areas) { fieldAreas_ = std::move(areas); }

    /// A pointer event from the page, in CSS pixels from the canvas's top-left.
    enum class Kind { Down, Move, Up };
    void OnPointer(Kind kind, float cssX, float cssY);
    /// A touch of finger `id`; `kind` as for a mouse. Only the pointer's finger counts.
    void OnTouch(Kind kind, long id, float cssX, float cssY);
    void OnContext(bool lost);

private:
    struct PointerEvent {
        Kind kind;
        glm::vec2 css;
    };
    void Resize();
    glm::vec2 ToScreen(glm::vec2 css) const;

    std::deque<PointerEvent> waiting_;
    std::vector<Area> fieldAreas_;
    glm::ivec2 fixedSize_{0, 0};
    glm::ivec2 size_{0, 0};
    glm::vec2 cssSize_{1, 1};
    int context_ = 0;
    long finger_ = -1;  // the finger that is the pointer, or -1
    bool mouseDown_ = false;
    bool lost_ = false;
    bool restored_ = false;
};

}  // namespace ink
