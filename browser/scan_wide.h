// The searches that look at many bytes at a time, behind `scan.h`. One file
// for each kind of machine defines them (CMake picks it by the target's
// architecture): SSE2 and AVX2 on x86-64, the byte loops elsewhere. The
// byte loops themselves live in scan.cc, which also chooses the width.
#ifndef DOTMENU_BROWSER_SCAN_WIDE_H_
#define DOTMENU_BROWSER_SCAN_WIDE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "browser/document.h"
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

/// Where a dot-line search may stop: at the end marker, or where the whole
// opening stands. Only positions holding a line feed and "." are offered.
// The opening is compared as one word of eight bytes, of which the bytes
// past the opening are masked off; they lie inside the document, since every
// position offered lies before its end marker and eight more follow that.
class StopAt {
 public:
  static constexpr std::size_t kWordBytes = kWideOpeningMax;

  StopAt(const unsigned char* d, std::string_view opening) : d_(d), opening_(opening) {
    for (std::size_t i = 0; i < opening.size(); ++i) {
      auto b = static_cast<unsigned char>(opening[i]);
      word_ |= std::uint64_t{b} << shift(i);
      mask_ |= std::uint64_t{0xFF} << shift(i);
      // An opening that holds the end marker stands nowhere before the end.
      if (b == kEndMarker) possible_ = false;
    }
  }
  bool operator()(std::size_t p) const {
    if (d_[p] == kEndMarker) return true;
    std::uint64_t here;
    std::memcpy(&here, d_ + p, kWordBytes);
    return possible_ && ((here ^ word_) & mask_) == 0;
  }
  std::string_view opening() const { return opening_; }

 private:
  // Where the byte i of the document's eight lies in the word that loads them.
  static constexpr int shift(std::size_t i) {
    return static_cast<int>(std::endian::native == std::endian::little ? 8 * i : 8 * (kWordBytes - 1 - i));
  }

  const unsigned char* d_;
  std::string_view opening_;
  std::uint64_t word_ = 0;
  std::uint64_t mask_ = 0;
  bool possible_ = true;
};

// The searches at each width, over d[0..size) from `from`, each meaning what
// its byte-by-byte form below means; a width is used only where it runs.
// The dot-line searches stop where `stop` says, for an opening that begins
// with `kScanLineFeed` and `kScanDot`; scan.cc builds it once per search.

/// The dot-line search 16 bytes at a step (SSE2).
std::size_t dot_lines_by_16(const unsigned char* d, std::size_t size, std::size_t from, const StopAt& stop);
/// The dot-line search 32 bytes at a step (AVX2).
std::size_t dot_lines_by_32(const unsigned char* d, std::size_t size, std::size_t from, const StopAt& stop);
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
