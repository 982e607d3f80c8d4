#include "platform/gl/GlRenderer.h"

#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/gl/GlApi.h"
#include "platform/render/SceneMesh.h"

namespace ink {

namespace {

// The light comes from the upper left, in front of the camera, and turns
// with the camera's heading; a face turned straight at the front camera gets
// exactly its material's colour, so the game's front view keeps its palette
// and the solids shade only toward their rims.
// `paint` replaces the depth in the front view (the painter's order decides
// there), true depth takes over as the camera turns away.
const char* kVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 colour;
layout(location = 3) in vec2 paintLift;
uniform mat4 viewProjection;
uniform float frontView;
uniform vec3 light;
out vec4 tint;
const float facing = 0.787;  // the light's share along the camera's view
const float ambient = 0.55;
void main() {
    vec3 p = position - vec3(0.0, 0.0, paintLift.y * (1.0 - frontView));
    vec4 clip = viewProjection * vec4(p, 1.0);
    float painted = (1.0 - 2.0 * paintLift.x) * clip.w;
    clip.z = mix(clip.z, painted, frontView);
    gl_Position = clip;
    float shade = 1.0;
    if (dot(normal, normal) > 0.0)
        shade = ambient + (1.0 - ambient) * max(dot(normal, light), 0.0) / facing;
    tint = vec4(colour.rgb * min(shade, 1.15), colour.a);
})";

const char* kFragmentShader = R"(
in vec4 tint;
out vec4 fragment;
void main() { fragment = tint; })";

/// Toward the light, for the camera looking along +z: its z is the facing
/// share the shader divides by.
constexpr glm::vec3 kLight(-0.36f, 0.5f, -0.787f);

/// A vertical sky gradient behind everything, in clip space: two triangles.
void AppendSky(SceneMesh& mesh, Color top, Color bottom) {
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    auto v = [&](float x, float y, Color c) {
        mesh.vertices.push_back({x, y, 1.0f, 0, 0, 0, c.r, c.g, c.b, c.a, 0, 0});
    };
    v(-1, -1, bottom), v(1, -1, bottom), v(1, 1, top), v(-1, 1, top);
    for (std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
        mesh.indices.push_back(first + corner);
}

/// What the shader is given of the main camera (none: the identity).
struct WorldView {
    glm::mat4 viewProjection{1.0f};
    float frontView = 0.0f;
    glm::vec3 light = kLight;
};

WorldView ViewOf(const Scene& scene, const Camera* cam, int width, int height) {
    WorldView v;
    if (!cam)
        return v;
    const GameObject& o = cam->gameObject();
    // Left-handed: the camera looks along its own +z.
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), cam->viewPosition()) * glm::mat4_cast(o.rotation());
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(cam->verticalFieldOfView()),
                                                       aspect, cam->nearClip, cam->farClip);
    v.viewProjection = projection * glm::inverse(world);
    v.frontView = FrontViewWeight(o.rotation() * glm::vec3(0, 0, 1));
    v.light = ViewHeading(scene) * kLight;
    return v;
}

/// Into the bound vertex and index buffers, new storage each frame.
void Upload(const SceneMesh& mesh) {
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STREAM_DRAW);
}

}  // namespace

bool GlRenderer::Init() {
    program_ = LinkProgram(kVertexShader, kFragmentShader);
    if (!program_)
        return false;
    viewProjection_ = glGetUniformLocation(program_, "viewProjection");
    frontView_ = glGetUniformLocation(program_, "frontView");
    light_ = glGetUniformLocation(program_, "light");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array keeps the index buffer bound to it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    // GL takes an attribute's offset into the bound buffer as a pointer.
    auto attribute = [](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              // NOLINTNEXTLINE(performance-no-int-to-ptr)
                              reinterpret_cast<void*>(offset));
    };
    attribute(1, 3, offsetof(MeshVertex, nx));
    attribute(2, 4, offsetof(MeshVertex, r));
    attribute(3, 2, offsetof(MeshVertex, paint));
    glBindVertexArray(0);
    return InitInstanced();
}

void GlRenderer::Shutdown() {
    if (vbo_)
        glDeleteBuffers(1, &vbo_);
    if (ebo_)
        glDeleteBuffers(1, &ebo_);
    if (vao_)
        glDeleteVertexArrays(1, &vao_);
    if (program_)
        glDeleteProgram(program_);
    vbo_ = ebo_ = vao_ = program_ = 0;
    for (std::uint32_t* buffer : {&shapeVbo_, &shapeEbo_, &instanceVbo_, &strokeVbo_, &strokeEbo_})
        if (*buffer)
            glDeleteBuffers(1, buffer);
    for (std::uint32_t* array : {&shapeVao_, &strokeVao_})
        if (*array)
            glDeleteVertexArrays(1, array);
    if (instancedProgram_)
        glDeleteProgram(instancedProgram_);
    shapeVbo_ = shapeEbo_ = instanceVbo_ = shapeVao_ = instancedProgram_ = 0;
    strokeVbo_ = strokeEbo_ = strokeVao_ = 0;
    // A new context gets every shape anew.
    uploadedGeneration_ = ~std::uint64_t{0};
    frame_ = {};
    uploadedStrokes_ = 0;
}

void GlRenderer::Draw(Scene& scene, int width, int height) {
    glViewport(0, 0, width, height);
    const Camera* cam = Camera::Main(scene);
    const Color sky = cam ? cam->background : Color{0.55f, 0.75f, 0.95f, 1.0f};
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);

    if (cam)
        BuildSceneFrame(scene, shapes_, frame_);
    else
        frame_ = {};
    SceneMesh& mesh = frame_.mesh;
    // The sky goes last into the buffer, and is painted after the opaque
    // solids at the far end of the depth range: only where none of them is.
    const std::size_t skyFirst = mesh.indices.size();
    const std::size_t meshVertices = mesh.vertices.size();
    AppendSky(mesh, sky, {sky.r * 0.7f + 0.3f, sky.g * 0.7f + 0.3f, sky.b * 0.8f + 0.2f, 1.0f});
    Upload(mesh);

    const WorldView view = ViewOf(scene, cam, width, height);
    auto useWorld = [&](bool world) {
        const glm::mat4 identity(1.0f);
        glUniformMatrix4fv(viewProjection_, 1, GL_FALSE,
                           glm::value_ptr(world ? view.viewProjection : identity));
        glUniform1f(frontView_, world ? view.frontView : 0.0f);
        glUniform3f(light_, view.light.x, view.light.y, view.light.z);
    };
    auto draw = [](std::size_t first, std::size_t count) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       // NOLINTNEXTLINE(performance-no-int-to-ptr)
                       reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    lastBatches_ = 0;
    lastTriangles_ = 0;
    useWorld(true);
    // Opaque solids replace what is behind them: no blending, which spares
    // the software renderer reading the framebuffer back.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const MeshBatch& batch : mesh.batches)
        if (batch.material == MeshMaterial::Opaque) {
            draw(batch.first, batch.count);
            ++lastBatches_;
        }
    DrawInstances(glm::value_ptr(view.viewProjection), view.frontView, glm::value_ptr(view.light));
    lastBatches_ += frame_.draws.size();
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glDepthMask(GL_FALSE);
    useWorld(false);
    draw(skyFirst, mesh.indices.size() - skyFirst);
    glEnable(GL_BLEND);
    useWorld(true);
    for (const MeshBatch& batch : mesh.batches)
        if (batch.material == MeshMaterial::Translucent) {
            draw(batch.first, batch.count);
            ++lastBatches_;
        }
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    lastTriangles_ += skyFirst / 3;
    lastVertices_ = meshVertices + shapes_.vertices().size();
}

}  // namespace ink
