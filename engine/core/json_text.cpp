// SPDX-License-Identifier: MIT
#include "engine/core/json_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// [SECTION] Numbers
//
// The shortest digits that read back to the same double, by Loitsch's Grisu2 ("Printing
// Floating-Point Numbers Quickly and Accurately with Integers", PLDI 2010) with 64-bit
// significands. Where two digit strings of the shortest length both read back, Grisu2 keeps the
// one its approximate product lands nearest to, not always the nearest to the exact value: the
// last digit then differs from a correctly rounded shortest form (about one double in 25). The
// event log has always had Grisu2's digits, so they are made the same way here, step for step.

struct Fp {  // f * 2^e
  std::uint64_t f;
  int e;
};

Fp multiply(Fp x, Fp y) {
  const std::uint64_t a = x.f >> 32, b = x.f & 0xFFFFFFFFu;
  const std::uint64_t c = y.f >> 32, d = y.f & 0xFFFFFFFFu;
  const std::uint64_t bd = b * d, bc = b * c, ad = a * d, ac = a * c;
  std::uint64_t mid = (bd >> 32) + (bc & 0xFFFFFFFFu) + (ad & 0xFFFFFFFFu);
  mid += std::uint64_t{1} << 31;  // rounded, ties up
  return {ac + (bc >> 32) + (ad >> 32) + (mid >> 32), x.e + y.e + 64};
}

Fp normalized(Fp x) {
  while ((x.f >> 63) == 0) {
    x.f <<= 1;
    --x.e;
  }
  return x;
}

struct CachedPower {
  std::uint64_t f;
  int e;
  int k;  // the power of ten it is, rounded to nearest in 64 bits
};

// 10^k for k = -300, -292, ..., 324.
constexpr std::array<CachedPower, 79> kPowers = {{
    {0xAB70FE17C79AC6CA, -1060, -300}, {0xFF77B1FCBEBCDC4F, -1034, -292},
    {0xBE5691EF416BD60C, -1007, -284}, {0x8DD01FAD907FFC3C, -980, -276},
    {0xD3515C2831559A83, -954, -268},  {0x9D71AC8FADA6C9B5, -927, -260},
    {0xEA9C227723EE8BCB, -901, -252},  {0xAECC49914078536D, -874, -244},
    {0x823C12795DB6CE57, -847, -236},  {0xC21094364DFB5637, -821, -228},
    {0x9096EA6F3848984F, -794, -220},  {0xD77485CB25823AC7, -768, -212},
    {0xA086CFCD97BF97F4, -741, -204},  {0xEF340A98172AACE5, -715, -196},
    {0xB23867FB2A35B28E, -688, -188},  {0x84C8D4DFD2C63F3B, -661, -180},
    {0xC5DD44271AD3CDBA, -635, -172},  {0x936B9FCEBB25C996, -608, -164},
    {0xDBAC6C247D62A584, -582, -156},  {0xA3AB66580D5FDAF6, -555, -148},
    {0xF3E2F893DEC3F126, -529, -140},  {0xB5B5ADA8AAFF80B8, -502, -132},
    {0x87625F056C7C4A8B, -475, -124},  {0xC9BCFF6034C13053, -449, -116},
    {0x964E858C91BA2655, -422, -108},  {0xDFF9772470297EBD, -396, -100},
    {0xA6DFBD9FB8E5B88F, -369, -92},   {0xF8A95FCF88747D94, -343, -84},
    {0xB94470938FA89BCF, -316, -76},   {0x8A08F0F8BF0F156B, -289, -68},
    {0xCDB02555653131B6, -263, -60},   {0x993FE2C6D07B7FAC, -236, -52},
    {0xE45C10C42A2B3B06, -210, -44},   {0xAA242499697392D3, -183, -36},
    {0xFD87B5F28300CA0E, -157, -28},   {0xBCE5086492111AEB, -130, -20},
    {0x8CBCCC096F5088CC, -103, -12},   {0xD1B71758E219652C, -77, -4},
    {0x9C40000000000000, -50, 4},      {0xE8D4A51000000000, -24, 12},
    {0xAD78EBC5AC620000, 3, 20},       {0x813F3978F8940984, 30, 28},
    {0xC097CE7BC90715B3, 56, 36},      {0x8F7E32CE7BEA5C70, 83, 44},
    {0xD5D238A4ABE98068, 109, 52},     {0x9F4F2726179A2245, 136, 60},
    {0xED63A231D4C4FB27, 162, 68},     {0xB0DE65388CC8ADA8, 189, 76},
    {0x83C7088E1AAB65DB, 216, 84},     {0xC45D1DF942711D9A, 242, 92},
    {0x924D692CA61BE758, 269, 100},    {0xDA01EE641A708DEA, 295, 108},
    {0xA26DA3999AEF774A, 322, 116},    {0xF209787BB47D6B85, 348, 124},
    {0xB454E4A179DD1877, 375, 132},    {0x865B86925B9BC5C2, 402, 140},
    {0xC83553C5C8965D3D, 428, 148},    {0x952AB45CFA97A0B3, 455, 156},
    {0xDE469FBD99A05FE3, 481, 164},    {0xA59BC234DB398C25, 508, 172},
    {0xF6C69A72A3989F5C, 534, 180},    {0xB7DCBF5354E9BECE, 561, 188},
    {0x88FCF317F22241E2, 588, 196},    {0xCC20CE9BD35C78A5, 614, 204},
    {0x98165AF37B2153DF, 641, 212},    {0xE2A0B5DC971F303A, 667, 220},
    {0xA8D9D1535CE3B396, 694, 228},    {0xFB9B7CD9A4A7443C, 720, 236},
    {0xBB764C4CA7A44410, 747, 244},    {0x8BAB8EEFB6409C1A, 774, 252},
    {0xD01FEF10A657842C, 800, 260},    {0x9B10A4E5E9913129, 827, 268},
    {0xE7109BFBA19C0C9D, 853, 276},    {0xAC2820D9623BF429, 880, 284},
    {0x80444B5E7AA7CF85, 907, 292},    {0xBF21E44003ACDD2D, 933, 300},
    {0x8E679C2F5E44FF8F, 960, 308},    {0xD433179D9C8CB841, 986, 316},
    {0x9E19DB92B4E31BA9, 1013, 324},
}};

// The target window of the scaled exponent: the integral digits fit 32 bits.
constexpr int kAlpha = -60;

CachedPower powerFor(int e) {
  const int f = kAlpha - e - 1;
  // ceil(f * log10(2)), exact over the range of doubles
  const int k = (f * 78913) / (1 << 18) + static_cast<int>(f > 0);
  return kPowers[static_cast<std::size_t>((300 + k + 7) / 8)];
}

int digitCount(std::uint32_t n, std::uint32_t& pow10) {
  int count = 1;
  pow10 = 1;
  while (count < 10 && n / pow10 >= 10) {
    pow10 *= 10;
    ++count;
  }
  return count;
}

// Moves the last digit down while that brings the digits nearer to w, within the boundaries.
void roundDown(char* digits, int length, std::uint64_t dist, std::uint64_t delta,
               std::uint64_t rest, std::uint64_t tenK) {
  while (rest < dist && delta - rest >= tenK &&
         (rest + tenK < dist || dist - rest > rest + tenK - dist)) {
    --digits[length - 1];
    rest += tenK;
  }
}

// Digits of a finite positive double: value = digits * 10^exponent.
void shortestDigits(double value, char* digits, int& length, int& exponent) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;
  const std::uint64_t biased = bits >> 52;
  const std::uint64_t fraction = bits & (kHidden - 1);
  const Fp v = biased == 0 ? Fp{fraction, 1 - 1075} : Fp{fraction + kHidden, int(biased) - 1075};
  // The boundaries halfway to the neighbouring doubles; the one below is nearer at a power of 2.
  const Fp upper = normalized({2 * v.f + 1, v.e - 1});
  const bool closerBelow = fraction == 0 && biased > 1;
  Fp lower = closerBelow ? Fp{4 * v.f - 1, v.e - 2} : Fp{2 * v.f - 1, v.e - 1};
  lower = {lower.f << (lower.e - upper.e), upper.e};

  const CachedPower c = powerFor(upper.e);
  const Fp scale{c.f, c.e};
  const Fp w = multiply(normalized(v), scale);
  const Fp wMinus = multiply(lower, scale);
  const Fp wPlus = multiply(upper, scale);
  // One unit in from each boundary: the products may be off by that much.
  const Fp mMinus{wMinus.f + 1, wMinus.e};
  const Fp mPlus{wPlus.f - 1, wPlus.e};
  exponent = -c.k;

  std::uint64_t delta = mPlus.f - mMinus.f;
  std::uint64_t dist = mPlus.f - w.f;
  const int shift = -mPlus.e;
  const std::uint64_t one = std::uint64_t{1} << shift;
  auto p1 = static_cast<std::uint32_t>(mPlus.f >> shift);
  std::uint64_t p2 = mPlus.f & (one - 1);
  std::uint32_t pow10 = 1;
  int n = digitCount(p1, pow10);
  length = 0;
  while (n > 0) {
    digits[length++] = static_cast<char>('0' + p1 / pow10);
    p1 %= pow10;
    --n;
    const std::uint64_t rest = (std::uint64_t{p1} << shift) + p2;
    if (rest <= delta) {
      exponent += n;
      roundDown(digits, length, dist, delta, rest, std::uint64_t{pow10} << shift);
      return;
    }
    pow10 /= 10;
  }
  int fractional = 0;
  for (;;) {
    p2 *= 10;
    digits[length++] = static_cast<char>('0' + (p2 >> shift));
    p2 &= one - 1;
    ++fractional;
    delta *= 10;
    dist *= 10;
    if (p2 <= delta) break;
  }
  exponent -= fractional;
  roundDown(digits, length, dist, delta, p2, one);
}

void appendExponent(std::string& out, int e) {
  out += e < 0 ? '-' : '+';
  e = std::abs(e);
  if (e >= 100) out += static_cast<char>('0' + e / 100);
  out += static_cast<char>('0' + e / 10 % 10);
  out += static_cast<char>('0' + e % 10);
}

// [SECTION] Strings

void appendEscaped(std::string& out, std::uint32_t codepoint, const char* bytes, std::size_t n) {
  switch (codepoint) {
    case 0x08:
      out += "\\b";
      return;
    case 0x09:
      out += "\\t";
      return;
    case 0x0A:
      out += "\\n";
      return;
    case 0x0C:
      out += "\\f";
      return;
    case 0x0D:
      out += "\\r";
      return;
    case 0x22:
      out += "\\\"";
      return;
    case 0x5C:
      out += "\\\\";
      return;
    default:
      break;
  }
  if (codepoint <= 0x1F) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[codepoint >> 4];
    out += kHex[codepoint & 0xF];
    return;
  }
  out.append(bytes, n);
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

void appendJsonNumber(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void appendJsonNumber(std::string& out, std::uint64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void appendJsonNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (std::signbit(value)) {
    out += '-';
    value = -value;
  }
  if (value == 0.0) {
    out += "0.0";
    return;
  }
  char digits[20];
  int k = 0, exponent = 0;
  shortestDigits(value, digits, k, exponent);
  // Fixed notation from 10^-4 up to 10^15, with a ".0" on whole numbers; exponents beyond.
  const int n = k + exponent;
  if (k <= n && n <= 15) {
    out.append(digits, static_cast<std::size_t>(k));
    out.append(static_cast<std::size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= 15) {
    out.append(digits, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits + n, static_cast<std::size_t>(k - n));
  } else if (-4 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out.append(digits, static_cast<std::size_t>(k));
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(k - 1));
    }
    out += 'e';
    appendExponent(out, n - 1);
  }
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  // UTF-8 read by hand: a sequence that turns out wrong becomes one U+FFFD, and the byte that
  // showed it wrong starts afresh (it may be good on its own).
  std::size_t i = 0;
  const std::size_t size = text.size();
  while (i < size) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      appendEscaped(out, lead, text.data() + i, 1);
      ++i;
      continue;
    }
    int need = 0;
    std::uint32_t codepoint = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
      codepoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      codepoint = lead & 0x0Fu;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      codepoint = lead & 0x07u;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool bad = false;
    for (int got = 0; got < need; ++got, ++j) {
      if (j >= size) {
        // Cut short at the end of the text.
        out += kReplacement;
        out += '"';
        return;
      }
      const auto byte = static_cast<unsigned char>(text[j]);
      const unsigned char lo = got == 0 ? low : 0x80, hi = got == 0 ? high : 0xBF;
      if (byte < lo || byte > hi) {
        bad = true;
        break;
      }
      codepoint = (codepoint << 6) | (byte & 0x3Fu);
    }
    if (bad) {
      out += kReplacement;
      i = j;
      continue;
    }
    appendEscaped(out, codepoint, text.data() + i, j - i);
    i = j;
  }
  out += '"';
}

void appendJson(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      appendJsonNumber(out, value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      appendJsonNumber(out, value.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      appendJsonNumber(out, value.get<double>());
      return;
    case Json::value_t::string:
      appendJsonString(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ',';
        first = false;
        appendJson(out, element);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, it.key());
        out += ':';
        appendJson(out, it.value());
      }
      out += '}';
      return;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
      // Never in an event line; the library's own text, allocation and all.
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
  }
}

}  // namespace engine
