// SPDX-License-Identifier: MIT
#include "engine/render/gl_shaders.hpp"

namespace engine::detail::glsl {

// What differs from one draw to the next (the model and normal matrices, the material's
// colour) comes per instance from a buffer, not from uniforms: the software renderer pays
// several microseconds at every draw after a uniform changed, and next to nothing for
// attributes pointed elsewhere, so a run of draws of one mesh is one instanced draw. The
// colour goes on flat: interpolated (with perspective) it would come out a hair off.
// The variants' HR_ defines go before it (see kMeshFragment).
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 5) in mat4 aModel;
layout(location = 9) in mat3 aNormalMatrix;
layout(location = 12) in vec4 aTint;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vTint;
// A surface under blobs is drawn a second time with the blob loop over the first draw's
// depth: both must land on the same depth, whatever else the two variants compute.
invariant gl_Position;
#ifdef HR_VERTEX_LIGHT
// A flat-shaded face's light is the same all over it: worked out here, at the corner each
// triangle ends on (which carries the face's normal), instead of at every pixel. A gently
// curved smooth surface's light is worked out at its vertices and blended across.
#ifdef HR_FLAT
#define HR_LIGHT_QUALIFIER flat
#else
#define HR_LIGHT_QUALIFIER
#endif
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
// The material's colour in the face's light; with blobs, the sun's part apart from it.
HR_LIGHT_QUALIFIER out vec3 vFaceLight;
#if defined(HR_BLOBS) && defined(HR_LIGHT)
HR_LIGHT_QUALIFIER out vec3 vFaceSun;
#endif
#endif
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = aNormalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  vTint = aTint;
  gl_Position = uViewProjection * world;
#ifdef HR_VERTEX_LIGHT
  vec3 n = normalize(vNormal);
#ifdef HR_FLAT
  // Turned to face the viewer, as the per-pixel plane is: the whole face lies on one side.
  if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
#endif
  vec3 light = uAmbient;
#ifdef HR_AMBIENT_GRADIENT
  light = n.y >= 0.0 ? mix(uAmbient, uAmbientSky, n.y) : mix(uAmbient, uAmbientGround, -n.y);
#endif
#ifdef HR_LIGHT
  vec3 sun = uLightColor * max(dot(n, -uLightDirection), 0.0);
#ifdef HR_BLOBS
  vFaceSun = aTint.rgb * sun;
#else
  light += sun;
#endif
#endif
  vFaceLight = aTint.rgb * light;
#endif
}
)";

// The fog of every shader that draws into the scene, so surfaces, particles and the sky
// fade the same way.
#define HR_FOG_GLSL                                                                           \
  "uniform bool uFog;\n"                                                                      \
  "uniform int uFogMode;\n"                                                                   \
  "uniform vec3 uFogColor;\n"                                                                 \
  "uniform float uFogStart;\n"                                                                \
  "uniform float uFogEnd;\n"                                                                  \
  "uniform float uFogDensity;\n"                                                              \
  "float fogAmount(float d) {\n"                                                              \
  "  if (uFogMode == 1) return 1.0 - exp(-uFogDensity * d);\n"                                \
  "  if (uFogMode == 2) { float k = uFogDensity * d; return 1.0 - exp(-k * k); }\n"           \
  "  return uFogEnd > uFogStart ? clamp((d - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0)\n" \
  "                             : (d >= uFogEnd ? 1.0 : 0.0);\n"                              \
  "}\n"

// The scene's surfaces. What a draw does not use is left out when its variant is compiled
// (the HR_ features, see meshFeatures), not branched over at run time: a software
// renderer shades blocks of pixels together and runs every side of a branch that any of
// them takes, so a uniform switch costs as much as the work it skips.
const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vTint;
#ifdef HR_VERTEX_LIGHT
#ifdef HR_FLAT
#define HR_LIGHT_QUALIFIER flat
#else
#define HR_LIGHT_QUALIFIER
#endif
HR_LIGHT_QUALIFIER in vec3 vFaceLight;
#if defined(HR_BLOBS) && defined(HR_LIGHT)
HR_LIGHT_QUALIFIER in vec3 vFaceSun;
#endif
#endif
uniform vec3 uEmission;
uniform float uEdgeShade;
uniform sampler2D uTexture;
uniform vec3 uCameraPosition;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
uniform float uShadowMapTexel;
uniform float uShadowStrength;
uniform float uShadowDistance;
uniform int uBlobCount;
// xyz: the middle of the caster's bottom; w: its footprint radius.
uniform vec4 uBlobs[16];
uniform float uBlobHeights[16];
// Where any blob can darken: xy the lowest x and z of every blob's reach, zw the highest; and
// the highest a surface can be and still lie under one.
uniform vec4 uBlobReach;
uniform float uBlobTop;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uFogDensity;
out vec4 fragColor;

#if HR_FOG > 0
float fogAmount(float d) {
#if HR_FOG == 2
  return 1.0 - exp(-uFogDensity * d);
#elif HR_FOG == 3
  float k = uFogDensity * d;
  return 1.0 - exp(-k * k);
#else
  return uFogEnd > uFogStart ? clamp((d - uFogStart) / (uFogEnd - uFogStart), 0.0, 1.0)
                             : (d >= uFogEnd ? 1.0 : 0.0);
#endif
}
#endif

#ifdef HR_SHADOW_MAP
float mapShadow(vec3 n) {
  // Pushing the look-up off the surface, further where the light grazes it, keeps lit faces
  // from shadowing themselves without lifting the shadow off its caster's feet.
  float ndl = clamp(dot(n, -uLightDirection), 0.0, 1.0);
  vec3 p = vWorld + n * uShadowNormalOffset * (1.0 + 2.0 * (1.0 - ndl));
  vec3 c = (uShadowMatrix * vec4(p, 1.0)).xyz;
  if (any(lessThan(c, vec3(0.0))) || any(greaterThan(c, vec3(1.0)))) return 0.0;
#ifdef HR_SHADOW_HARD
  return 1.0 - texture(uShadowMap, c);
#else
  // Four filtered taps a texel apart: 16 depth comparisons blended into a soft edge. Two
  // opposite corners that agree on all-lit or all-shadowed mean no edge passes here, and
  // most of the frame (open ground, the middle of a shadow) stops at half the cost.
  float o = uShadowMapTexel * 0.75;
  float a = texture(uShadowMap, c + vec3(-o, -o, 0.0));
  float b = texture(uShadowMap, c + vec3(o, o, 0.0));
  if (a == b && (a == 0.0 || a == 1.0)) return 1.0 - a;
  float lit = a + b + texture(uShadowMap, c + vec3(o, -o, 0.0)) +
              texture(uShadowMap, c + vec3(-o, o, 0.0));
  return 1.0 - lit * 0.25;
#endif
}
#endif

#ifdef HR_BLOBS
float blobShadow() {
  float shadow = 0.0;
  // Most of the frame lies outside every blob's reach: one test instead of one per blob.
  if (vWorld.y > uBlobTop || any(lessThan(vWorld.xz, uBlobReach.xy)) ||
      any(greaterThan(vWorld.xz, uBlobReach.zw))) {
    return shadow;
  }
  for (int i = 0; i < uBlobCount; ++i) {
    vec4 b = uBlobs[i];
    // Nothing of this blob reaches further than its slide and its soft rim: most of the
    // frame skips it before any other arithmetic.
    vec2 away = vWorld.xz - b.xz;
    if (dot(away, away) > 7.1 * b.w * b.w) continue;
    float below = b.y - vWorld.y;
    // The caster's own faces (all but its very bottom) are not under it.
    if (below < -0.02 - 0.05 * uBlobHeights[i]) continue;
    below = max(below, 0.0);
    float r = b.w;
    // Slid along the light from the caster's middle, the way its real shadow falls, but
    // never far from its feet.
    vec2 slide = uLightDirection.xz * ((below + 0.5 * uBlobHeights[i]) / max(-uLightDirection.y, 0.3));
    float slideLength = length(slide);
    if (slideLength > 1.5 * r) slide *= 1.5 * r / slideLength;
    vec2 centre = b.xz + slide;
    float k = 1.0 - smoothstep(r * 0.3, r * 1.15, length(vWorld.xz - centre));
    k *= 1.0 - smoothstep(0.0, max(2.0 * r, 1.0), below);
    shadow = max(shadow, 0.85 * k);
  }
  return shadow;
}
#endif

void main() {
#ifdef HR_VERTEX_LIGHT
  // The material's colour came with the face's light.
  vec4 base = vec4(1.0, 1.0, 1.0, vTint.a);
#else
  vec4 base = vTint;
#endif
#ifndef HR_WHITE_VERTICES
  base *= vColor;
#endif
#ifdef HR_TEXTURED
  base *= texture(uTexture, vUv);
#endif
#ifdef HR_EDGE_SHADE
  // Darker towards both edges across u: a road (u runs across it) reads as rounded.
  base.rgb *= 1.0 - uEdgeShade * pow(abs(vUv.x * 2.0 - 1.0), 3.0);
#endif
  vec3 rgb = base.rgb;
  float d = length(vWorld - uCameraPosition);
#if defined(HR_LIT) && defined(HR_VERTEX_LIGHT)
  vec3 light = vFaceLight;
#if defined(HR_BLOBS) && defined(HR_LIGHT)
  float fade = 1.0 - smoothstep(uShadowDistance * 0.8, uShadowDistance, d);
  light += vFaceSun * (1.0 - uShadowStrength * blobShadow() * fade);
#endif
  rgb *= light;
#elif defined(HR_LIT)
#ifdef HR_FLAT
  // The plane of the triangle, turned to face the viewer: no duplicated vertices.
  vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (dot(n, uCameraPosition - vWorld) < 0.0) n = -n;
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
#endif
  vec3 light = uAmbient;
#ifdef HR_AMBIENT_GRADIENT
  // Light from the sky above and the ground below gives the sides away from the sun their
  // form instead of one flat colour.
  light = n.y >= 0.0 ? mix(uAmbient, uAmbientSky, n.y) : mix(uAmbient, uAmbientGround, -n.y);
#endif
#ifdef HR_LIGHT
  float direct = max(dot(n, -uLightDirection), 0.0);
#if defined(HR_SHADOW_MAP) || defined(HR_BLOBS)
  if (direct > 0.0) {
    // Shadows thin out over the last fifth of their reach instead of ending in a line.
    float fade = 1.0 - smoothstep(uShadowDistance * 0.8, uShadowDistance, d);
    if (fade > 0.0) {
      float shadow = 0.0;
#ifdef HR_SHADOW_MAP
      shadow = mapShadow(n);
#endif
#ifdef HR_BLOBS
      shadow = max(shadow, blobShadow());
#endif
      direct *= 1.0 - uShadowStrength * shadow * fade;
    }
  }
#endif
  light += uLightColor * direct;
#endif
  rgb *= light;
#endif
  rgb += uEmission;
#if HR_FOG > 0
  rgb = mix(rgb, uFogColor, fogAmount(d));
#endif
  fragColor = vec4(rgb, base.a);
}
)";

// Depth only, from the sun.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * (uModel * vec4(aPosition, 1.0)); }
)";

const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// One triangle covering the screen, for passes over every pixel.
const char* const kFullScreenVertex = R"(#version 330 core
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// A fan of corners in normalised device coordinates (one triangle covering the screen, or
// the part of it above the horizon); the fragment finds its view direction from the
// inverse view-projection, so the gradient follows the camera's pitch.
const char* const kSkyVertex = R"(#version 330 core
uniform vec2 uCorners[5];
out vec2 vNdc;
void main() {
  vec2 p = uCorners[gl_VertexID];
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = "#version 330 core\n" HR_FOG_GLSL R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec4 uSky;
uniform vec4 uHorizon;
uniform vec4 uGround;
uniform float uExponent;
uniform float uFogBand;
out vec4 fragColor;
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
  float t = pow(abs(dir.y), uExponent);
  vec4 c = dir.y >= 0.0 ? mix(uHorizon, uSky, t) : mix(uHorizon, uGround, t);
  // The fog rises into the sky at the horizon, where fully fogged ground meets it, so the
  // world's far end melts into the sky instead of ending in an edge.
  if (uFog) c.rgb = mix(c.rgb, uFogColor, 1.0 - smoothstep(0.0, uFogBand, dir.y));
  // Half a step of ordered dither hides the bands a slow gradient makes in 8 bits.
  const float bayer[16] = float[16](0., 8., 2., 10., 12., 4., 14., 6., 3., 11., 1., 9., 15., 7., 13., 5.);
  ivec2 p = ivec2(gl_FragCoord.xy) & 3;
  float dither = (bayer[p.y * 4 + p.x] + 0.5) / 16.0 - 0.5;
  fragColor = vec4(c.rgb + dither / 255.0, 1.0);
}
)";

// The boxes every blob can darken, into the stencil only.
const char* const kBlobBoxVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * vec4(aPosition, 1.0); }
)";

const char* const kBlobBoxFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

// Edge smoothing over the finished scene, in place of multisampling (which costs a software
// renderer about as much again as the whole frame), in two passes over a copy of the frame:
// the first (HR_MARK_EDGES) marks in the stencil the pixels where the brightness of the
// pixel and its diagonal neighbours says an edge runs through, the second blends only those
// along that edge from two and then four taps. Flat colour, gradients and the sky's dither
// (most of the frame) are left as they are, and pay the five fetches of the first pass only:
// a software renderer runs both sides of a branch, so a way out inside one pass saves nothing.
// The version line and the define come first (GlRenderer::create).
const char* const kSmoothFragment = R"(
uniform sampler2D uFrame;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 m = texelFetch(uFrame, p, 0).rgb;
  float nw = luma(texelFetch(uFrame, p + ivec2(-1, 1), 0).rgb);
  float ne = luma(texelFetch(uFrame, p + ivec2(1, 1), 0).rgb);
  float sw = luma(texelFetch(uFrame, p + ivec2(-1, -1), 0).rgb);
  float se = luma(texelFetch(uFrame, p + ivec2(1, -1), 0).rgb);
#ifdef HR_MARK_EDGES
  float lm = luma(m);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  if (hi - lo < max(0.04, hi * 0.15)) discard;
  fragColor = vec4(0.0);
#else
  vec2 uv = gl_FragCoord.xy * uTexel;
  float lm = luma(m);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  // Along the edge: at right angles to the brightness slope across the neighbours.
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (ne + se) - (nw + sw));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-4.0), vec2(4.0)) * uTexel;
  vec3 inner = 0.5 * (texture(uFrame, uv - dir * (1.0 / 6.0)).rgb +
                      texture(uFrame, uv + dir * (1.0 / 6.0)).rgb);
  vec3 outer = 0.5 * inner + 0.25 * (texture(uFrame, uv - dir * 0.5).rgb +
                                     texture(uFrame, uv + dir * 0.5).rgb);
  // The wider blend reaches past the edge into another surface when it leaves the
  // neighbourhood's range: the narrower one is kept then.
  float lw = luma(outer);
  fragColor = vec4(lw < lo || lw > hi ? inner : outer, 1.0);
#endif
}
)";

// Outlines: the mask pass draws the mesh as it is into the stencil; the hull pass pushes
// every vertex out along its welded normal by a fixed number of pixels on screen, so the
// width is the same near and far and corners of flat-shaded meshes do not split open.
const char* const kOutlineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec3 aSmoothNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uViewport;
uniform float uWidth;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec4 clip = uViewProjection * world;
  if (uWidth > 0.0) {
    vec4 clipNormal = uViewProjection * vec4(normalize(uNormalMatrix * aSmoothNormal), 0.0);
    // The screen direction the normal points in (the derivative of the projection).
    vec2 dir = (clipNormal.xy * clip.w - clip.xy * clipNormal.w) * uViewport;
    float len = length(dir);
    if (len > 1e-8) clip.xy += (dir / len) * (2.0 * uWidth / uViewport) * clip.w;
  }
  gl_Position = clip;
}
)";

const char* const kOutlineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Particles: one quad per instance, turned to the camera in the vertex shader.
const char* const kParticleVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
uniform bool uFacing;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec3 right = uCameraRight;
  vec3 up = uCameraUp;
  if (uFacing) {
    vec3 f = uCameraPosition - aCenterSize.xyz;
    if (dot(f, f) > 1e-12) {
      f = normalize(f);
      vec3 r = cross(f, uCameraUp);
      if (dot(r, r) > 1e-8) {
        right = normalize(r);
        up = cross(right, f);
      }
    }
  }
  vec3 world = aCenterSize.xyz + (right * aCorner.x + up * aCorner.y) * aCenterSize.w;
  vUv = aCorner + 0.5;
  vColor = aColor;
  vWorld = world;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kParticleFragment = "#version 330 core\n" HR_FOG_GLSL R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform vec4 uTint;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform bool uAdditive;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
  vec4 c = vColor * uTint;
  if (uTextured) {
    c *= texture(uTexture, vUv);
  } else {
    // A round sprite: a solid core with a soft rim.
    float r = length(vUv * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.5, 1.0, r);
  }
  if (c.a <= 0.002) discard;
  if (uFog) {
    float f = fogAmount(length(vWorld - uCameraPosition));
    // Glow fades into fog; a blended particle takes the fog's colour like a surface.
    if (uAdditive) c.rgb *= 1.0 - f; else c.rgb = mix(c.rgb, uFogColor, f);
  }
  fragColor = c;
}
)";

}  // namespace engine::detail::glsl
