// SPDX-License-Identifier: MIT
// Digit grouping for the text counter.
#include "engine/tween/counter_format.hpp"

#include <algorithm>
#include <climits>

namespace engine {

std::string formatGrouped(int64_t value, const std::locale& locale) {
  const auto& punct = std::use_facet<std::numpunct<char>>(locale);
  const std::string grouping = punct.grouping();
  const char separator = punct.thousands_sep();
  // Through unsigned so that the most negative value has a magnitude too.
  uint64_t magnitude =
      value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);

  std::string out;
  out.reserve(digits.size() * 2);
  // Walk from the least significant digit; each grouping byte is the size of the next
  // group, the last one repeats, and 0 or CHAR_MAX means "no more grouping".
  size_t groupIndex = 0;
  int groupSize = grouping.empty() ? 0 : static_cast<unsigned char>(grouping[0]);
  int inGroup = 0;
  for (size_t i = digits.size(); i-- > 0;) {
    if (groupSize > 0 && groupSize != CHAR_MAX && inGroup == groupSize) {
      out.push_back(separator);
      inGroup = 0;
      if (groupIndex + 1 < grouping.size()) {
        ++groupIndex;
        groupSize = static_cast<unsigned char>(grouping[groupIndex]);
      }
    }
    out.push_back(digits[i]);
    ++inGroup;
  }
  if (value < 0) out.push_back('-');
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace engine
