// Draws Dear ImGui's draw lists (the interface's panels, bars and text) on
// OpenGL 3.3 core or ES 3.0. It sets every piece of state it relies on and
// never reads any back: state queries stall WebGL for tens of milliseconds a
// frame, and nothing else draws after the interface.
//
// Entry points, in the manner of a backend: Init (GL context current and the
// ImGui context's font atlas built), Render (once per frame), Shutdown.
#pragma once

#include <cstdint>

struct ImDrawData;

namespace ink {

class GlUiRenderer {
public:
    /// Compiles the shader, makes the buffers and uploads the current ImGui
    /// context's font atlas; false when the shader does not link.
    bool Init();
    /// Frees what Init made (harmless for names a lost context took with it).
    void Shutdown();
    /// Draws `data` over a `width` x `height` pixel framebuffer and leaves the
    /// scissor test off, so the next frame's clear reaches every pixel.
    void Render(const ImDrawData& data, int width, int height);

private:
    void PointAttributes(std::uintptr_t firstVertex) const;

    std::uint32_t program_ = 0;
    std::uint32_t vao_ = 0;
    std::uint32_t vbo_ = 0;
    std::uint32_t ebo_ = 0;
    std::uint32_t font_ = 0;
    int projection_ = -1;
    int texture_ = -1;
};

}  // namespace ink
