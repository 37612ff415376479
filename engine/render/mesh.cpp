// SPDX-License-Identifier: MIT
// Mesh attribute bookkeeping, normals and bounds.
#include "engine/render/mesh.hpp"

#include <fmt/format.h>

namespace engine {

// Replaces whole geometry arrays, derives bounds and normals from them, and checks that they fit
// together. The array setters end in touch(), which raises a version counter; isValid() compares
// it with the version it last checked, so validate() scans the mesh again only after a change. New
// vertices refresh the bounds but leave normals, uvs, colours and indices alone, so a mesh may be
// inconsistent between two setter calls. recalculateNormals() reads both vertices and indices, so
// set those first.
void Mesh::setVertices(std::vector<Vector3> vertices) {
  _vertices = std::move(vertices);
  recalculateBounds();
  touch();
}

void Mesh::setNormals(std::vector<Vector3> normals) {
  _normals = std::move(normals);
  touch();
}

void Mesh::setUv(std::vector<Vector2> uv) {
  _uv = std::move(uv);
  touch();
}

void Mesh::setColors(std::vector<Color> colors) {
  _colors = std::move(colors);
  touch();
}

void Mesh::setIndices(std::vector<uint32_t> indices) {
  _indices = std::move(indices);
  // The former ranges referred to the replaced list, so they go too. An empty list still yields
  // one submesh, with a count of 0.
  _subMeshes = {SubMesh{0, static_cast<uint32_t>(_indices.size())}};
  touch();
}

void Mesh::setSubMeshIndices(const std::vector<std::vector<uint32_t>>& lists) {
  _indices.clear();
  _subMeshes.clear();
  for (const auto& list : lists) {
    // The start must be read before the append below: lists of 6 and 3 indices give {0, 6} and {6,
    // 3}.
    _subMeshes.push_back(
        {static_cast<uint32_t>(_indices.size()), static_cast<uint32_t>(list.size())});
    _indices.insert(_indices.end(), list.begin(), list.end());
  }
  touch();
}

void Mesh::recalculateBounds() {
  if (_vertices.empty()) {
    _bounds = Bounds{};
    return;
  }
  // Starting from a vertex rather than from zero keeps the origin out of the box when the mesh
  // lies away from it.
  Vector3 lo = _vertices.front(), hi = _vertices.front();
  for (const Vector3& v : _vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  _bounds = Bounds::fromMinMax(lo, hi);
}

void Mesh::recalculateNormals() {
  std::vector<Vector3> n(_vertices.size(), Vector3(0.0f));
  // Stops before an incomplete triple: 7 indices give i = 0 and 3. Adding 2 to i, not subtracting
  // it from the unsigned size, avoids wrap-around on an empty list.
  for (size_t i = 0; i + 2 < _indices.size(); i += 3) {
    uint32_t a = _indices[i], b = _indices[i + 1], c = _indices[i + 2];
    if (a >= _vertices.size() || b >= _vertices.size() || c >= _vertices.size()) continue;
    // The cross product's length is twice the area: larger triangles weigh more.
    Vector3 face = glm::cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  // A vertex that no triangle uses still has a zero sum, which has no direction, hence the
  // fallback.
  for (Vector3& v : n) v = normalizeSafe(v, Vec3::up);
  _normals = std::move(n);
  touch();
}

void Mesh::clear() {
  _vertices.clear();
  _normals.clear();
  _uv.clear();
  _colors.clear();
  _indices.clear();
  _subMeshes.clear();
  _bounds = Bounds{};
  touch();
}

bool Mesh::validate(std::string& error) const {
  const size_t n = _vertices.size();
  auto check = [&](size_t count, const char* what) {
    if (count != 0 && count != n) {
      error = fmt::format("mesh \"{}\": {} {} for {} vertices", _name, count, what, n);
      return false;
    }
    return true;
  };
  if (!check(_normals.size(), "normals") || !check(_uv.size(), "uvs") ||
      !check(_colors.size(), "colours")) {
    return false;
  }
  if (_indices.size() % 3 != 0) {
    error = fmt::format("mesh \"{}\": {} indices is not a whole number of triangles", _name,
                        _indices.size());
    return false;
  }
  for (size_t i = 0; i < _indices.size(); ++i) {
    if (_indices[i] >= n) {
      error = fmt::format("mesh \"{}\": index {} at {} is out of range ({} vertices)", _name,
                          _indices[i], i, n);
      return false;
    }
  }
  for (const SubMesh& s : _subMeshes) {
    if (s.indexCount % 3 != 0 || s.indexStart + s.indexCount > _indices.size()) {
      error = fmt::format("mesh \"{}\": a submesh lies outside the index list", _name);
      return false;
    }
  }
  return true;
}

bool Mesh::isValid(std::string* error) const {
  // The version starts at 1 and the checked one at 0, so the first call validates. The reason is
  // stored as well, so a later call can report it without a new scan.
  if (_checkedVersion != _version) {
    _invalidReason.clear();
    _valid = validate(_invalidReason);
    _checkedVersion = _version;
  }
  if (!_valid && error) *error = _invalidReason;
  return _valid;
}

}  // namespace engine
