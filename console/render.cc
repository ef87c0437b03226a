#include "console/render.h"

#include <cstdint>
#include <cstring>

namespace dotmenu {
namespace {

// What the PC shows for each byte. 0x00 is a blank, as it is on the PC
// screen; 0x20 to 0x7E are ASCII itself.
constexpr char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The bytes a lead byte may be followed by: the second byte's range is
// narrower for E0, ED, F0 and F4, which is what rules out overlong forms,
// surrogates and code points above U+10FFFF.
struct LeadRule {
  unsigned char first_lo, first_hi;    // the lead bytes this row covers
  unsigned char second_lo, second_hi;  // what may follow them
  std::size_t length;                  // bytes in the whole sequence
};
constexpr LeadRule kLeadRules[] = {
    {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
    {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
    {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

// Controls that a terminal should act on as the PC did; every other byte
// below 0x20 is shown as its glyph.
constexpr std::uint32_t kPassingControls = 1u << 0x07 | 1u << 0x08 | 1u << 0x09 | 1u << 0x0D;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kDocumentEnd = 0x1A;
// Terminals take U+0080 to U+009F as C1 controls (U+009B is CSI).
constexpr char32_t kC1First = 0x80;
constexpr char32_t kC1Last = 0x9F;
constexpr char kReplacement[] = "\xEF\xBF\xBD";

const LeadRule* find_lead_rule(unsigned char b) {
  for (const LeadRule& rule : kLeadRules) {
    if (b >= rule.first_lo && b <= rule.first_hi) return &rule;
  }
  return nullptr;
}

void append_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Every glyph of the table lies in the Basic Multilingual Plane.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

Utf8Decode decode_utf8(const unsigned char* bytes, std::size_t n) {
  if (bytes[0] < 0x80) return {Utf8Status::kWellFormed, 1, bytes[0]};
  const LeadRule* rule = find_lead_rule(bytes[0]);
  if (rule == nullptr) return {Utf8Status::kIllFormed, 1, 0};
  char32_t cp = bytes[0] & (0xFF >> (rule->length + 1));
  for (std::size_t i = 1; i < rule->length; ++i) {
    if (i == n) return {Utf8Status::kIncomplete, n, 0};
    unsigned char lo = i == 1 ? rule->second_lo : 0x80;
    unsigned char hi = i == 1 ? rule->second_hi : 0xBF;
    if (bytes[i] < lo || bytes[i] > hi) return {Utf8Status::kIllFormed, i, 0};
    cp = cp << 6 | (bytes[i] & 0x3F);
  }
  return {Utf8Status::kWellFormed, rule->length, cp};
}

void Renderer::flush(std::string& out) {
  for (std::size_t i = 0; i < held_n_; ++i) append_cp437_glyph(held_[i], out);
  held_n_ = 0;
}

void Renderer::feed_slow(unsigned char b, std::string& out) {
  if (held_n_ == 0 && (b < 0x80 || !utf8_)) {
    put_single(b, out);
    return;
  }
  if (!utf8_) {
    // Bytes held back before the switch to code page 437 can never complete.
    flush(out);
    put_single(b, out);
    return;
  }
  held_[held_n_++] = b;
  Utf8Decode d = decode_utf8(held_, held_n_);
  if (d.status != Utf8Status::kIncomplete) put_held(d, out);
}

void Renderer::put_held(const Utf8Decode& d, std::string& out) {
  std::size_t held = held_n_;
  held_n_ = 0;
  if (d.status == Utf8Status::kWellFormed) {
    if (d.cp >= kC1First && d.cp <= kC1Last) {
      out += kReplacement;
    } else {
      out.append(reinterpret_cast<const char*>(held_), held);
    }
    return;
  }
  // The held bytes were a valid start, so only the newest byte broke the
  // sequence; it may well begin the next one, so it is fed again afresh.
  for (std::size_t i = 0; i < d.length; ++i) append_cp437_glyph(held_[i], out);
  for (std::size_t i = d.length; i < held; ++i) feed(held_[i], out);
}

void Renderer::put_single(unsigned char b, std::string& out) {
  if (b == kLineFeed) {
    out += "\r\n";
  } else if (b < 0x20 && (kPassingControls >> b & 1u) != 0) {
    out.push_back(static_cast<char>(b));
  } else {
    append_cp437_glyph(b, out);
  }
}

namespace {

// Most of a document is ASCII, which the loader passes over eight bytes at a
// time, since the whole document is checked at every start.
const unsigned char* skip_ascii(const unsigned char* p, const unsigned char* end) {
  constexpr std::uint64_t kTopBits = 0x8080808080808080u;
  for (std::uint64_t word; end - p >= 8; p += 8) {
    std::memcpy(&word, p, sizeof word);
    if ((word & kTopBits) != 0) break;
  }
  while (p < end && *p < 0x80) ++p;
  return p;
}

}  // namespace

bool is_utf8_document(const unsigned char* bytes, std::size_t n) {
  if (n == 0) return false;  // nothing to look at; memchr must not see a null pointer
  const void* marker = std::memchr(bytes, kDocumentEnd, n);
  const unsigned char* end = marker != nullptr ? static_cast<const unsigned char*>(marker) : bytes + n;
  bool any_high = false;
  for (const unsigned char* p = skip_ascii(bytes, end); p < end; p = skip_ascii(p, end)) {
    Utf8Decode d = decode_utf8(p, static_cast<std::size_t>(end - p));
    if (d.status != Utf8Status::kWellFormed) return false;
    any_high = any_high || d.length > 1;
    p += d.length;
  }
  return any_high;
}

unsigned char cp437_from_unicode(char32_t cp) {
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    if (kCp437[b] == cp) return static_cast<unsigned char>(b);
  }
  return 0;
}

void append_cp437_glyph(unsigned char b, std::string& out) { append_utf8(kCp437[b], out); }

}  // namespace dotmenu
