// Draws the interface widgets with Dear ImGui's draw lists and fonts, styled
// as a game: large DejaVu Sans, rounded shapes, soft shadows. Input does not
// go through ImGui: the window runner routes clicks and typing to widgets.
//
// Entry points, in the manner of a backend: Init (GL context current),
// Draw (once per frame, after the world), Shutdown.
#pragma once

#include <string>
#include <utility>

#include "platform/gl/GlUiRenderer.h"

namespace ink {

class Scene;
class UiTextField;

class UiPainter {
public:
    /// Loads the font; false when it cannot be read.
    bool Init(const std::string& fontFile);
    void Shutdown();
    /// Makes the GL objects anew, as after a lost GL context came back.
    bool RemakeDrawing();
    /// Draws every active widget of `scene` over a `width` x `height` framebuffer.
    void Draw(Scene& scene, int width, int height, float dt, const UiTextField* focused);
    /// A line about the game itself, not the match (a save that failed), drawn
    /// small along the top edge over everything else; empty for none.
    void SetNotice(std::string text) { notice_ = std::move(text); }

private:
    void DrawNotice(int width, int height);

    GlUiRenderer gl_;
    bool ready_ = false;
    std::string notice_;
};

}  // namespace ink
