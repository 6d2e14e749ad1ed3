// Whether the tests run under AddressSanitizer, which reserves terabytes of address space for its
// shadow memory: address-space limits (ulimit -v, RLIMIT_AS) cannot be set there.
#pragma once

namespace tavrin {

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

}  // namespace tavrin
