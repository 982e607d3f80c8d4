// What the window and the browser page do alike around a session: the
// pointer their pumps feed (none in a replay), the keys they press, the
// widgets' hooks around the frame, the world and interface drawn with the
// save notice, --stats, --quit-after and the end line. A `Screen` gives it
// the rest: the event pump, the keyboard and how a drawn frame is shown.
#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "app/Session.h"
#include "frontends/FrameStats.h"
#include "frontends/WidgetInput.h"
#include "platform/Input.h"
#include "platform/gl/GlRenderer.h"
#include "platform/imgui/UiPainter.h"

namespace ink {

struct CommandLine;
class Scene;

/// What a screen's pump says happened besides pointer input.
struct ScreenEvents {
    bool quit = false;  ///< the window was closed
    int backs = 0;      ///< Escape presses and back gestures
    bool focusLost = false;
    /// The GL context came back after a loss: every GL object is to be made anew.
    bool contextRestored = false;
    Typing typing;
};

/// A window or a page, as the screen front end uses it. Its keyboard is the
/// TextKeyboard the text fields open.
class Screen : public TextKeyboard {
public:
    /// Feeds the pointer and the screen size into `pointer` (once per frame).
    virtual ScreenEvents Pump(Input& pointer) = 0;
    /// The pixels to draw into.
    virtual glm::ivec2 drawableSize() const = 0;
    /// Whether anything can be drawn now (not while a page's GL context is lost).
    virtual bool canDraw() const { return true; }
    /// Seconds on a steady clock.
    virtual double Now() const = 0;
    /// Called with the widgets' own hook before each frame of a session that
    /// is no replay, once the frame's script events are in.
    virtual void BeforeWidgets(Scene& /*scene*/) {}
    /// Shows the frame just played (drawn when `canDraw`).
    virtual void Present(Session& session) = 0;
    /// Why the screen's own storage holds no copy of the progress, empty when it does.
    virtual std::string storageError() const { return {}; }
    /// The pause panel's SAVE REPLAY was chosen (SessionSetup::canSaveReplay).
    virtual void OfferReplay(Session& /*session*/) {}
};

/// Plays a session's frames on a screen; the session and the screen outlive it.
class ScreenFrontEnd {
public:
    /// How a frame came out.
    enum class Outcome { Going, Done, Failed };

    ScreenFrontEnd(Session& session, Screen& screen, const CommandLine& cl);
    ScreenFrontEnd(const ScreenFrontEnd&) = delete;
    ScreenFrontEnd& operator=(const ScreenFrontEnd&) = delete;
    /// Shuts the drawing down: destroy before the screen's GL context goes.
    ~ScreenFrontEnd();

    /// Sets up the world's and the interface's drawing; the GL context must be current.
    bool InitDrawing(const std::string& font);
    /// Starts the session, takes the screen's size and loads the scene;
    /// false with the reason printed.
    bool Start(const SessionSetup& setup);
    /// Plays one frame: the screen's events and keys, the session's frame
    /// between the widgets' hooks, drawing and showing it, --stats.
    Outcome Frame();
    /// What the session came to, as a headless run's result line has it:
    /// "end frames=F time=T digest=D".
    void PrintEndLine();

    /// The input the screen's pump feeds: the scene's, or in a replay, which
    /// feeds the scene's input itself, one that goes nowhere.
    Input& pointer();
    /// The time step of the frame last played, and when it began (Screen::Now).
    float frameTime() const { return dt_; }
    double frameStart() const { return start_; }

private:
    bool PressKeys(const ScreenEvents& events);
    void Draw();
    void RouteWidgets();

    Session& session_;
    Screen& screen_;
    const CommandLine& cl_;
    GlRenderer renderer_;
    UiPainter painter_;
    WidgetInput widgets_;
    FrameStats stats_;
    FrameHooks hooks_;
    Input ignoredPointer_;
    Typing typing_;
    double last_ = 0, start_ = 0;
    float dt_ = 0;
    bool canQuit_ = true;
    bool drawing_ = false;
};

}  // namespace ink
