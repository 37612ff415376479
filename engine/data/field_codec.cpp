// SPDX-License-Identifier: MIT
#include "engine/data/field_codec.hpp"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdlib>

#include "engine/data/type_registry.hpp"
#include "engine/math/color.hpp"

namespace engine::detail::codec {

namespace {
// Converts single field values between JSON and C++ types. Readers return or fill a value, or
// throw DataError with a bare reason; list readers pass an element's error through rethrowAt,
// which puts the index in front. Integers, enums and numeric layer masks rely on readInteger and
// readUnsigned for their range checks. writeLayerMask and writeEnum prefer names and fall back to
// a number where one is lacking. Enum names and type labels come from TypeRegistry, so a type has
// to be registered before its names work.
const char* jsonKind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    default:
      return "something else";
  }
}

// Being [[noreturn]], it can end a branch that sets no value, as in readInteger. The words from
// jsonKind carry their article to fit this sentence: "expected a string, not an integer".
[[noreturn]] void expected(const char* what, const Json& j) {
  throw DataError(fmt::format("expected {}, not {}", what, jsonKind(j)));
}
}  // namespace

bool readBool(const Json& j) {
  if (!j.is_boolean()) expected("true or false", j);
  return j.get<bool>();
}

int64_t readInteger(const Json& j, int64_t lo, int64_t hi) {
  // Parsed integers without a minus sign arrive as unsigned, and the comparison happens before the
  // cast, so a value above INT64_MAX cannot wrap to a negative one.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) throw DataError(fmt::format("{} is more than {}", u, hi));
    return static_cast<int64_t>(u);
  }
  int64_t v = 0;
  if (j.is_number_integer()) {
    v = j.get<int64_t>();
  } else if (j.is_number_float()) {
    double d = j.get<double>();
    // 3.0 is a fine integer; 3.5 is a typo somewhere.
    if (!(d == std::floor(d)) || d < -9.2e18 || d > 9.2e18) {
      throw DataError(fmt::format("expected an integer, not {}", d));
    }
    // The test above is a negated equality, so NaN fails it too, and its 9.2e18 bounds lie just
    // inside the int64_t range, about 9.22e18, so this cast is defined.
    v = static_cast<int64_t>(d);
  } else {
    expected("an integer", j);
  }
  if (v < lo || v > hi) throw DataError(fmt::format("{} is outside [{}, {}]", v, lo, hi));
  return v;
}

uint64_t readUnsigned(const Json& j, uint64_t hi) {
  if (j.is_number_integer() && !j.is_number_unsigned()) {
    throw DataError(fmt::format("{} is negative", j.get<int64_t>()));
  }
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > hi) throw DataError(fmt::format("{} is more than {}", u, hi));
    return u;
  }
  // Only a float such as 3.0 or a non-number gets this far. `hi` is capped because a value above
  // INT64_MAX would not fit the signed parameter.
  int64_t v = readInteger(
      j, 0, hi > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(hi));
  return static_cast<uint64_t>(v);
}

double readNumber(const Json& j, double limit) {
  if (!j.is_number()) expected("a number", j);
  double d = j.get<double>();
  if (!std::isfinite(d) || d > limit || d < -limit) {
    throw DataError(fmt::format("{} is out of range", d));
  }
  return d;
}

std::string readString(const Json& j) {
  if (!j.is_string()) expected("a string", j);
  return j.get<std::string>();
}

void readFloats(const Json& j, float* out, size_t n, const char* what) {
  if (!j.is_array() || j.size() != n) {
    throw DataError(fmt::format("expected a {} ([{} numbers]), not {}", what, n,
                                j.is_array() ? fmt::format("{} values", j.size()) : jsonKind(j)));
  }
  // Four slots, so `n` must not exceed 4. Filling `tmp` first leaves `out` unchanged when a later
  // element is bad.
  float tmp[4];
  for (size_t i = 0; i < n; ++i) {
    try {
      // 3.0e38 is below the largest float, about 3.4e38, so the narrowing cannot overflow.
      tmp[i] = static_cast<float>(readNumber(j[i], 3.0e38));
    } catch (const DataError& e) {
      rethrowAt(i, e);
    }
  }
  for (size_t i = 0; i < n; ++i) out[i] = tmp[i];
}

Quaternion readRotation(const Json& j) {
  float e[3];
  readFloats(j, e, 3, "rotation in Euler degrees");
  return euler(Vector3(e[0], e[1], e[2]));
}

Json writeRotation(const Quaternion& q) {
  Vector3 e = eulerAngles(q);
  // Keep files readable: 89.99999 is 90.
  auto tidy = [](float v) {
    float r = std::round(v * 10000.0f) / 10000.0f;
    // Rounding can turn 359.99999 into 360, the same angle as 0.
    return r == 360.0f ? 0.0f : r;
  };
  return Json::array({tidy(e.x), tidy(e.y), tidy(e.z)});
}

void readColor(const Json& j, float out[4]) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    const std::optional<Color> c = parseHexColor(s);
    if (!c) {
      throw DataError(
          fmt::format("colour \"{}\": expected \"#rgb\", \"#rrggbb\" or \"#rrggbbaa\"", s));
    }
    for (int i = 0; i < 4; ++i) out[i] = (*c)[i];
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
    throw DataError(fmt::format("expected a colour ([r,g,b,a] or \"#rrggbbaa\"), not {}",
                                j.is_array() ? fmt::format("{} values", j.size()) : jsonKind(j)));
  }
  // Alpha starts at 1, so a list of three numbers gives an opaque colour.
  float c[4] = {0, 0, 0, 1};
  readFloats(j, c, j.size(), "colour");
  for (int i = 0; i < 4; ++i) out[i] = c[i];
}

Json writeColor(const float rgba[4]) { return Json::array({rgba[0], rgba[1], rgba[2], rgba[3]}); }

uint32_t readLayerMask(const Json& j, const LayerNames& layers) {
  if (j.is_number()) return static_cast<uint32_t>(readUnsigned(j, UINT32_MAX));
  if (!j.is_array()) expected("a list of layer names", j);
  uint32_t mask = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    try {
      std::string name = readString(j[i]);
      int index = layers.indexOf(name);
      if (index < 0) throw DataError(fmt::format("no layer is named \"{}\"", name));
      // Layers 0 and 3 give 1 | 8 = 9; a name listed twice changes nothing, and an empty list
      // gives 0.
      mask |= 1u << index;
    } catch (const DataError& e) {
      rethrowAt(i, e);
    }
  }
  return mask;
}

Json writeLayerMask(uint32_t mask, const LayerNames& layers) {
  Json names = Json::array();
  for (int i = 0; i < LayerNames::kCount; ++i) {
    if (!(mask & (1u << i))) continue;
    const std::string& n = layers.nameOf(i);
    // An unnamed layer in the mask cannot be written by name: keep the number.
    if (n.empty()) return mask;
    names.push_back(n);
  }
  return names;
}

int64_t readEnum(const Json& j, std::type_index type) {
  const EnumInfo* info = TypeRegistry::findEnum(type);
  if (j.is_string()) {
    std::string name = j.get<std::string>();
    if (!info) throw DataError(fmt::format("\"{}\": this enum has no registered names", name));
    if (const int64_t* v = info->valueOf(name)) return *v;
    std::string known;
    for (const auto& [n, v] : info->values) known += (known.empty() ? "" : ", ") + n;
    throw DataError(fmt::format("{} has no value \"{}\" (it has {})", info->name, name, known));
  }
  int64_t v = readInteger(j, INT32_MIN, INT32_MAX);
  // Without registered names any number in int32 range passes; with them the number must belong to
  // a listed value.
  if (info && !info->nameOf(v)) throw DataError(fmt::format("{} has no value {}", info->name, v));
  return v;
}

Json writeEnum(int64_t value, std::type_index type) {
  if (const EnumInfo* info = TypeRegistry::findEnum(type)) {
    if (const std::string* n = info->nameOf(value)) return *n;
  }
  return value;
}

const Json& element(const Json& j, size_t i) { return j[i]; }

void rethrowAt(size_t index, const DataError& e) {
  throw DataError(fmt::format("[{}]: {}", index, e.what()));
}

std::string labelOf(std::type_index type) {
  if (const TypeInfo* t = TypeRegistry::find(type)) return t->name();
  if (type == std::type_index(typeid(GameObject))) return "GameObject";
  int status = 0;
  // __cxa_demangle returns malloc'd memory, hence free as the deleter; if it fails, the raw type
  // name is used.
  std::unique_ptr<char, decltype(&std::free)> d(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  std::string full = status == 0 && d ? d.get() : type.name();
  // Drops the namespaces: "engine::Foo" becomes "Foo".
  auto pos = full.rfind("::");
  return pos == std::string::npos ? full : full.substr(pos + 2);
}

}  // namespace engine::detail::codec
