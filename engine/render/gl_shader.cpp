// SPDX-License-Identifier: MIT
#include "engine/render/gl_shader.hpp"

#include <fmt/format.h>

namespace engine::detail {

namespace {

// Returns 0 on failure with the shader object already deleted, so the caller only has to free
// shaders that compiled; `error` is written only then.
GLuint compile(GLenum kind, const char* source, const char* what, std::string& error) {
  GLuint s = glCreateShader(kind);
  // Held in a named string because texts points into it until glShaderSource has copied the
  // characters.
  const std::string text = glShaderSourceFor(source);
  const char* texts[] = {text.c_str()};
  glShaderSource(s, 1, texts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // A longer log is cut to 2047 characters and its terminator.
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = fmt::format("{} does not compile: {}", what, log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint buildGlProgram(const char* vertexSource, const char* fragmentSource, const char* what,
                      std::string& error) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, what, error);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, what, error);
  if (!fs) {
    // The vertex shader has compiled by now and belongs to no program, so it must be freed here.
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The program keeps what it needs; the shader objects can go now.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = fmt::format("{} does not link: {}", what, log);
    // Also releases both shaders, which stay attached and were only flagged for deletion above.
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace engine::detail
