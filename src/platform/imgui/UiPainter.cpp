/*
 * Turns the scene's widgets into shapes and text on ImGui's foreground draw list once a frame and
 * has the GL renderer draw the result. ImGui only builds geometry and measures glyphs here: no
 * ImGui window is opened and no input is passed to it. Draw sorts the widgets, converts each one's
 * box to top-down pixels and picks a helper by the widget's type, which scales its lengths by the
 * object's scale. Until Init has succeeded, and again after Shutdown, ready_ makes Draw,
 * RemakeDrawing and Shutdown return at once.
 */
#include "platform/imgui/UiPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace ink {

namespace {

// IM_COL32 packs the channels by shifting, so each is clamped first; an overflowing one would
// spill into its neighbour. A red of 0.95 brightened by 1.12 is 1.064 and packs as 255.
ImU32 ToImGui(Color c, float alpha = 1.0f) {
    return IM_COL32(static_cast<int>(std::clamp(c.r, 0.0f, 1.0f) * 255),
                    static_cast<int>(std::clamp(c.g, 0.0f, 1.0f) * 255),
                    static_cast<int>(std::clamp(c.b, 0.0f, 1.0f) * 255),
                    static_cast<int>(std::clamp(c.a * alpha, 0.0f, 1.0f) * 255));
}

// Alpha is left alone, and a factor above 1 may push a channel past 1, which ToImGui clamps.
Color Shade(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

}  // namespace

// The font goes in before gl_.Init, which uploads the atlas. Either failure destroys the context
// again and leaves ready_ false.
bool UiPainter::Init(const std::string& fontFile) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without a file name ImGui neither reads nor writes its settings file.
    io.IniFilename = nullptr;
    // One large atlas size keeps big labels crisp; smaller ones are scaled down.
    // Latin-1 and the ellipsis that marks a cut name.
    static const ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x2026, 0x2026, 0};
    // The ranges are inclusive pairs ended by a zero. ImGui keeps only the pointer until the atlas
    // is built, so the array has to be static.
    ImFont* font = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), 72.0f, nullptr, kGlyphs);
    if (!font) {
        std::fprintf(stderr, "inkblade: cannot read the font %s\n", fontFile.c_str());
        ImGui::DestroyContext();
        return false;
    }
    if (!gl_.Init()) {
        ImGui::DestroyContext();
        return false;
    }
    ready_ = true;
    return true;
}

// The ImGui context and its font stay as they are; gl_.Init uploads the atlas from them again.
bool UiPainter::RemakeDrawing() {
    if (!ready_)
        return false;
    gl_.Shutdown();
    return gl_.Init();
}

void UiPainter::Shutdown() {
    if (!ready_)
        return;
    gl_.Shutdown();
    ImGui::DestroyContext();
    ready_ = false;
}

namespace {

/// Where a widget lies in ImGui's frame (which counts from the top), and its scale.
struct WidgetBox {
    // The upper left and lower right corners, with y growing downwards.
    ImVec2 min, max;
    float scale;
};

// Scene positions count from the bottom, so y is flipped. At height 720, a centre of (100, 700)
// and a size of (80, 20) give min (60, 10) and max (140, 30). The scale is absolute so that a
// mirrored object still gets positive radii and font sizes.
WidgetBox BoxOf(const UiElement& e, int height) {
    const glm::vec2 c = e.screenCenter();
    const glm::vec2 s = e.screenSize();
    const auto h = static_cast<float>(height);
    return {ImVec2(c.x - s.x * 0.5f, h - (c.y + s.y * 0.5f)),
            ImVec2(c.x + s.x * 0.5f, h - (c.y - s.y * 0.5f)),
            std::abs(e.gameObject().lossyScale().y)};
}

void DrawPanel(ImDrawList& draw, const UiPanel& panel, const WidgetBox& b) {
    const float r = panel.cornerRadius * b.scale;
    const float shadow = 4.0f * b.scale;
    draw.AddRectFilled(ImVec2(b.min.x + shadow, b.min.y + shadow),
                       ImVec2(b.max.x + shadow, b.max.y + shadow), IM_COL32(0, 0, 0, 60), r);
    draw.AddRectFilled(b.min, b.max, ToImGui(panel.color), r);
}

void DrawButton(ImDrawList& draw, const UiButton& button, const WidgetBox& b, bool hover,
                bool held) {
    const float r = button.cornerRadius * b.scale;
    const float shadow = 4.0f * b.scale;
    // A disabled button ignores the pointer. A held pointer darkens the button only while over it,
    // even if the press began elsewhere.
    const Color base = !button.interactable ? Shade(button.color, 0.5f)
                       : hover && held      ? Shade(button.color, 0.8f)
                       : hover              ? Shade(button.color, 1.12f)
                                            : button.color;
    // The darker lip below the face is shaded from the button's own colour, so it stays the same
    // in every state.
    draw.AddRectFilled(ImVec2(b.min.x, b.min.y + shadow * 1.5f),
                       ImVec2(b.max.x, b.max.y + shadow * 1.5f),
                       ToImGui(Shade(button.color, 0.55f)), r);
    draw.AddRectFilled(b.min, b.max, ToImGui(base), r);
    draw.AddRect(b.min, b.max, IM_COL32(255, 255, 255, 70), r, 0, 2.0f * b.scale);
}

void DrawFill(ImDrawList& draw, const UiFillImage& fill, const WidgetBox& b) {
    const float r = std::min((b.max.y - b.min.y) * 0.5f, 10.0f * b.scale);
    // This rim is two pixels wide whatever the scale.
    draw.AddRectFilled(ImVec2(b.min.x - 2, b.min.y - 2), ImVec2(b.max.x + 2, b.max.y + 2),
                       IM_COL32(20, 20, 30, 200), r);
    draw.AddRectFilled(b.min, b.max, ToImGui(fill.backColor), r);
    // The coloured part grows from the left edge: at a fill of 0.25 a bar 200 pixels wide shows
    // 50.
    if (fill.fill() > 0.0f)
        draw.AddRectFilled(b.min, ImVec2(b.min.x + (b.max.x - b.min.x) * fill.fill(), b.max.y),
                           ToImGui(fill.color), r);
}

// The returned function holds the font by reference and must not outlive it. The end pointer is
// passed because a string_view need not end in a zero byte.
TextWidth MeasureWith(ImFont& font, float size) {
    return [&font, size](std::string_view s) {
        return font.CalcTextSizeA(size, 1e9f, 0.0f, s.data(), s.data() + s.size()).x;
    };
}

void DrawField(ImDrawList& draw, ImFont& font, const UiTextField& field, const WidgetBox& b,
               bool focused) {
    const float r = 12.0f * b.scale;
    draw.AddRectFilled(b.min, b.max, IM_COL32(250, 248, 240, 235), r);
    draw.AddRect(b.min, b.max, focused ? IM_COL32(60, 120, 240, 255) : IM_COL32(40, 40, 60, 160), r,
                 0, 3.0f * b.scale);
    const float size = field.fontSize * b.scale;
    const bool empty = field.text.empty();
    const TextWidth widthOf = MeasureWith(font, size);
    // A name wider than the field shows its end while typed into (the caret
    // is there), its start otherwise, with an ellipsis for the rest.
    const float room = std::max(b.max.x - b.min.x - 0.8f * size, size);
    // Bytes hidden at the start of the text; it stays 0 unless FitTextEnd sets it.
    std::size_t cut = 0;
    const std::string shown = empty     ? field.placeholder
                              : focused ? FitTextEnd(field.text, room, widthOf, &cut)
                                        : FitText(field.text, room, widthOf);
    const ImVec2 extent = font.CalcTextSizeA(size, 1e9f, 0.0f, shown.c_str());
    const ImVec2 at((b.min.x + b.max.x - extent.x) * 0.5f, (b.min.y + b.max.y - extent.y) * 0.5f);
    // How far into the shown text a byte offset of the field's text lies.
    const float lead = cut > 0 ? widthOf(kEllipsis) : 0.0f;
    // An empty field puts the caret in the middle of the placeholder. Offsets inside the hidden
    // part land on the left edge, so a selection starting there covers the ellipsis too. With cut
    // at 4, offset 9 lies past the ellipsis and bytes 4 to 8.
    auto xAt = [&](std::size_t offset) {
        if (empty)
            return (b.min.x + b.max.x) * 0.5f;
        if (offset < cut)
            return at.x;
        const std::string_view s(field.text);
        return at.x + lead + widthOf(s.substr(cut, offset - cut));
    };
    // Drawn before the text, so the highlight lies beneath the letters.
    if (focused && field.hasSelection())
        draw.AddRectFilled(ImVec2(xAt(field.selectionStart()), at.y),
                           ImVec2(xAt(field.selectionEnd()), at.y + extent.y),
                           IM_COL32(150, 190, 250, 255), 3.0f * b.scale);
    draw.AddText(&font, size, at, empty ? IM_COL32(90, 90, 100, 255) : IM_COL32(25, 25, 40, 255),
                 shown.c_str());
    // Steady rather than blinking: where it is shows in every frame, screenshots included.
    if (focused) {
        // Nudged off the glyphs: left at the start of the text, right elsewhere.
        const float x = xAt(field.caret()) + (field.caret() == 0 ? -1.0f : 1.0f) * b.scale;
        draw.AddLine(ImVec2(x, at.y), ImVec2(x, at.y + extent.y), IM_COL32(25, 60, 200, 255),
                     2.5f * b.scale);
    }
}

void DrawLabel(ImDrawList& draw, ImFont& font, const UiText& text, const WidgetBox& b) {
    if (text.text.empty())
        return;
    const float size = text.fontSize * b.scale;
    const std::string shown = FitText(text.text, b.max.x - b.min.x, MeasureWith(font, size));
    const ImVec2 extent = font.CalcTextSizeA(size, 1e9f, 0.0f, shown.c_str());
    float x = (b.min.x + b.max.x - extent.x) * 0.5f;
    if (text.align == TextAlign::Left)
        x = b.min.x;
    if (text.align == TextAlign::Right)
        x = b.max.x - extent.x;
    const ImVec2 at(x, (b.min.y + b.max.y - extent.y) * 0.5f);
    // The plate hugs the measured text, not the widget's box; a backColor with zero alpha means no
    // plate.
    if (text.backColor.a > 0.0f) {
        const ImVec2 pad(size * 0.35f, size * 0.1f);
        draw.AddRectFilled(ImVec2(at.x - pad.x, at.y - pad.y),
                           ImVec2(at.x + extent.x + pad.x, at.y + extent.y + pad.y),
                           ToImGui(text.backColor), size * 0.3f);
    }
    // The shadow's offset is 2 pixels up to a size of 40 and grows from there, to 3.6 at 72.
    const float off = std::max(2.0f, size * 0.05f);
    draw.AddText(&font, size, ImVec2(at.x + off, at.y + off), IM_COL32(0, 0, 0, 150),
                 shown.c_str());
    draw.AddText(&font, size, at, ToImGui(text.color), shown.c_str());
}

}  // namespace

void UiPainter::Draw(Scene& scene, int width, int height, float dt, const UiTextField* focused) {
    if (!ready_)
        return;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui asserts that the time step is positive, so a frame with no elapsed time passes 1/60.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
    ImDrawList& draw = *ImGui::GetForegroundDrawList();
    ImFont& font = *io.Fonts->Fonts[0];

    std::vector<UiElement*> elements = scene.FindObjectsOfType<UiElement>();
    // Stable, so widgets that tie keep the order the scene gave them.
    std::stable_sort(elements.begin(), elements.end(),
                     [](UiElement* a, UiElement* b) { return UiDrawnUnder(*a, *b); });
    const glm::vec2 pointer = scene.input().pointerPosition();
    const bool held = scene.input().GetPointer();
    for (UiElement* e : elements) {
        const WidgetBox box = BoxOf(*e, height);
        // The first matching type wins, and an element of none of these types draws nothing.
        if (auto* panel = dynamic_cast<UiPanel*>(e))
            DrawPanel(draw, *panel, box);
        else if (auto* button = dynamic_cast<UiButton*>(e))
            DrawButton(draw, *button, box, e->Contains(pointer), held);
        else if (auto* fill = dynamic_cast<UiFillImage*>(e))
            DrawFill(draw, *fill, box);
        else if (auto* field = dynamic_cast<UiTextField*>(e))
            DrawField(draw, font, *field, box, field == focused);
        else if (auto* text = dynamic_cast<UiText*>(e))
            DrawLabel(draw, font, *text, box);
    }
    DrawNotice(width, height);
    // Closes the ImGui frame; GetDrawData is valid only after this.
    ImGui::Render();
    gl_.Render(*ImGui::GetDrawData(), width, height);
}

// Adds to the current draw list, so it has to run between NewFrame and Render.
void UiPainter::DrawNotice(int width, int height) {
    if (notice_.empty())
        return;
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    // Small beside the game's labels, above the level label and clear of the
    // name field below, and wrapped, since a reason names a path.
    const float size = std::max(13.0f, static_cast<float>(height) * 0.022f);
    const float pad = size * 0.5f;
    // Leaves three pads on either side but never wraps tighter than eight text heights. With size
    // 22 and width 800 the limit is 734.
    const float wrap = std::max(static_cast<float>(width) - 6.0f * pad, size * 8.0f);
    const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, wrap, notice_.c_str());
    const ImVec2 at((static_cast<float>(width) - extent.x) * 0.5f, pad);
    draw->AddRectFilled(ImVec2(at.x - pad, at.y - pad * 0.6f),
                        ImVec2(at.x + extent.x + pad, at.y + extent.y + pad * 0.6f),
                        IM_COL32(110, 24, 24, 210), pad);
    // Takes the same wrap width as the measurement above, or the lines would break differently and
    // miss the plate.
    draw->AddText(font, size, at, IM_COL32(255, 240, 235, 255), notice_.c_str(), nullptr, wrap);
}

}  // namespace ink
