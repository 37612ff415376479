// SPDX-License-Identifier: MIT
// Builds an OpenGL program from vertex and fragment source, for every renderer of ours (the
// scene's and the interface's). Sources are desktop GLSL 330 and are given the current
// context's version line first (glShaderSourceFor). Needs a current context.
#pragma once

#include "engine/render/gl.hpp"

#include <string>

namespace engine::detail {

// The linked program, or 0 with the compiler's or linker's message in `error`, prefixed with
// `what` ("scene shader", "interface shader").
GLuint buildGlProgram(const char* vertexSource, const char* fragmentSource, const char* what,
                      std::string& error);

}  // namespace engine::detail
