// SPDX-License-Identifier: MIT
// The built-in mesh registry.
#include "engine/render/meshes.hpp"

#include <fmt/format.h>

#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>

#include "engine/render/mesh_factory.hpp"

namespace engine {

namespace {

using Maker = std::function<std::shared_ptr<Mesh>()>;

// The round shapes with fewer segments, for quality low: the software renderer's cost of a
// level's frame is mostly its triangles' set-up on one thread, and the characters' joints
// and limbs, a few dozen pixels across, are most of them. Flat-shaded, the facets read as
// the game's low-poly look at that size.
// Level 1, then level 2 for shapes a few pixels across.
const std::map<std::string, std::pair<Maker, Maker>, std::less<>>& lowDetailMakers() {
  static const std::map<std::string, std::pair<Maker, Maker>, std::less<>> m = {
      {"sphere",
       {[] { return MeshFactory::sphere(0.5f, 12, 8); },
        [] { return MeshFactory::sphere(0.5f, 8, 6); }}},
      {"cylinder",
       {[] { return MeshFactory::cylinder(0.5f, 2.0f, 12); },
        [] { return MeshFactory::cylinder(0.5f, 2.0f, 8); }}},
      {"capsule",
       {[] { return MeshFactory::capsule(0.5f, 2.0f, 12, 3); },
        [] { return MeshFactory::capsule(0.5f, 2.0f, 8, 2); }}},
      {"torus",
       {[] { return MeshFactory::torus(0.5f, 0.1f, 18, 5); },
        [] { return MeshFactory::torus(0.5f, 0.1f, 12, 4); }}},
  };
  return m;
}

std::mutex& cacheMutex() {
  static std::mutex mutex;
  return mutex;
}

// Each built-in mesh with coarse twins, by address: its name and the twins once made.
struct LowDetail {
  std::string name;
  uint64_t version = 0;
  std::shared_ptr<Mesh> meshes[2];
};
std::unordered_map<const Mesh*, LowDetail>& lowDetailCache() {
  static std::unordered_map<const Mesh*, LowDetail> cache;
  return cache;
}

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
  std::lock_guard lock(cacheMutex());
  auto& slot = cache[std::string(key)];
  if (!slot) {
    slot = maker->second();
    if (lowDetailMakers().count(key)) {
      lowDetailCache()[slot.get()] = LowDetail{std::string(key), slot->version(), {}};
    }
  }
  return slot;
}

std::shared_ptr<Mesh> Meshes::get(std::string_view name) {
  std::string ignored;
  return get(name, ignored);
}

const Mesh* Meshes::lowDetail(const Mesh& mesh, int level) {
  if (level < 1 || level > 2) return nullptr;
  std::lock_guard lock(cacheMutex());
  auto found = lowDetailCache().find(&mesh);
  // Somebody edited the shared mesh: the twins no longer show what it holds.
  if (found == lowDetailCache().end() || found->second.version != mesh.version()) return nullptr;
  LowDetail& low = found->second;
  std::shared_ptr<Mesh>& twin = low.meshes[level - 1];
  if (!twin) {
    const auto& makers = lowDetailMakers().find(low.name)->second;
    twin = level == 1 ? makers.first() : makers.second();
  }
  return twin.get();
}

std::vector<std::string> Meshes::names() {
  std::vector<std::string> out;
  for (const auto& [name, maker] : makers()) out.push_back(name);
  return out;
}

}  // namespace engine
