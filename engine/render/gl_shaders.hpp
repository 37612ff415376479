// SPDX-License-Identifier: MIT
// The GLSL sources of the renderer's programs, kept apart from the passes that use them.
#pragma once

namespace engine::detail::glsl {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kFullScreenVertex;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kBlobBoxVertex;
extern const char* const kBlobBoxFragment;
extern const char* const kSmoothFragment;
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

}  // namespace engine::detail::glsl
