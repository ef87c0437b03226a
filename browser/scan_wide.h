// The searches that look at many bytes at a time, behind `scan.h`. One file
// for each kind of machine defines them (CMake picks it by the target's
// architecture): SSE2 and AVX2 on x86-64, the byte loops elsewhere. The
// byte loops themselves live in scan.cc, which also chooses the width.
#ifndef DOTMENU_BROWSER_SCAN_WIDE_H_
#define DOTMENU_BROWSER_SCAN_WIDE_H_

#include <cstddef>
#include <string_view>

#include "browser/scan.h"
#include "browser/startup.h"

namespace dotmenu {

/// The bytes that open every dot line, which the wide searches look for.
inline constexpr unsigned char kScanLineFeed = kConfigChars[kLineFeed];
inline constexpr unsigned char kScanDot = kConfigChars[kMarker];
/// The longest opening the wide dot-line search compares at once.
inline constexpr std::size_t kWideOpeningMax = 8;

/// Asks the processor once for the widest search it runs.
ScanWidth widest_scan_here();

// The searches at each width, over d[0..size) from `from`, each meaning what
// its byte-by-byte form below means; a width is used only where it runs.
// The dot-line searches take an opening of at most `kWideOpeningMax` bytes
// that begins with `kScanLineFeed` and `kScanDot`.

/// The dot-line search 16 bytes at a step (SSE2).
std::size_t dot_lines_by_16(const unsigned char* d, std::size_t size, std::size_t from, std::string_view opening);
/// The dot-line search 32 bytes at a step (AVX2).
std::size_t dot_lines_by_32(const unsigned char* d, std::size_t size, std::size_t from, std::string_view opening);
/// The line feed search 16 bytes at a step (SSE2).
std::size_t line_feeds_by_16(const unsigned char* d, std::size_t size, std::size_t from);
/// The line feed search 32 bytes at a step (AVX2).
std::size_t line_feeds_by_32(const unsigned char* d, std::size_t size, std::size_t from);

/// The byte-by-byte dot-line search from `p`: what the wide ones mean, and their tail.
std::size_t dot_lines_by_byte(const unsigned char* d, std::size_t p, std::string_view opening);

/// The byte-by-byte line feed search from `p`: what the wide ones mean, and their tail.
std::size_t line_feeds_by_byte(const unsigned char* d, std::size_t p);

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_SCAN_WIDE_H_
