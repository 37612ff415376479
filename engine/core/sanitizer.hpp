// SPDX-License-Identifier: MIT
#pragma once

namespace engine {

// True in a build under AddressSanitizer. Memory that would be kept for reuse goes to the
// heap and back instead there, so that a use after a free is still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace engine
