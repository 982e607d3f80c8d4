// The world renderer's opaque solids as instances: each shape's geometry
// uploaded once from the scene's shape library, and per frame only where each
// copy stands and how it is painted. The GPU places, shades and culls them as
// the mesh's own vertices would be: a solid keeps the faces turned to the
// camera, an outline's hull the faces turned away.
#include <cstddef>
#include <cstdint>

#include "platform/gl/GlApi.h"
#include "platform/gl/GlRenderer.h"
#include "platform/render/SceneMesh.h"

namespace ink {

namespace {

// The world shader's, with the corner placed and its normal turned here.
const char* kInstancedVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 at;  // where, and the place in the painter's order
layout(location = 3) in vec3 placeX;
layout(location = 4) in vec3 placeY;
layout(location = 5) in vec3 placeZ;
layout(location = 6) in float lift;
layout(location = 7) in vec3 turnX;
layout(location = 8) in vec3 turnY;
layout(location = 9) in vec3 turnZ;
layout(location = 10) in float lit;
layout(location = 11) in vec4 colour;
layout(location = 12) in vec4 tone;      // a stroke's corner: its link's colour
layout(location = 13) in vec2 liftRank;  // and its link's lift and place after the first
layout(location = 14) in float sidePaint;
layout(location = 15) in float side;      // 1 on a prism's sides
uniform mat4 viewProjection;
uniform float frontView;
uniform vec3 light;
uniform float paintStep;
out vec4 tint;
const float facing = 0.787;
const float ambient = 0.55;
void main() {
    vec3 world = at.xyz + mat3(placeX, placeY, placeZ) * position;
    vec3 p = world - vec3(0.0, 0.0, (lift + liftRank.x) * (1.0 - frontView));
    vec4 clip = viewProjection * vec4(p, 1.0);
    float paint = mix(at.w + liftRank.y * paintStep, sidePaint, side);
    float painted = (1.0 - 2.0 * paint) * clip.w;
    clip.z = mix(clip.z, painted, frontView);
    gl_Position = clip;
    vec3 n = mat3(turnX, turnY, turnZ) * normal;
    float shade = 1.0;
    if (lit > 0.5 && dot(n, n) > 0.0)
        shade = ambient + (1.0 - ambient) * max(dot(normalize(n), light), 0.0) / facing;
    tint = vec4(colour.rgb * tone.rgb * min(shade, 1.15), colour.a * tone.a);
})";

// The vertex shader has already lit each corner, so only the interpolated tint is written here.
const char* kFragmentShader = R"(
in vec4 tint;
out vec4 fragment;
void main() { fragment = tint; })";

/// An attribute of the bound buffer; GL takes its offset as a pointer.
void Attribute(GLuint index, GLint size, GLsizei stride, std::size_t offset, GLuint divisor) {
    glEnableVertexAttribArray(index);
    // GL stores the buffer now bound to GL_ARRAY_BUFFER with this attribute in the bound vertex
    // array, so both must be bound before the call.
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                          // NOLINTNEXTLINE(performance-no-int-to-ptr)
                          reinterpret_cast<void*>(offset));
    // Divisor 0 steps the attribute with each vertex, 1 with each instance.
    glVertexAttribDivisor(index, divisor);
}

/// The bound instance buffer's attributes, from its `first` copy on (WebGL 2
/// has no draw that starts at a later instance).
void PointInstances(std::size_t first) {
    // Shifting every per-instance attribute by the same bytes makes the draw's instance 0 read
    // copy `first`; with first = 5, that is five whole MeshInstance records in.
    const std::size_t base = first * sizeof(MeshInstance);
    constexpr auto kCopy = static_cast<GLsizei>(sizeof(MeshInstance));
    Attribute(2, 4, kCopy, base + offsetof(MeshInstance, position), 1);
    // A matrix goes in as three vec3 columns, one location each: 3 to 5 for the placing, 7 to 9
    // for the normals. Column 2 starts 6 floats into its matrix.
    for (std::size_t column = 0; column < 3; ++column) {
        const std::size_t c = column * 3 * sizeof(float);
        Attribute(static_cast<GLuint>(3 + column), 3, kCopy,
                  base + offsetof(MeshInstance, place) + c, 1);
        Attribute(static_cast<GLuint>(7 + column), 3, kCopy,
                  base + offsetof(MeshInstance, normal) + c, 1);
    }
    Attribute(6, 1, kCopy, base + offsetof(MeshInstance, lift), 1);
    Attribute(10, 1, kCopy, base + offsetof(MeshInstance, lit), 1);
    Attribute(11, 4, kCopy, base + offsetof(MeshInstance, color), 1);
    Attribute(14, 1, kCopy, base + offsetof(MeshInstance, sidePaint), 1);
}

}  // namespace

// Builds two vertex arrays for the one instanced program. They take their corners from different
// buffers but share the instance buffer, so a draw changes between library shapes and strokes by
// binding the other array.
bool GlRenderer::InitInstanced() {
    instancedProgram_ = LinkProgram(kInstancedVertexShader, kFragmentShader);
    if (!instancedProgram_)
        return false;
    instViewProjection_ = glGetUniformLocation(instancedProgram_, "viewProjection");
    instFrontView_ = glGetUniformLocation(instancedProgram_, "frontView");
    instLight_ = glGetUniformLocation(instancedProgram_, "light");
    instPaintStep_ = glGetUniformLocation(instancedProgram_, "paintStep");
    glGenVertexArrays(1, &shapeVao_);
    glGenBuffers(1, &shapeVbo_);
    glGenBuffers(1, &shapeEbo_);
    glGenBuffers(1, &instanceVbo_);
    glBindVertexArray(shapeVao_);
    // The index buffer binding belongs to the vertex array, so this has to come after shapeVao_ is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shapeEbo_);
    glBindBuffer(GL_ARRAY_BUFFER, shapeVbo_);
    constexpr auto kCorner = static_cast<GLsizei>(sizeof(ShapeVertex));
    Attribute(0, 3, kCorner, offsetof(ShapeVertex, x), 0);
    Attribute(1, 3, kCorner, offsetof(ShapeVertex, nx), 0);
    // Locations 12 and 13 stay disabled in this array; DrawInstances gives them constant values.
    Attribute(15, 1, kCorner, offsetof(ShapeVertex, side), 0);
    // Attributes 0, 1 and 15 keep the buffer they were set up with, so binding another one here
    // affects only the instance attributes that follow.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    PointInstances(0);
    // The strokes' tubes: corners of their own, each with its link's paint.
    glGenVertexArrays(1, &strokeVao_);
    glGenBuffers(1, &strokeVbo_);
    glGenBuffers(1, &strokeEbo_);
    glBindVertexArray(strokeVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, strokeEbo_);
    glBindBuffer(GL_ARRAY_BUFFER, strokeVbo_);
    constexpr auto kStroke = static_cast<GLsizei>(sizeof(StrokeVertex));
    // Location 15 is not enabled for strokes, so the shader reads the constant set in
    // DrawInstances.
    Attribute(0, 3, kStroke, offsetof(StrokeVertex, x), 0);
    Attribute(1, 3, kStroke, offsetof(StrokeVertex, nx), 0);
    Attribute(12, 4, kStroke, offsetof(StrokeVertex, tone), 0);
    Attribute(13, 2, kStroke, offsetof(StrokeVertex, lift), 0);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    PointInstances(0);
    glBindVertexArray(0);
    return true;
}

// Needs strokeVao_ bound: the index upload goes to whichever element buffer the current vertex
// array holds.
void GlRenderer::UploadStrokes() {
    const StrokeShapes& strokes = frame_.strokes;
    if (strokes.generation == uploadedStrokes_)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, strokeVbo_);
    // The buffer keeps its name and only its storage is replaced, so the attribute pointers set in
    // InitInstanced remain valid.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(strokes.vertices.size() * sizeof(StrokeVertex)),
                 strokes.vertices.data(), GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(strokes.indices.size() * sizeof(std::uint32_t)),
                 strokes.indices.data(), GL_DYNAMIC_DRAW);
    uploadedStrokes_ = strokes.generation;
}

// Needs shapeVao_ bound, for the same reason as UploadStrokes.
void GlRenderer::UploadShapes() {
    const bool fresh = shapes_.generation() != uploadedGeneration_;
    // The sizes catch shapes added within one generation; the generation catches changed contents
    // that happen to have the same sizes.
    if (!fresh && shapes_.vertices().size() == uploadedVertices_ &&
        shapes_.indices().size() == uploadedIndices_)
        return;
    // Whole, when it grew: new shapes come a few at a time, mostly at the
    // start of a scene.
    glBindBuffer(GL_ARRAY_BUFFER, shapeVbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(shapes_.vertices().size() * sizeof(ShapeVertex)),
                 shapes_.vertices().data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(shapes_.indices().size() * sizeof(std::uint32_t)),
                 shapes_.indices().data(), GL_STATIC_DRAW);
    uploadedVertices_ = shapes_.vertices().size();
    uploadedIndices_ = shapes_.indices().size();
    uploadedGeneration_ = shapes_.generation();
}

// Sends whatever changed, then issues one instanced call for each non-empty entry of the frame's
// draw list. It leaves its own program and a vertex array bound, so Draw binds its own again
// afterwards.
void GlRenderer::DrawInstances(const float* viewProjection, float frontView, const float* light) {
    // Nothing is uploaded on this path; the stored generations and sizes stay as they were, so a
    // later frame with draws still sees the change.
    if (frame_.draws.empty())
        return;
    glUseProgram(instancedProgram_);
    glUniformMatrix4fv(instViewProjection_, 1, GL_FALSE, viewProjection);
    glUniform1f(instFrontView_, frontView);
    glUniform3f(instLight_, light[0], light[1], light[2]);
    glUniform1f(instPaintStep_, frame_.paintStep);
    // Each vertex array is bound before its upload so that the indices reach its own element
    // buffer.
    glBindVertexArray(strokeVao_);
    UploadStrokes();
    glBindVertexArray(shapeVao_);
    UploadShapes();
    // The uploads left another array buffer bound. This one must stay bound through the loop,
    // because PointInstances records the current binding.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frame_.instances.size() * sizeof(MeshInstance)),
                 frame_.instances.data(), GL_STREAM_DRAW);
    // The library's shapes take every corner as their instance paints it.
    glVertexAttrib4f(12, 1.0f, 1.0f, 1.0f, 1.0f);
    // A disabled attribute reads a constant held by the context, not by the vertex array. A tone
    // of all ones leaves the instance's colour as it is, and zeros add no lift or rank.
    glVertexAttrib2f(13, 0.0f, 0.0f);
    // And a stroke's tube has no sides.
    glVertexAttrib1f(15, 0.0f);
    // Matches shapeVao_, bound above for the upload; the flag must follow every change of array or
    // a draw would read the wrong corners.
    bool onStrokes = false;
    for (const InstanceDraw& d : frame_.draws) {
        const ShapeLibrary::Range& range =
            d.stroke ? frame_.strokes.ranges[d.shape] : shapes_.range(d.shape);
        // An empty range has nothing to draw, so it changes no state and adds no triangles.
        if (range.count == 0)
            continue;
        if (d.stroke != onStrokes) {
            glBindVertexArray(d.stroke ? strokeVao_ : shapeVao_);
            onStrokes = d.stroke;
        }
        // Attribute pointers belong to the vertex array, so this comes after the switch above and
        // is repeated for each draw.
        PointInstances(d.first);
        glCullFace(d.hull ? GL_FRONT : GL_BACK);
        // range.first counts indices while GL wants bytes: first = 36 gives offset 144. No base
        // vertex is passed, so the indices count from the start of the whole vertex buffer.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                                // NOLINTNEXTLINE(performance-no-int-to-ptr)
                                reinterpret_cast<const void*>(range.first * sizeof(std::uint32_t)),
                                static_cast<GLsizei>(d.count));
        // A range of 36 indices drawn for 10 copies adds 12 * 10 = 120 triangles.
        lastTriangles_ += range.count / 3 * d.count;
    }
    // Draw sets the culled side once, before the opaque batches, and its translucent batches come
    // after this call. If the last draw were a hull, they would lose their front faces without
    // this reset.
    glCullFace(GL_BACK);
}

}  // namespace ink
