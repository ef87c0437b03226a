/*
 * Encodes and decodes single code points, six bits to each continuation byte; the decoder also
 * refuses values that the bit patterns alone would let through.
 */
#include "support/utf8.h"

namespace dotmenu {

std::string utf8_of(char32_t cp) {
  auto byte = [](char32_t v) { return static_cast<char>(v); };
  if (cp < 0x80) return {byte(cp)};
  if (cp < 0x800) return {byte(0xC0 | cp >> 6), byte(0x80 | (cp & 0x3F))};
  if (cp < 0x10000) {
    return {byte(0xE0 | cp >> 12), byte(0x80 | (cp >> 6 & 0x3F)), byte(0x80 | (cp & 0x3F))};
  }
  return {byte(0xF0 | cp >> 18), byte(0x80 | (cp >> 12 & 0x3F)), byte(0x80 | (cp >> 6 & 0x3F)),
          byte(0x80 | (cp & 0x3F))};
}

std::size_t utf8_sequence_length(std::string_view s, char32_t& cp) {
  if (s.empty()) return 0;
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  std::size_t len = b(0) < 0x80                    ? 1
                    : b(0) >= 0xC2 && b(0) <= 0xDF ? 2
                    : b(0) >= 0xE0 && b(0) <= 0xEF ? 3
                    : b(0) >= 0xF0 && b(0) <= 0xF4 ? 4
                                                   : 0;
  if (len == 0 || len > s.size()) return 0;
  // The mask drops the length bits of the lead byte. For E2 98 BA it is 0x0F, so `cp` starts at 2,
  // then becomes 0x98 and 0x263A.
  cp = len == 1 ? b(0) : b(0) & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(i) & 0x3F);
  }
  // Indexed by length: E0 80 80 decodes to 0, below the 0x800 that three bytes require, so it is
  // overlong. `cp` has been overwritten even when 0 is returned here.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace dotmenu
