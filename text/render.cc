#include "text/render.h"

#include <cstdint>

namespace dotmenu {
namespace {

// Controls that a terminal should act on as the PC did; every other byte
// below 0x20 is shown as its glyph.
constexpr std::uint32_t kPassingControls = 1u << 0x07 | 1u << 0x08 | 1u << 0x09 | 1u << 0x0D;
constexpr unsigned char kLineFeed = 0x0A;
constexpr char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

void Renderer::flush(std::string& out) {
  for (std::size_t i = 0; i < held_n_; ++i) append_cp437_glyph(held_[i], out);
  held_n_ = 0;
}

void Renderer::feed(const unsigned char* s, std::size_t n, std::string& out) {
  const unsigned char* end = s + n;
  while (s < end) {
    const unsigned char* run = s;
    if (held_n_ == 0) {
      while (s < end && is_printable_ascii(*s)) ++s;
      out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(s - run));
      if (s == end) return;
    }
    feed(*s++, out);
  }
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
    if (is_c1_control(d.cp)) {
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

}  // namespace dotmenu
