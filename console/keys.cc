#include "console/keys.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/pc_keys.h"
#include "console/sequences.h"
#include "text/codec.h"

namespace dotmenu {
namespace {

constexpr unsigned char kBel = 0x07;
constexpr unsigned char kNul = 0x00;
constexpr unsigned char kDel = 0x7F;
constexpr unsigned char kBackspace = 0x08;
// Introducers after ESC of the strings that run to BEL or ESC "\":
// OSC, DCS, APC, PM and SOS.
constexpr std::string_view kStringIntroducers = "]P_^X";
// The modifier parameter is 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8).
constexpr int kNoModifier = 1;
constexpr int kCtrlOnly = 5;
// Parameters are capped well below overflow; no key has a larger one.
constexpr int kLargestParameter = 9999;

// A key named by its final byte: CSI X, CSI 1;m X and SS3 X. With Ctrl it
// is the key's own Ctrl code, where it has one.
struct FinalKey {
  unsigned char final;  // the final byte
  int key;              // the key with no modifier
};
constexpr FinalKey kFinalKeys[] = {
    {'A', pc::kUp}, {'B', pc::kDown}, {'C', pc::kRight}, {'D', pc::kLeft}, {'H', pc::kHome}, {'F', pc::kEnd},
};
// F1 to F4 are keys only as SS3 P to S. As CSI they come only with a
// modifier, which no PC key has; and CSI 1;1R is also a cursor position
// report for row 1, column 1.
constexpr FinalKey kSs3OnlyKeys[] = {
    {'P', pc::kF1},
    {'Q', pc::kF2},
    {'R', pc::kF3},
    {'S', pc::kF4},
};

// A key named by its number: CSI n ~ and CSI n;m ~ (rxvt: CSI n ^ with Ctrl).
struct NumberKey {
  int number;  // the first parameter
  int key;     // the key with no modifier
};
constexpr NumberKey kNumberKeys[] = {
    {1, pc::kHome}, {2, pc::kInsert}, {3, pc::kDelete}, {4, pc::kEnd}, {5, pc::kPageUp}, {6, pc::kPageDown},
    {7, pc::kHome}, {8, pc::kEnd},    {11, pc::kF1},    {12, pc::kF2}, {13, pc::kF3},    {14, pc::kF4},
    {15, pc::kF5},  {17, pc::kF6},    {18, pc::kF7},    {19, pc::kF8}, {20, pc::kF9},    {21, pc::kF10},
};

// The Linux console sends F1 to F5 as ESC "[[" and one of these.
constexpr std::string_view kLinuxFunctionFinals = "ABCDE";
constexpr int kLinuxFunctionKeys[] = {pc::kF1, pc::kF2, pc::kF3, pc::kF4, pc::kF5};

KeyDecode key_result(int key, std::size_t used, bool extended) {
  KeyDecode d{KeyDecode::Status::kKey};
  d.key = key;
  d.used = used;
  d.extended = extended;
  return d;
}

KeyDecode unknown_key(std::size_t used) { return key_result(kKeyUnknown, used, true); }

// All n bytes are the start of something that may still end: wait for more,
// or, when nothing more can come, take them all as one unknown key.
KeyDecode unfinished(std::size_t n, bool complete, bool sequence_started) {
  if (complete) return unknown_key(n);
  KeyDecode d{KeyDecode::Status::kNeedMore};
  d.sequence_started = sequence_started;
  d.keep = n;
  return d;
}

bool is_printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }
bool is_parameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

int with_modifier(int plain, int modifier) {
  if (modifier == kNoModifier) return plain;
  if (modifier == kCtrlOnly) return ctrl_code(plain);
  return kKeyUnknown;
}

template <std::size_t N>
const FinalKey* find_final_key(const FinalKey (&table)[N], unsigned char final) {
  for (const FinalKey& k : table) {
    if (k.final == final) return &k;
  }
  return nullptr;
}

int number_key(int number, int modifier) {
  for (const NumberKey& k : kNumberKeys) {
    if (k.number == number) return with_modifier(k.key, modifier);
  }
  return kKeyUnknown;
}

// The parameters of a key are "n" or "n;m", digits only; anything else
// (private markers, sub-parameters, a third parameter) belongs to no key.
struct Parameters {
  int first;     // 0 when absent
  int modifier;  // kNoModifier when absent
};

std::optional<Parameters> parse_parameters(const unsigned char* p, std::size_t len) {
  int values[2] = {0, kNoModifier};
  std::size_t index = 0;
  for (std::size_t i = 0; i < len; ++i) {
    if (p[i] == ';') {
      if (++index == 2) return std::nullopt;
      values[index] = 0;
    } else if (!is_digit(p[i]) || values[index] > kLargestParameter) {
      return std::nullopt;
    } else {
      values[index] = values[index] * 10 + (p[i] - '0');
    }
  }
  return Parameters{values[0], values[1]};
}

int csi_key(const unsigned char* params, std::size_t len, unsigned char final) {
  std::optional<Parameters> p = parse_parameters(params, len);
  if (!p) return kKeyUnknown;
  if (final == '~') return number_key(p->first, p->modifier);
  // rxvt marks Ctrl by ending a tilde key in "^" instead.
  if (final == '^') {
    return p->modifier == kNoModifier ? number_key(p->first, kCtrlOnly) : kKeyUnknown;
  }
  const FinalKey* k = find_final_key(kFinalKeys, final);
  if (k == nullptr || p->first > 1) return kKeyUnknown;
  return with_modifier(k->key, p->modifier);
}

// rxvt ends its Shift forms in "$" (ESC "[7$" Shift+Home), which is an
// intermediate byte by the grammar: it ends the sequence only after plain
// digits, so that ESC "[4;1$y" and the like still run to their final byte.
bool ends_rxvt_shift_key(const unsigned char* params, std::size_t len, unsigned char c) {
  return c == '$' && len > 0 && std::all_of(params, params + len, is_digit);
}

KeyDecode decode_linux_function_key(const unsigned char* b, std::size_t n, bool complete) {
  if (n < 4) return unfinished(n, complete, true);
  std::size_t at = kLinuxFunctionFinals.find(static_cast<char>(b[3]));
  if (at != std::string_view::npos) {
    return key_result(kLinuxFunctionKeys[at], 4, true);
  }
  return unknown_key(is_printable(b[3]) ? 4 : 3);
}

// ESC "[", parameter bytes, intermediate bytes, one final byte. A CSI runs
// to its final byte however long it is, but past kMaxControlSequence bytes
// it can only be 0xFF: those first bytes are all that need be kept while
// the rest arrives. Beyond them no rule of the table applies, and parameter
// and intermediate bytes alike run on to the final byte, so that a buffer
// which has dropped bytes in between (an intermediate among them) decodes
// as the whole would.
KeyDecode decode_csi(const unsigned char* b, std::size_t n, bool complete) {
  if (n > 2 && b[2] == '[') return decode_linux_function_key(b, n, complete);
  std::size_t i = 2;
  while (i < n && i < kMaxControlSequence && is_parameter(b[i])) ++i;
  if (i < n && i < kMaxControlSequence && ends_rxvt_shift_key(b + 2, i - 2, b[i])) {
    return unknown_key(i + 1);
  }
  while (i < n && i < kMaxControlSequence && is_intermediate(b[i])) ++i;
  if (i >= kMaxControlSequence) {
    while (i < n && (is_parameter(b[i]) || is_intermediate(b[i]))) ++i;
  }
  if (i < n && is_final(b[i])) {
    // No key has intermediate bytes; csi_key finds none among its parameters.
    int key = i < kMaxControlSequence ? csi_key(b + 2, i - 2, b[i]) : kKeyUnknown;
    return key_result(key, i + 1, true);
  }
  // Cut short by a byte that cannot be part of it.
  if (i < n) return unknown_key(i);
  KeyDecode d = unfinished(n, complete, true);
  d.keep = std::min(n, kMaxControlSequence);
  return d;
}

int ss3_key(unsigned char final) {
  // rxvt sends Ctrl with an arrow as SS3 and the letter in lower case.
  if (final >= 'a' && final <= 'd') {
    return ctrl_code(find_final_key(kFinalKeys, final - 'a' + 'A')->key);
  }
  const FinalKey* k = find_final_key(kFinalKeys, final);
  if (k == nullptr) k = find_final_key(kSs3OnlyKeys, final);
  return k == nullptr ? kKeyUnknown : k->key;
}

// ESC "O" and one printable byte.
KeyDecode decode_ss3(const unsigned char* b, std::size_t n, bool complete) {
  if (n < 3) return unfinished(n, complete, true);
  if (!is_printable(b[2])) return unknown_key(2);
  return key_result(ss3_key(b[2]), 3, true);
}

// OSC, DCS and their kin run to BEL or ESC "\". One that has not ended
// within kMaxControlString bytes takes only its ESC and introducer, so that
// a stray introducer cannot swallow what is typed after it.
KeyDecode decode_control_string(const unsigned char* b, std::size_t n, bool complete) {
  std::size_t limit = std::min(n, kMaxControlString);
  for (std::size_t i = 2; i < limit; ++i) {
    if (b[i] == kBel) return unknown_key(i + 1);
    if (b[i] != kEscapeByte) continue;
    if (i + 1 == kMaxControlString || i + 1 == n) break;
    // An ESC that is not the terminator starts the next key.
    return unknown_key(b[i + 1] == '\\' ? i + 2 : i);
  }
  if (complete || n >= kMaxControlString) return unknown_key(2);
  return unfinished(n, false, true);
}

// ESC and a character typed as UTF-8: Alt with that character. ESC and a
// byte that begins no well-formed character is Alt with that byte.
KeyDecode decode_alt_character(const unsigned char* b, std::size_t n, bool complete) {
  Utf8Decode d = decode_utf8(b + 1, n - 1);
  if (d.status == Utf8Status::kIncomplete && !complete) return unfinished(n, false, true);
  if (d.status != Utf8Status::kWellFormed) return unknown_key(2);
  return unknown_key(1 + d.length);
}

KeyDecode decode_escape(const unsigned char* b, std::size_t n, bool complete) {
  if (n == 1) {
    if (complete) return key_result(kKeyEscape, 1, false);
    return unfinished(1, complete, false);
  }
  unsigned char c = b[1];
  // A second ESC starts the next key: the first one was Escape itself.
  if (c == kEscapeByte) return key_result(kKeyEscape, 1, false);
  if (c == '[') return decode_csi(b, n, complete);
  if (c == 'O') return decode_ss3(b, n, complete);
  if (kStringIntroducers.find(static_cast<char>(c)) != std::string_view::npos) {
    return decode_control_string(b, n, complete);
  }
  if (c >= 0x80) return decode_alt_character(b, n, complete);
  // Alt with a printable key or a control key.
  return unknown_key(2);
}

// A character typed as UTF-8 is one key: its code page 437 byte, if any.
// A byte above 0x7F that begins no well-formed character (a lone byte, or
// one cut short, overlong, a surrogate or past U+10FFFF) is a key of its
// own value, as an 8-bit terminal or a script sends it; what follows it is
// decoded afresh. So every byte value can be typed.
KeyDecode decode_typed_character(const unsigned char* b, std::size_t n, bool complete) {
  Utf8Decode d = decode_utf8(b, n);
  if (d.status == Utf8Status::kIncomplete && !complete) return unfinished(n, false, true);
  if (d.status != Utf8Status::kWellFormed) return key_result(b[0], 1, false);
  unsigned char code = cp437_from_unicode(d.cp);
  return code != 0 ? key_result(code, d.length, false) : unknown_key(d.length);
}

KeyDecode decode_plain_byte(unsigned char c) {
  // NUL (Ctrl+Space) cannot be a key code: 0 means no key.
  if (c == kNul) return unknown_key(1);
  if (c == kDel) return key_result(kBackspace, 1, false);
  return key_result(c, 1, false);
}

}  // namespace

KeyDecode decode_key(const unsigned char* bytes, std::size_t n, bool complete) {
  if (bytes[0] == kEscapeByte) return decode_escape(bytes, n, complete);
  if (bytes[0] >= 0x80) return decode_typed_character(bytes, n, complete);
  return decode_plain_byte(bytes[0]);
}

}  // namespace dotmenu
