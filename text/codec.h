// The text codec: UTF-8 decoding and encoding and the code page 437 glyphs.
// It knows nothing of documents or terminals; the key decoder, the renderer,
// the document's encoding check, the console key events and the publisher's
// screen reader all read and write text through it.
#ifndef DOTMENU_TEXT_CODEC_H_
#define DOTMENU_TEXT_CODEC_H_

#include <cstddef>
#include <string>

namespace dotmenu {

/// What `decode_utf8` found at the start of a buffer.
enum class Utf8Status { kWellFormed, kIncomplete, kIllFormed };

/// One step of `decode_utf8`.
struct Utf8Decode {
  Utf8Status status;
  /// Bytes of the sequence (well-formed), of the prefix (incomplete) or of
  /// the broken part (ill-formed), at least 1.
  std::size_t length;
  char32_t cp;  ///< kWellFormed: the code point
};

/// Whether `b` continues a UTF-8 character (10xxxxxx) rather than begins one.
constexpr bool is_utf8_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

/// Reads the sequence at bytes[0..n), n >= 1: well-formed (shortest form, no
/// surrogate, at most U+10FFFF), an incomplete proper prefix of one, or
/// ill-formed before the byte that breaks it.
Utf8Decode decode_utf8(const unsigned char* bytes, std::size_t n);

/// Whether code point `cp` is a C1 control, U+0080 to U+009F, which
/// terminals act on as they act on C0 (U+009B is CSI).
constexpr bool is_c1_control(char32_t cp) { return cp >= 0x80 && cp <= 0x9F; }

/// Appends the UTF-8 form of code point `cp` (at most U+10FFFF) to `out`.
void append_utf8(char32_t cp, std::string& out);

/// The code page 437 byte (0x80 to 0xFF) that shows code point `cp`, or 0 when no such byte shows it.
unsigned char cp437_from_unicode(char32_t cp);

/// Appends the UTF-8 form of the code page 437 glyph of byte `b` to `out`.
void append_cp437_glyph(unsigned char b, std::string& out);

}  // namespace dotmenu

#endif  // DOTMENU_TEXT_CODEC_H_
