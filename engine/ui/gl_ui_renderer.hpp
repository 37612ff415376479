// SPDX-License-Identifier: MIT
// Draws canvases' quads with OpenGL 3.3: one shader for shapes (distance fields of rounded
// rectangles and circles), sprites and glyphs, one draw call per batch, alpha-blended with
// the destination alpha kept at 1 so that the frame reads back opaque.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/ui_mesh.hpp"

namespace engine::detail {

class GlUiRenderer {
 public:
  // Null and a reason when the shader does not build (no current 3.3 context).
  static std::unique_ptr<GlUiRenderer> create(std::string& error);
  ~GlUiRenderer();
  // Forget the GPU objects without deleting them (their context is gone).
  void abandon();

  void begin();
  // Returns the number of draw calls made.
  int draw(const UiMeshBuilder& mesh, const Matrix4& canvasToClip, bool depthTest);
  void end();

 private:
  GlUiRenderer() = default;
  unsigned spriteTexture(const Texture& t, const std::shared_ptr<const Texture>& keep);
  unsigned atlasTexture(const Font& f);

  unsigned _program = 0, _vao = 0, _vbo = 0, _white = 0;
  int _uCanvasToClip = -1, _uSprite = -1, _uAtlas = -1, _uPerPixel = -1;
  size_t _capacity = 0;
  bool _abandoned = false;
  struct SpriteEntry {
    std::weak_ptr<const Texture> texture;
    uint64_t version = 0;
    unsigned id = 0;
  };
  std::unordered_map<const Texture*, SpriteEntry> _sprites;
  struct AtlasEntry {
    std::weak_ptr<const Font> font;
    unsigned id = 0;
  };
  std::unordered_map<const Font*, AtlasEntry> _atlases;
};

}  // namespace engine::detail
