// SPDX-License-Identifier: MIT
// The built-in mesh registry.
#include "engine/render/meshes.hpp"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <mutex>

#include "engine/render/mesh_factory.hpp"

namespace engine {

namespace {

using Maker = std::function<std::shared_ptr<Mesh>()>;

const std::map<std::string, Maker, std::less<>>& makers() {
  static const std::map<std::string, Maker, std::less<>> m = {
      {"cube", [] { return MeshFactory::cube(); }},
      {"sphere", [] { return MeshFactory::sphere(); }},
      {"cylinder", [] { return MeshFactory::cylinder(); }},
      {"capsule", [] { return MeshFactory::capsule(); }},
      {"plane", [] { return MeshFactory::plane(); }},
      {"quad", [] { return MeshFactory::quad(); }},
      {"fade_quad", [] { return MeshFactory::fadeQuad(); }},
      // Hoops are what use it, dozens in view and each small on screen: 24 × 6 segments (288
      // triangles) still read as round there, and every hoop costs the shadow map and the
      // scene under a third of the triangles of the factory's default.
      {"torus", [] { return MeshFactory::torus(0.5f, 0.1f, 24, 6); }},
      {"gem", [] { return MeshFactory::gem(); }},
  };
  return m;
}

}  // namespace

std::shared_ptr<Mesh> Meshes::get(std::string_view name, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> cache;
  std::string_view key = name;
  constexpr std::string_view prefix = "builtin:";
  if (key.substr(0, prefix.size()) == prefix) key.remove_prefix(prefix.size());
  auto maker = makers().find(key);
  if (maker == makers().end()) {
    error =
        fmt::format("no built-in mesh named \"{}\" (known: {})", name, fmt::join(names(), ", "));
    return nullptr;
  }
  std::lock_guard lock(mutex);
  auto& slot = cache[std::string(key)];
  if (!slot) slot = maker->second();
  return slot;
}

std::shared_ptr<Mesh> Meshes::get(std::string_view name) {
  std::string ignored;
  return get(name, ignored);
}

std::vector<std::string> Meshes::names() {
  std::vector<std::string> out;
  for (const auto& [name, maker] : makers()) out.push_back(name);
  return out;
}

}  // namespace engine
