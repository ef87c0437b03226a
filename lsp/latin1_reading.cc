#include "lsp/latin1_reading.h"

#include <cstdio>
#include <vector>

#include "text/codec.h"

namespace dotmenu {

namespace {

// The code page 437 bytes of the glyphs a box or a bar is drawn with, as
// Latin-1 reads them: ─ ═ (Ä Í), and ░ ▒ ▓ █ (° ± ² Û), which run in rows.
constexpr char32_t kRunning[] = {0xC4, 0xCD, 0xB0, 0xB1, 0xB2, 0xDB};
// The two lines, and the corners and tees that meet them: ┌ ┐ └ ┘ ├ ┤ ┬ ┴ ┼
// and ╔ ╗ ╚ ╝ ╠ ╣ ╦ ╩ ╬.
constexpr char32_t kLines[] = {0xC4, 0xCD};
constexpr char32_t kCorners[] = {0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4, 0xC2, 0xC1, 0xC5,
                                 0xC9, 0xBB, 0xC8, 0xBC, 0xCC, 0xB9, 0xCB, 0xCA, 0xCE};
// A Latin-1 reading gives no character above this.
constexpr char32_t kLatin1Last = 0xFF;

template <std::size_t N>
bool is_one_of(char32_t cp, const char32_t (&set)[N]) {
  for (char32_t c : set) {
    if (c == cp) return true;
  }
  return false;
}

struct Character {
  char32_t cp;
  std::size_t at, length;
};

Latin1Tell tell(std::string_view text, const std::vector<Character>& chars, std::size_t first, std::size_t count) {
  Latin1Tell t;
  t.from = chars[first].at;
  t.to = chars[first + count - 1].at + chars[first + count - 1].length;
  for (std::size_t i = first; i < first + count; ++i) {
    char32_t cp = chars[i].cp;
    if (is_c1_control(cp)) {
      char name[8];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
      t.read += name;
    } else {
      t.read += text.substr(chars[i].at, chars[i].length);
    }
    append_cp437_glyph(static_cast<unsigned char>(cp), t.meant);
  }
  return t;
}

}  // namespace

std::optional<Latin1Tell> latin1_reading(std::string_view text) {
  // The characters above 0x7F, each with where it stands; ASCII between them breaks a run.
  std::vector<Character> chars;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    if (bytes[i] < 0x80) {
      chars.push_back({bytes[i], i, 1});
      ++i;
      continue;
    }
    Utf8Decode d = decode_utf8(bytes + i, text.size() - i);
    if (d.status != Utf8Status::kWellFormed || d.cp > kLatin1Last) return std::nullopt;
    chars.push_back({d.cp, i, d.length});
    i += d.length;
  }
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t cp = chars[i].cp;
    if (is_c1_control(cp)) return tell(text, chars, i, 1);
    if (i + 2 < chars.size() && is_one_of(cp, kRunning) && chars[i + 1].cp == cp && chars[i + 2].cp == cp)
      return tell(text, chars, i, 3);
    if (i + 1 < chars.size()) {
      char32_t next = chars[i + 1].cp;
      if ((is_one_of(cp, kLines) && is_one_of(next, kCorners)) || (is_one_of(cp, kCorners) && is_one_of(next, kLines)))
        return tell(text, chars, i, 2);
    }
  }
  return std::nullopt;
}

}  // namespace dotmenu
