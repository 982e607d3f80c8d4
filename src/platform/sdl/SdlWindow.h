// The game window on SDL2 with an OpenGL 3.3 core context: resizable, high
// DPI aware, mouse and touch as the one primary pointer.
//
// Entry points, in the manner of a backend: Open, Pump (once per frame),
// Swap, Close.
#pragma once

#include <filesystem>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "platform/Ui.h"

struct SDL_Window;
union SDL_Event;

namespace ink {

class Input;

class SdlWindow {
public:
    /// What happened since the last Pump besides pointer input.
    struct Events {
        bool quit = false;            ///< the window closed
        bool back = false;            ///< Escape, or a phone's back button
        bool focusLost = false;       ///< the window lost the keyboard or went to the background
        bool screenshot = false;      ///< F12
        std::vector<TextEdit> edits;  ///< typing and editing keys, in order
        bool enter = false;
    };

    /// The size a window opens at when none is asked for: `landscape` on a
    /// wide display, turned upright on an upright one, and made smaller, in
    /// proportion, where the display's usable area is smaller. `landscape`
    /// as it is when there is no display to ask.
    static glm::ivec2 DefaultSize(glm::ivec2 landscape);
    /// Opens the window with `samples` per pixel of multisampling (0 for
    /// none; a driver that refuses it gets a window without).
    bool Open(const char* title, int width, int height, int samples, std::string* error);
    void Close();
    SdlWindow();
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;
    /// Feeds the pointer (pixels from the bottom-left of the drawable area)
    /// and the screen size into `input`, and says what else happened.
    ///
    /// However slow the frames, each one takes the window's events up to and
    /// including its first press or release of the pointer; the rest wait, in
    /// order, for the next Pump. A release also waits when the pointer moved
    /// in this frame, so that a frame with the button held sees where it
    /// went. A stroke or a tap quicker than a frame thus still reaches the
    /// game as a press, the held pointer where it moved, and a release.
    Events Pump(Input& input);
    void Swap();
    glm::ivec2 drawableSize() const;
    void StartTextInput(bool on);
    /// Writes the last drawn frame as a PNG.
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error) const;

    /// The folder the system gives this user for the game's data (made when
    /// missing), or "." when it gives none. Call after Open.
    static std::filesystem::path UserDataFolder(const char* organisation, const char* game);
    /// Gives the processor away for `seconds` (whole milliseconds, rounded down).
    static void Sleep(double seconds);

private:
    /// What one event did: fed, fed as the frame's pointer edge, or waits.
    enum class Fed { Yes, Edge, NotYet };
    Fed Handle(const SDL_Event& e, Input& input, Events& events, bool& moved);
    glm::vec2 ToScreen(float x, float y) const;
    SDL_Window* window_ = nullptr;
    std::vector<SDL_Event> waiting_;  // events held back for the next Pump
    void* context_ = nullptr;
    long long finger_ = -1;  // the finger that is the pointer, or -1
};

}  // namespace ink
