// The game window on SDL2 with an OpenGL 3.3 core context: resizable, high
// DPI aware, mouse and touch as the one primary pointer.
//
// Entry points, in the manner of a backend: Open, Pump (once per frame),
// Swap, Close.
#pragma once

#include <filesystem>
#include <glm/vec2.hpp>
#include <string>

struct SDL_Window;

namespace ink {

class Input;

class SdlWindow {
public:
    /// What happened since the last Pump besides pointer input.
    struct Events {
        bool quit = false;        ///< the window closed or Escape
        bool screenshot = false;  ///< F12
        std::string typed;        ///< text typed, UTF-8
        int backspaces = 0;
        bool enter = false;
    };

    bool Open(const char* title, int width, int height, std::string* error);
    void Close();
    ~SdlWindow() { Close(); }
    /// Feeds the pointer (pixels from the bottom-left of the drawable area)
    /// and the screen size into `input`.
    Events Pump(Input& input);
    void Swap();
    glm::ivec2 drawableSize() const;
    void StartTextInput(bool on);
    /// Writes the last drawn frame as a PNG.
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error) const;

private:
    glm::vec2 ToScreen(float x, float y) const;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    long long finger_ = -1;  // the finger that is the pointer, or -1
};

}  // namespace ink
