// SPDX-License-Identifier: MIT
// Draws canvases' quads with OpenGL 3.3: one shader for shapes (distance fields of rounded
// rectangles and circles), sprites and glyphs, built for the kinds of quad each batch holds,
// one draw call per batch, alpha-blended with
// the destination alpha kept at 1 so that the frame reads back opaque.
#pragma once

#include <cstdint>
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

  // A variant of the interface shader for a set of UiBatchFeature bits; `id` 0 when it
  // failed to build.
  struct Program {
    unsigned id = 0;
    int canvasToClip = -1;
    // The draw() call whose matrix it holds.
    uint64_t mesh = 0;
  };
  // Built on first use (null when it does not build, reported once), and left in use.
  Program* program(uint8_t features, std::string* error);

  std::unordered_map<uint8_t, Program> _programs;
  unsigned _bound = 0;
  uint64_t _mesh = 0;
  unsigned _vao = 0, _vbo = 0, _white = 0;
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
    uint64_t version = 0;  // the font's atlasVersion when uploaded
  };
  std::unordered_map<const Font*, AtlasEntry> _atlases;
};

}  // namespace engine::detail
