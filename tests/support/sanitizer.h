// Whether the tests run in the sanitizer build (AddressSanitizer, -O0),
// where the heaviest property tests take a smaller share of their cases so
// that the build's suite stays within its time; the normal build runs them
// all.
#pragma once

namespace koru::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif
#else
inline constexpr bool kUnderSanitizer = false;
#endif

}  // namespace koru::test
