// SPDX-License-Identifier: MIT
// The one way into OpenGL for every renderer of ours: desktop OpenGL 3.3 core through
// libepoxy, or OpenGL ES 3.0 (WebGL2) in the browser build. The renderers use only the
// common subset of the two.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace engine::detail {

// The colour format of the targets the frame is drawn in. A multisampled target resolves
// only into a buffer of its own format, and the browser's window buffer has no alpha (SDL
// asks WebGL for none).
#if defined(__EMSCRIPTEN__)
inline constexpr GLenum kGlFrameFormat = GL_RGB8;
#else
inline constexpr GLenum kGlFrameFormat = GL_RGBA8;
#endif

// Empty when the current context can run our shaders (3.3 core, or ES 3.0), else what the
// context offers instead, for the message that refuses it.
std::string glContextProblem();

// The shaders are written once in desktop GLSL 330; this gives the source the context
// compiles: the first line (`#version 330 core`) replaced by the context's version line, with
// default precisions where ES needs them.
std::string glShaderSourceFor(const char* source);

}  // namespace engine::detail
