// SPDX-License-Identifier: MIT
#include "engine/render/gl.hpp"

#include <fmt/format.h>

#include <cstring>

namespace engine::detail {

namespace {

constexpr const char* kDesktopVersionLine = "#version 330 core";

#if defined(__EMSCRIPTEN__)
// ES has no default precision for floats in fragment shaders, nor for shadow samplers in
// any stage; high precision everywhere keeps the results the desktop build gives.
constexpr const char* kContextPrelude =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;";
#else
constexpr const char* kContextPrelude = kDesktopVersionLine;
#endif

}  // namespace

std::string glContextProblem() {
#if defined(__EMSCRIPTEN__)
  // The browser gives ES 3.0 (WebGL2) or nothing: SDL refuses a context it cannot make.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version && std::strstr(version, "OpenGL ES 3")) return {};
  return fmt::format("OpenGL ES 3.0 (WebGL2) is needed; the current context offers {}",
                     version ? version : "none");
#else
  const int v = epoxy_gl_version();
  if (v >= 33 && epoxy_is_desktop_gl()) return {};
  return fmt::format("OpenGL 3.3 core is needed; the current context offers {}",
                     v ? fmt::format("{}{}.{}", epoxy_is_desktop_gl() ? "" : "ES ", v / 10, v % 10)
                       : std::string("none"));
#endif
}

std::string glShaderSourceFor(const char* source) {
  const size_t n = std::strlen(kDesktopVersionLine);
  if (std::strncmp(source, kDesktopVersionLine, n) != 0) return source;
  return std::string(kContextPrelude) + (source + n);
}

}  // namespace engine::detail
