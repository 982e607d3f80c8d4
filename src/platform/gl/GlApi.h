// The OpenGL the renderers are written against: 3.3 core on the desktop,
// OpenGL ES 3.0 (WebGL 2) in the browser. The shaders are written once in the
// language both share; only their first line differs.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

namespace ink {

/// The first lines of every shader: the GLSL version of this platform, and
/// the float precision ES asks for (desktop GLSL accepts and ignores it).
#ifdef __EMSCRIPTEN__
inline constexpr const char* kShaderHeader = "#version 300 es\nprecision highp float;\n";
#else
inline constexpr const char* kShaderHeader = "#version 330 core\nprecision highp float;\n";
#endif

/// Compiles a shader from `kShaderHeader` and `body`; a failure is printed
/// and gives a shader that will not link.
unsigned CompileShader(unsigned kind, const char* body);
/// Links a program from two shader bodies; 0 when it does not link.
unsigned LinkProgram(const char* vertexBody, const char* fragmentBody);

}  // namespace ink
