/*
 * Draws one frame of ImGui's draw lists with a single shader, a vertex array, two streamed buffers
 * and the font atlas texture. Init has to run first, with the GL context current, and hands the
 * atlas's GL name to ImGui, which gives it back in the draw commands. Render then sets the drawing
 * state, uploads each list's vertices and indices into the same two buffers and issues one draw
 * call per visible command. PointAttributes ties the shader's inputs to a starting vertex for
 * both. Shutdown zeroes the names, after which Render returns at once until Init has run again.
 */
#include "platform/gl/GlUiRenderer.h"

#include <imgui.h>

#include <cstddef>

#include "platform/gl/GlApi.h"

namespace ink {

namespace {

// The three locations must match the attribute indices in PointAttributes and the ones Init
// enables.
const char* kVertexShader = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;
uniform mat4 projection;
out vec2 fragmentUv;
out vec4 tint;
void main() {
    fragmentUv = uv;
    tint = colour;
    gl_Position = projection * vec4(position, 0.0, 1.0);
})";

// The texel is multiplied by the vertex colour, so one program serves both text and plain shapes.
const char* kFragmentShader = R"(
uniform sampler2D glyphs;
in vec2 fragmentUv;
in vec4 tint;
out vec4 fragment;
void main() { fragment = tint * texture(glyphs, fragmentUv); })";

// GL takes offsets into the bound buffers as pointers.
const void* Offset(std::uintptr_t bytes) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<const void*>(bytes);
}

}  // namespace

// Can run again after Shutdown, as long as an ImGui context is current, since the atlas is read
// from it each time.
bool GlUiRenderer::Init() {
    program_ = LinkProgram(kVertexShader, kFragmentShader);
    if (!program_)
        return false;
    projection_ = glGetUniformLocation(program_, "projection");
    texture_ = glGetUniformLocation(program_, "glyphs");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records the index buffer binding, so Render gets it back by binding vao_
    // alone. The GL_ARRAY_BUFFER binding is not recorded that way, which is why Render binds vbo_
    // itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    PointAttributes(0);
    glBindVertexArray(0);

    ImGuiIO& io = ImGui::GetIO();
    // Lists past 65536 vertices come in parts, each from its own first vertex.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // The pixels remain the atlas's own memory, so nothing is freed here.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    glGenTextures(1, &font_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_);
    // Only level 0 is uploaded. The default minifying filter expects mipmaps, and without this
    // line the texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tightly packed. A leftover alignment of 8 would misread an atlas whose width is
    // odd.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // ImGui carries a texture as a pointer; ours is a GL name.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(font_)));
    return true;
}

// Needs vao_ and vbo_ bound, because each call stores the array buffer bound at that moment in the
// current vertex array. With a 20-byte ImDrawVert, firstVertex 1000 moves all three attributes on
// by 20000 bytes. Shifting the pointers does the work of a base vertex, which ES 3.0 draw calls
// lack. Colours arrive as four bytes and are normalised to 0..1.
void GlUiRenderer::PointAttributes(std::uintptr_t firstVertex) const {
    const std::uintptr_t base = firstVertex * sizeof(ImDrawVert);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          Offset(base + offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          Offset(base + offsetof(ImDrawVert, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          Offset(base + offsetof(ImDrawVert, col)));
}

void GlUiRenderer::Shutdown() {
    if (font_)
        glDeleteTextures(1, &font_);
    if (ebo_)
        glDeleteBuffers(1, &ebo_);
    if (vbo_)
        glDeleteBuffers(1, &vbo_);
    if (vao_)
        glDeleteVertexArrays(1, &vao_);
    if (program_)
        glDeleteProgram(program_);
    // Zeroed names make a second Shutdown do nothing.
    font_ = ebo_ = vbo_ = vao_ = program_ = 0;
}

void GlUiRenderer::Render(const ImDrawData& data, int width, int height) {
    if (!program_ || width <= 0 || height <= 0 || data.DisplaySize.x <= 0 ||
        data.DisplaySize.y <= 0)
        return;
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has factors of its own so that an opaque framebuffer stays opaque: half-transparent
    // paint over alpha 1 gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    glUniform1i(texture_, 0);
    // ImGui's pixels, top-left origin, onto clip space.
    const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
    const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
    // Column by column, as GL expects. For a display from 0 to 1280, x = 0 lands on -1 and x =
    // 1280 on 1; y is flipped, so the top edge lands on 1.
    const float ortho[16] = {
        2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
        (t + b) / (b - t), 0, 1};
    glUniformMatrix4fv(projection_, 1, GL_FALSE, ortho);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glActiveTexture(GL_TEXTURE0);
    const ImVec2 scale = data.FramebufferScale;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList& list = *data.CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.VtxBuffer.Size) *
                         static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                     list.VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(list.IdxBuffer.Size) *
                         static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                     list.IdxBuffer.Data, GL_STREAM_DRAW);
        unsigned int pointedAt = 0;
        // The previous list may have left the pointers at a later vertex, so each list starts
        // again from 0, in step with pointedAt.
        PointAttributes(0);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback)
                continue;  // the game adds none
            const float x0 = (cmd.ClipRect.x - l) * scale.x, y0 = (cmd.ClipRect.y - t) * scale.y;
            const float x1 = (cmd.ClipRect.z - l) * scale.x, y1 = (cmd.ClipRect.w - t) * scale.y;
            // Also keeps negative sizes from glScissor, which rejects them with an error and would
            // leave the previous rectangle in force. For a clip from y 100 to 300 in a 720 pixel
            // framebuffer at scale 1, the scissor starts at 420 and is 200 high.
            if (x1 <= x0 || y1 <= y0)
                continue;
            // GL's scissor counts from the bottom.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(height) - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            if (cmd.VtxOffset != pointedAt) {
                pointedAt = cmd.VtxOffset;
                PointAttributes(pointedAt);
            }
            glBindTexture(GL_TEXTURE_2D,
                          static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
            // IdxOffset counts indices while GL wants bytes: with 2-byte indices, offset 300
            // becomes 600.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           Offset(cmd.IdxOffset * sizeof(ImDrawIdx)));
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

}  // namespace ink
