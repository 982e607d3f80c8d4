// Pointer input as the game reads it: one primary pointer (mouse or finger).
#pragma once

#include <algorithm>
#include <glm/vec2.hpp>
#include <vector>

namespace ink {

/// One pointer event as a backend fed it.
struct PointerEvent {
    /// What the pointer did.
    enum class Kind { Press, Move, Release } kind = Kind::Move;
    glm::vec2 position{0.0f};  ///< unused for a release
};

/// The primary pointer for the current frame. A backend (the window's event
/// pump, or a session's script or replay) feeds it before each frame; the
/// game only reads.
class Input {
public:
    /// The button went down in this frame.
    bool GetPointerDown() const { return down_; }
    /// The button is held in this frame: also in the frame it went down, not in
    /// the frame it went up (unless it went down in that same frame).
    bool GetPointer() const { return held_; }
    /// The button went up in this frame.
    bool GetPointerUp() const { return up_; }
    /// Pixels from the bottom-left corner of the screen.
    glm::vec2 pointerPosition() const { return position_; }
    /// Where the pointer will be in the frame that starts next (for the
    /// interface layer, which answers "over an element" before the frame).
    glm::vec2 nextPointerPosition() const { return pendingDown_ ? pressAt_ : latest_; }
    /// Whether the frame that starts next sees the button go down (for the
    /// interface layer, which decides what a press landed on before the
    /// frame can change what is shown).
    bool pointerDownPending() const { return pendingDown_; }
    /// Whether the pointer is over an interface element, as the interface
    /// layer reported for this frame.
    bool IsPointerOverUi() const { return overUi_; }
    /// The screen's width in pixels.
    int screenWidth() const { return width_; }
    /// The screen's height in pixels.
    int screenHeight() const { return height_; }
    /// Pixels of the screen's edges that the device draws over (a notch,
    /// rounded corners, the home bar): the interface keeps inside them.
    struct Insets {
        float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;  ///< pixels in from each edge
        friend bool operator==(const Insets&, const Insets&) = default;
    };
    /// The insets the backend last set.
    const Insets& safeInsets() const { return insets_; }
    /// The part of the screen clear of the insets, pixels from the bottom-left.
    glm::vec2 safeMin() const { return {insets_.left, insets_.bottom}; }
    /// The width and height of that part, at least one pixel each.
    glm::vec2 safeSize() const {
        return {std::max(static_cast<float>(width_) - insets_.left - insets_.right, 1.0f),
                std::max(static_cast<float>(height_) - insets_.top - insets_.bottom, 1.0f)};
    }
    /// How much larger than at 1280 x 720 the interface is drawn on this
    /// screen's safe area: the smaller of the two ratios, so it always fits.
    /// Held upright, the screen counts as 720 x 1280: the interface takes the
    /// width, where landscape's ratios would leave it tiny over a tall view.
    float uiScale() const {
        const glm::vec2 safe = safeSize();
        if (height_ > width_)
            return std::min(safe.x / 720.0f, safe.y / 1280.0f);
        return std::min(safe.x / 1280.0f, safe.y / 720.0f);
    }
    /// Screen pixels per CSS pixel in a browser, per point of the desktop in
    /// a window on a dense screen; 1 where nothing says otherwise.
    float pointScale() const { return pointScale_; }
    /// The least width and height of a control a fingertip can hit: 44 CSS
    /// pixels (48 dp, about 7 mm), in screen pixels.
    float touchTarget() const { return kTouchTargetPoints * pointScale_; }
    /// touchTarget in CSS pixels.
    static constexpr float kTouchTargetPoints = 44.0f;

    // Fed by backends between frames; the frame loop calls BeginFrame.

    /// The button went down at `at`; a press while held only moves the pointer.
    void Press(glm::vec2 at) {
        if (log_)
            log_->push_back({PointerEvent::Kind::Press, at});
        latest_ = at;
        if (!rawHeld_) {
            pendingDown_ = true;
            pressAt_ = at;
        }
        rawHeld_ = true;
    }
    /// The pointer moved to `to`.
    void Move(glm::vec2 to) {
        if (log_)
            log_->push_back({PointerEvent::Kind::Move, to});
        latest_ = to;
    }
    /// The button went up where the pointer last was.
    void Release() {
        if (log_)
            log_->push_back({PointerEvent::Kind::Release, latest_});
        if (rawHeld_)
            pendingUp_ = true;
        rawHeld_ = false;
    }
    /// The interface layer's answer for this frame (IsPointerOverUi).
    void SetOverUi(bool over) { overUi_ = over; }
    /// A finger's width in screen pixels, where the backend knows the
    /// screen's density (the browser's CSS pixels); 0 where it does not.
    float fingerReach() const { return fingerReach_; }
    /// Sets fingerReach.
    void SetFingerReach(float pixels) { fingerReach_ = pixels; }
    /// The screen's size in pixels.
    void SetScreenSize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    /// Insets wider than the screen are cut to it; a negative one counts as 0.
    void SetSafeInsets(Insets insets) {
        auto clean = [](float v) { return v > 0.0f ? v : 0.0f; };
        insets_ = {clean(insets.left), clean(insets.right), clean(insets.top),
                   clean(insets.bottom)};
    }
    /// A scale of 0 or less, or none at all, counts as 1.
    void SetPointScale(float scale) { pointScale_ = scale > 0.0f ? scale : 1.0f; }
    /// While set, every Press, Move and Release is also appended to `log`, in
    /// the order fed: what a replay records. The caller owns and empties it.
    void SetEventLog(std::vector<PointerEvent>* log) { log_ = log; }
    /// The game last saw the button held and a pause took its release: the
    /// frame that begins sees it go up, unless it is held again by now.
    void ReleaseMissedWhilePaused() {
        if (!held_)
            up_ = true;
    }
    /// This frame is the first after a pause: a drag measured from a press
    /// made before it would jump to wherever the pointer is now.
    bool GetResumed() const { return resumed_; }
    /// Makes the frame just begun the first after a pause (GetResumed).
    void MarkResumed() { resumed_ = true; }
    /// Takes the edges collected since the last frame as this frame's. A press
    /// and a release between two frames give one frame that is down, held and up.
    void BeginFrame() {
        // The frame of a press sees where it went down, even when the pointer
        // moved on before the frame began: a quick stroke starts where the
        // finger touched. The moves count from the next frame.
        position_ = pendingDown_ ? pressAt_ : latest_;
        down_ = pendingDown_;
        up_ = pendingUp_;
        held_ = rawHeld_ || (pendingDown_ && pendingUp_);
        pendingDown_ = pendingUp_ = false;
        resumed_ = false;
    }

private:
    glm::vec2 position_{0.0f};
    glm::vec2 latest_{0.0f};
    glm::vec2 pressAt_{0.0f};
    bool down_ = false;
    bool up_ = false;
    bool held_ = false;
    bool pendingDown_ = false;
    bool pendingUp_ = false;
    bool rawHeld_ = false;
    bool overUi_ = false;
    bool resumed_ = false;
    float fingerReach_ = 0.0f;
    float pointScale_ = 1.0f;
    Insets insets_;
    std::vector<PointerEvent>* log_ = nullptr;
    int width_ = 1280;
    int height_ = 720;
};

}  // namespace ink
