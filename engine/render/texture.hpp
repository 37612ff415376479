// SPDX-License-Identifier: MIT
// An RGBA8 image for materials, made from memory or read from a PNG file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gpu_resource.hpp"

namespace engine {

enum class TextureFilter { Nearest, Linear };

class Texture {
 public:
  // Null (and a reason) when the size does not match the data.
  static std::shared_ptr<Texture> fromRgba8(int width, int height, std::vector<uint8_t> pixels,
                                            std::string& error);
  // Null (and a reason naming the file) when the file cannot be read or decoded.
  static std::shared_ptr<Texture> loadPng(const std::string& path, std::string& error);

  int width() const { return _width; }
  int height() const { return _height; }
  // Rows from the top, four bytes a pixel.
  const std::vector<uint8_t>& pixels() const { return _pixels; }
  // False (nothing changed) when the data is not width × height × 4 bytes.
  bool setPixels(std::vector<uint8_t> pixels);
  TextureFilter filter() const { return _filter; }
  void setFilter(TextureFilter f) {
    _filter = f;
    ++_version;
  }
  const std::string& name() const { return _name; }
  void setName(std::string name) { _name = std::move(name); }

  uint64_t version() const { return _version; }
  detail::GpuSlot& gpuSlot() const { return _gpu; }

 private:
  std::string _name;
  int _width = 0;
  int _height = 0;
  std::vector<uint8_t> _pixels;
  TextureFilter _filter = TextureFilter::Linear;
  uint64_t _version = 1;
  mutable detail::GpuSlot _gpu;
};

}  // namespace engine
