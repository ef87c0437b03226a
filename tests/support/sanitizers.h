// Whether this build runs under AddressSanitizer, for the tests whose limits
// or whose very cases depend on it (it slows every step, owns SIGSEGV and
// cannot start under a small memory limit).
#ifndef DOTMENU_TESTS_SUPPORT_SANITIZERS_H_
#define DOTMENU_TESTS_SUPPORT_SANITIZERS_H_

namespace dotmenu {

// GCC names AddressSanitizer by a macro, clang by a feature test.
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

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_SANITIZERS_H_
