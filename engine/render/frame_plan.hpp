// SPDX-License-Identifier: MIT
// What one frame draws, worked out on the CPU the same way for every renderer: the cameras
// in depth order, each with its visible opaque draws (nearest first, which lets the depth
// test skip hidden work) and transparent draws (farthest first, as blending needs), and the
// scene's light and fog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_settings.hpp"

namespace engine {
class MeshRenderer;
class ParticleSystem;
}  // namespace engine

namespace engine {

// What a renderer draws for shadows: none, soft blobs under things, or a shadow map from
// the sun (with blobs for what asks for them).
enum class ShadowQuality { Off, Blob, Map };

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  size_t triangles = 0;
  // Renderers outside a camera's view (counted per camera).
  int culled = 0;
  // Particles in view (counted per camera); each system in view is one draw call.
  int particles = 0;
  // Outlines drawn (counted per camera); each is two draw calls.
  int outlines = 0;
  // Draws into shadow maps, and blob shadows cast (both counted per camera).
  int shadowCasters = 0;
  int blobShadows = 0;
};

namespace detail {

struct DrawItem {
  const MeshRenderer* renderer = nullptr;
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  const Material* material = nullptr;
  Matrix4 model{1.0f};
  // From the camera to the centre of the world bounds.
  float distance = 0.0f;
  // The whole mesh's, in world space.
  Bounds bounds;
  // The model matrix mirrors (negative scale on an odd number of axes): winding flips.
  bool mirrored = false;
  // Set for a particle system's draw (mesh and material are then null); these sort with
  // the transparent meshes.
  const ParticleSystem* particles = nullptr;
  // Its place in its list as found: equal distances keep this order, without the buffer a
  // stable sort allocates.
  uint32_t order = 0;
  // Opaque draws only: the coarse depth band it is drawn in, and
  // within the band its state's rank, by the nearest draw of that state (orderOpaque).
  uint16_t band = 0;
  uint16_t group = 0;
};

// A mesh to outline, whole (every submesh), after the opaque meshes.
struct OutlineItem {
  const Mesh* mesh = nullptr;
  Matrix4 model{1.0f};
  Color color{1, 1, 1, 1};
  // Pixels of the frame being drawn.
  float width = 0.0f;
};

// A soft round shadow on whatever lies below a caster's footprint.
struct BlobShadow {
  // The middle of the caster's world bounds at their lowest point.
  Vector3 bottom{0, 0, 0};
  // Of the footprint, in world units.
  float radius = 0;
  float height = 0;
};

// The most blob shadows one view carries; the nearest to the camera win.
inline constexpr int kMaxBlobShadows = 16;

// The sun's shadow map for one view: an orthographic box along the light, fitted around the
// stretch of the view the shadows reach, with its middle moved in whole map texels so that
// shadow edges do not crawl while the camera moves.
struct ShadowMapView {
  bool enabled = false;
  Matrix4 lightViewProjection{1.0f};
  // World units a map texel covers (the receiver pushes its look-up this far out along its
  // normal, which keeps lit faces free of self-shadowing).
  float texelWorld = 0;
  // Half the box's width, in world units.
  float radius = 0;
  std::vector<DrawItem> casters;
};

struct CameraView {
  const Camera* camera = nullptr;
  Matrix4 view{1.0f};
  Matrix4 projection{1.0f};
  Matrix4 viewProjection{1.0f};
  Vector3 position{0, 0, 0};
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color background{0, 0, 0, 1};
  // Set when the camera clears to the sky and there is a sky material.
  const Material* sky = nullptr;
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;
  std::vector<OutlineItem> outlines;
  ShadowMapView shadowMap;
  std::vector<BlobShadow> blobs;
  // The camera's rectangle in pixels of the frame: x, y of the lower-left corner, width,
  // height.
  int viewport[4] = {0, 0, 0, 0};
  // Drawn among the interface's canvases (Camera::overInterface), not before them. Such a
  // view casts no shadow map and no blobs: it shows a picture, not the scene's ground.
  bool overInterface = false;
  int interfaceOrder = 0;
  // Set by the renderer once it has drawn an over-interface view this frame.
  bool interfaceDrawn = false;
};

struct SceneLighting {
  bool hasLight = false;
  Vector3 lightDirection{0, -1, 0};
  // Colour times intensity.
  Vector3 lightColor{0, 0, 0};
  Vector3 ambient{0, 0, 0};
  // With a gradient ambient: what up-facing and down-facing surfaces get (`ambient` is the
  // sideways light).
  bool ambientGradient = false;
  Vector3 ambientSky{0, 0, 0};
  Vector3 ambientGround{0, 0, 0};
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 0;
  // From the camera; 0 when the frame has no shadows at all.
  float shadowDistance = 0;
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Vector3 fogColor{0, 0, 0};
  float fogStart = 0;
  float fogEnd = 1;
  float fogDensity = 0;
};

struct FramePlanOptions {
  ShadowQuality shadows = ShadowQuality::Map;
  // Texels along each side of the shadow map.
  int shadowMapSize = 1024;
};

struct FramePlan {
  std::vector<CameraView> views;
  SceneLighting lighting;
  RenderStats stats;
};

// Orders a view's opaque draws for both the depth test and the driver: in coarse bands of
// depth, nearest first, each band's draws of one mesh and state together (nearest state
// first, nearest first within it) so that the renderer draws them as one.
void orderOpaque(std::vector<DrawItem>& items);

// Fills `plan` from the enabled cameras, lights and renderers and RenderSettings, keeping
// the vectors' storage from the previous frame.
void buildFramePlan(FramePlan& plan, const FramePlanOptions& options = {});

// The shadow-map box for a camera with the light travelling along `lightDirection` (unit
// length), covering the view from the near plane to `distance`.
ShadowMapView fitShadowMap(const Camera& camera, const Vector3& lightDirection, float distance,
                           int mapSize);

}  // namespace detail
}  // namespace engine
