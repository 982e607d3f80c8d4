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

// The light comes from the upper left, in front; a face turned straight at
// the front camera gets exactly its material's colour, so the game's front
// view keeps its palette and the solids shade only toward their rims.
// `paint` replaces the depth in the front view (the painter's order decides
// there), true depth takes over as the camera turns away.
const char* kVertexShader = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 colour;
layout(location = 3) in vec2 paintLift;
uniform mat4 viewProjection;
uniform float frontView;
out vec4 tint;
const vec3 light = vec3(-0.36, 0.5, -0.787);
const float ambient = 0.55;
void main() {
    vec3 p = position - vec3(0.0, 0.0, paintLift.y * (1.0 - frontView));
    vec4 clip = viewProjection * vec4(p, 1.0);
    float painted = (1.0 - 2.0 * paintLift.x) * clip.w;
    clip.z = mix(clip.z, painted, frontView);
    gl_Position = clip;
    float shade = 1.0;
    if (dot(normal, normal) > 0.0)
        shade = ambient + (1.0 - ambient) * max(dot(normal, light), 0.0) / -light.z;
    tint = vec4(colour.rgb * min(shade, 1.15), colour.a);
})";

const char* kFragmentShader = R"(
in vec4 tint;
out vec4 fragment;
void main() { fragment = tint; })";

/// A vertical sky gradient behind everything, in clip space.
void AppendSky(std::vector<MeshVertex>& out, Color top, Color bottom) {
    auto v = [&](float x, float y, Color c) {
        out.push_back({x, y, 0.999f, 0, 0, 0, c.r, c.g, c.b, c.a, 0, 0});
    };
    v(-1, -1, bottom), v(1, -1, bottom), v(1, 1, top);
    v(-1, -1, bottom), v(1, 1, top), v(-1, 1, top);
}

}  // namespace

bool GlRenderer::Init() {
    program_ = LinkProgram(kVertexShader, kFragmentShader);
    if (!program_)
        return false;
    viewProjection_ = glGetUniformLocation(program_, "viewProjection");
    frontView_ = glGetUniformLocation(program_, "frontView");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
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
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
    glUniform1f(frontView_, 0.0f);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sky6.size() * sizeof(MeshVertex)),
                 sky6.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sky6.size()));

    lastVertices_ = 0;
    lastBatches_ = 0;
    if (!cam) {
        glBindVertexArray(0);
        return;
    }
    BuildSceneMesh(scene, mesh_);
    const GameObject& o = cam->gameObject();
    // Left-handed: the camera looks along its own +z.
    const glm::mat4 world =
        glm::translate(glm::mat4(1.0f), o.position()) * glm::mat4_cast(o.rotation());
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const glm::mat4 projection = glm::perspectiveLH_NO(glm::radians(cam->verticalFieldOfView()),
                                                       aspect, cam->nearClip, cam->farClip);
    const glm::mat4 viewProjection = projection * glm::inverse(world);
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1f(frontView_, FrontViewWeight(o.rotation() * glm::vec3(0, 0, 1)));
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh_.vertices.size() * sizeof(MeshVertex)),
                 mesh_.vertices.data(), GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    for (const MeshBatch& batch : mesh_.batches) {
        glDepthMask(batch.material == MeshMaterial::Opaque ? GL_TRUE : GL_FALSE);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first),
                     static_cast<GLsizei>(batch.count));
        ++lastBatches_;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    lastVertices_ = mesh_.vertices.size();
}

}  // namespace ink
