// The world renderer on OpenGL 3.3 core: every active object's shape as a lit,
// outlined solid through the scene's main camera, the particles, and a sky.
//
// Entry points, in the manner of a backend: Init (after the GL context is
// current), Draw (once per frame), Shutdown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/render/SceneMesh.h"

namespace ink {

class Scene;

class GlRenderer {
public:
    /// Compiles the shader and makes the buffers; false when GL 3.3 is missing.
    bool Init();
    void Shutdown();
    /// Clears and draws the scene into a `width` x `height` pixel framebuffer.
    void Draw(Scene& scene, int width, int height);
    /// Triangles drawn in the last frame, and the vertices they share.
    std::size_t triangles() const { return lastTriangles_; }
    std::size_t vertices() const { return lastVertices_; }
    /// Draw calls of the scene's batches in the last frame (the sky aside).
    std::size_t batches() const { return lastBatches_; }

private:
    bool InitInstanced();
    void UploadShapes();
    void UploadStrokes();
    void DrawInstances(const float* viewProjection, float frontView, const float* light);

    std::uint32_t program_ = 0;
    std::uint32_t vao_ = 0;
    std::uint32_t vbo_ = 0;
    std::uint32_t ebo_ = 0;
    int viewProjection_ = -1;
    int frontView_ = -1;
    int light_ = -1;
    std::size_t lastTriangles_ = 0;
    std::size_t lastVertices_ = 0;
    std::size_t lastBatches_ = 0;
    // The instanced solids: the library's shapes in one vertex and one index
    // buffer, uploaded when they grow, and each frame's instances.
    std::uint32_t instancedProgram_ = 0;
    std::uint32_t shapeVao_ = 0;
    std::uint32_t shapeVbo_ = 0;
    std::uint32_t shapeEbo_ = 0;
    std::uint32_t instanceVbo_ = 0;
    int instViewProjection_ = -1;
    int instFrontView_ = -1;
    int instLight_ = -1;
    int instPaintStep_ = -1;
    // The strokes' tubes, uploaded when one was built anew.
    std::uint32_t strokeVao_ = 0;
    std::uint32_t strokeVbo_ = 0;
    std::uint32_t strokeEbo_ = 0;
    std::uint64_t uploadedStrokes_ = 0;
    std::size_t uploadedVertices_ = 0;
    std::size_t uploadedIndices_ = 0;
    std::uint64_t uploadedGeneration_ = ~std::uint64_t{0};
    ShapeLibrary shapes_;
    SceneFrame frame_;  // kept between frames for its storage
};

}  // namespace ink
