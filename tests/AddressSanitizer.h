#pragma once

// Whether this build runs under AddressSanitizer, whose shadow memory makes
// tests of address-space limits meaningless. GCC says so by a macro, clang by
// a feature.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSanitizer = true;
#else
inline constexpr bool AddressSanitizer = false;
#endif
#else
inline constexpr bool AddressSanitizer = false;
#endif
