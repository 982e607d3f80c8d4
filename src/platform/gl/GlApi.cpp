/*
 * Builds GL programs from two shader bodies. LinkProgram compiles both through CompileShader,
 * which hands back a shader even on failure, so a bad body surfaces as a failed link and a 0
 * result.
 */
#include "platform/gl/GlApi.h"

#include <cstdio>

namespace ink {

unsigned CompileShader(unsigned kind, const char* body) {
    const GLuint shader = glCreateShader(kind);
    // The header goes first because GLSL wants #version ahead of any other code.
    const char* parts[] = {kShaderHeader, body};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "inkblade: shader does not compile: %s\n", log);
    }
    return shader;
}

unsigned LinkProgram(const char* vertexBody, const char* fragmentBody) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexBody);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentBody);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        program = 0;
    }
    return program;
}

}  // namespace ink
