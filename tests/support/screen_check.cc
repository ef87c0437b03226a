/*
 * Walks terminal output from the left, one unit at a time, where a unit is a whole escape sequence
 * or a whole UTF-8 character, and stops at the first one outside a short permitted set.
 */
#include "support/screen_check.h"

#include "console/sequences.h"
#include "support/utf8.h"

namespace dotmenu {

namespace {

bool is_allowed_control(unsigned char c) { return c == '\r' || c == '\n' || c == '\b' || c == '\a' || c == '\t'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the clear or cursor sequence at the start of `s`, or 0.
std::size_t screen_sequence(std::string_view s) {
  if (s.substr(0, 4) == "\x1b[0m" || s.substr(0, 4) == "\x1b[2J") return 4;
  if (s.substr(0, 2) != "\x1b[") return 0;
  std::size_t i = 2;
  auto digits = [&] {
    std::size_t from = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    return i > from;
  };
  // The bound is tested before `i++` steps over the separator; for "ESC [2;2H" `i` goes from 2 to
  // 6, the length returned.
  if (!digits() || i >= s.size() || s[i++] != ';') return 0;
  if (!digits() || i >= s.size() || s[i++] != 'H') return 0;
  return i;
}

}  // namespace

std::size_t find_raw_control(std::string_view out) {
  std::size_t i = 0;
  while (i < out.size()) {
    std::string_view rest = out.substr(i);
    if (rest[0] == kEscapeByte) {
      std::size_t len = screen_sequence(rest);
      if (len == 0) return i;
      i += len;
      continue;
    }
    char32_t cp = 0;
    std::size_t len = utf8_sequence_length(rest, cp);
    if (len == 0) return i;
    if (cp < 0x20 && !is_allowed_control(static_cast<unsigned char>(cp))) return i;
    // Tested on the code point, since the bytes 0xC2 0x9B are well-formed UTF-8 for U+009B.
    if (cp >= 0x7F && cp <= 0x9F) return i;
    i += len;
  }
  return kScreenSafe;
}

}  // namespace dotmenu
