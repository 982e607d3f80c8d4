#include "platform/gl/GlRenderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneMesh.h"
#include "platform/gl/GlApi.h"

namespace ink {

namespace {

const char* kVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
uniform mat4 viewProjection;
out vec4 tint;
void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
    tint = colour;
})";

const char* kFragmentShader = R"(
in vec4 tint;
out vec4 fragment;
void main() { fragment = tint; })";

/// A vertical sky gradient behind everything, in clip space.
void AppendSky(std::vector<MeshVertex>& out, Color top, Color bottom) {
    auto v = [&](float x, float y, Color c) { out.push_back({x, y, 0.999f, c.r, c.g, c.b, c.a}); };
    v(-1, -1, bottom), v(1, -1, bottom), v(1, 1, top);
    v(-1, -1, bottom), v(1, 1, top), v(-1, 1, top);
}

}  // namespace

bool GlRenderer::Init() {
    program_ = LinkProgram(kVertexShader, kFragmentShader);
    if (!program_)
        return false;
    viewProjection_ = glGetUniformLocation(program_, "viewProjection");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    // GL takes the attribute's offset into the bound buffer as a pointer.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          // NOLINTNEXTLINE(performance-no-int-to-ptr)
                          reinterpret_cast<void*>(offsetof(MeshVertex, r)));
    glBindVertexArray(0);
    return true;
}

void GlRenderer::Shutdown() {
    if (vbo_)
        glDeleteBuffers(1, &vbo_);
    if (vao_)
        glDeleteVertexArrays(1, &vao_);
    if (program_)
        glDeleteProgram(program_);
    vbo_ = vao_ = program_ = 0;
}

void GlRenderer::Draw(Scene& scene, int width, int height) {
    glViewport(0, 0, width, height);
    const Camera* cam = Camera::Main(scene);
    const Color sky = cam ? cam->background : Color{0.55f, 0.75f, 0.95f, 1.0f};
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);

    std::vector<MeshVertex> sky6;
    AppendSky(sky6, sky, {sky.r * 0.7f + 0.3f, sky.g * 0.7f + 0.3f, sky.b * 0.8f + 0.2f, 1.0f});
    const glm::mat4 identity(1.0f);
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(identity));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sky6.size() * sizeof(MeshVertex)),
                 sky6.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sky6.size()));

    lastVertices_ = 0;
    if (!cam)
        return;
    std::vector<MeshVertex> mesh;
    BuildSceneMesh(scene, mesh);
    const GameObject& o = cam->gameObject();
    // Left-handed: the camera looks along its own +z.
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), cam->viewPosition()) * glm::mat4_cast(o.rotation());
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(cam->verticalFieldOfView()),
                                                       aspect, cam->nearClip, cam->farClip);
    const glm::mat4 viewProjection = projection * glm::inverse(world);
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(MeshVertex)),
                 mesh.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh.size()));
    glBindVertexArray(0);
    lastVertices_ = mesh.size();
}

}  // namespace ink
