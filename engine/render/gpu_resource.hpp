// SPDX-License-Identifier: MIT
// The slot where a renderer keeps the GPU copy of a mesh or texture. The asset owns the
// slot so that the GPU copy goes when the asset goes; the renderer decides what is in it.
#pragma once

#include <cstdint>
#include <memory>

namespace engine::detail {

class GpuResource {
 public:
  virtual ~GpuResource() = default;
  // The asset version the GPU copy was made from.
  uint64_t version = 0;
};

struct GpuSlot {
  std::unique_ptr<GpuResource> resource;
};

}  // namespace engine::detail
