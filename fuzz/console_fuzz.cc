// Fuzz target: the console's pure helpers and the terminal console over a
// pipe. The first input byte holds flags, the rest is a byte stream that is
// read three ways:
//   - as key bytes by `decode_key`: every key is well formed, and once a key
//     is decided more arriving bytes never change it (the terminal console
//     decodes whatever part of a sequence has arrived);
//   - as key bytes through a pipe into the terminal console: it takes the
//     same keys as decoding the whole stream at once;
//   - as output through the `Renderer` and through the terminal console:
//     the same bytes, well-formed UTF-8, no raw control.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "text/render.h"
#include "text/codec.h"
#include "console/terminal.h"
#include "fuzz/fault.h"
#include "support/pipe.h"
#include "support/screen_check.h"
#include "support/utf8.h"

namespace dotmenu {
namespace {

constexpr unsigned kFlagUtf8 = 1;        // the renderer starts in UTF-8
constexpr unsigned kFlagSwitch = 2;      // ... and switches halfway through the stream
// Larger streams would not fit a pipe's buffer before the console reads it;
// this one crosses the console's key window many times.
constexpr std::size_t kMaxStream = 16 * kKeyInputWindow;
// Each stability check decodes every prefix of a key: only the first keys get one.
constexpr std::size_t kStableChecks = 64;

struct Key {
  int key;
  std::size_t used;
  bool extended;
  bool operator==(const Key&) const = default;
};

Key as_key(const KeyDecode& d) { return {d.key, d.used, d.extended}; }

void check_key(const KeyDecode& d, std::size_t n, std::string_view s, std::size_t at) {
  if (d.status != KeyDecode::Status::kKey) report_fault("no key from complete input", s, at);
  if (d.used < 1 || d.used > n) report_fault("key takes no bytes or more than it has", s, at);
  if (d.key < 1 || d.key > 0xFF) report_fault("key code out of range", s, at);
  if (d.key == kKeyEscape && (d.used != 1 || d.extended)) report_fault("Escape that is not a lone ESC", s, at);
}

// Decodes the key at `at` with `n` bytes available, as the terminal console
// does at the end of its input: a need for more is resolved as complete.
Key decode_at(std::string_view s, std::size_t at, std::size_t n, bool complete) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
  KeyDecode d = decode_key(p, n, complete);
  if (d.status == KeyDecode::Status::kNeedMore) {
    if (complete) report_fault("need more from complete input", s, at);
    d = decode_key(p, n, true);
  }
  check_key(d, n, s, at);
  return as_key(d);
}

// A key decided on the bytes that have arrived stays the same however many
// more arrive; `complete` changes only what would otherwise need more.
void check_key_is_stable(std::string_view s, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
  std::size_t rest = s.size() - at;
  std::size_t first = 1;
  while (first < rest && decode_key(p, first, false).status == KeyDecode::Status::kNeedMore) ++first;
  KeyDecode decided = decode_key(p, first, false);
  if (decided.status != KeyDecode::Status::kKey) return;  // needs more up to the end
  for (std::size_t n : {first + 1, first + 7, rest}) {
    if (n > rest) continue;
    if (!(as_key(decode_key(p, n, false)) == as_key(decided))) report_fault("key changed as bytes arrived", s, at);
    if (!(as_key(decode_key(p, n, true)) == as_key(decided))) report_fault("complete changed a decided key", s, at);
  }
}

// The console keeps no more of an unfinished sequence than `keep` says:
// decoding what it keeps and what arrives later gives the key that the
// whole sequence gives, with the dropped bytes counted out.
void check_keep(std::string_view s, std::size_t at, const Key& whole) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
  std::size_t rest = s.size() - at;
  for (std::size_t n : {kMaxControlSequence + 1, kMaxControlSequence + 9, kKeyInputWindow}) {
    if (n >= rest) return;
    KeyDecode d = decode_key(p, n, false);
    if (d.status != KeyDecode::Status::kNeedMore || d.keep >= n) continue;
    if (d.keep < 1) report_fault("keeps nothing of a sequence", s, at);
    std::string kept(s.substr(at, d.keep));
    kept += s.substr(at + n);
    Key cut = decode_at(kept, 0, kept.size(), true);
    if (cut.key != whole.key || cut.used + (n - d.keep) != whole.used) report_fault("dropped bytes changed a key", s, at);
  }
}

// The keys of the whole stream, decoded with all of it at hand, as the
// terminal console over a pipe must take them however its key window cuts it.
std::vector<Key> decode_stream(std::string_view s) {
  std::vector<Key> keys;
  for (std::size_t at = 0; at < s.size();) {
    if (keys.size() < kStableChecks) check_key_is_stable(s, at);
    keys.push_back(decode_at(s, at, s.size() - at, true));
    if (keys.size() < kStableChecks) check_keep(s, at, keys.back());
    at += keys.back().used;
  }
  return keys;
}

// The decoder agrees with an independent one on every offset.
void check_utf8_decoder(std::string_view s) {
  for (std::size_t at = 0; at < s.size(); ++at) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + at;
    std::size_t n = s.size() - at;
    Utf8Decode d = decode_utf8(p, n);
    if (d.length < 1 || d.length > n) report_fault("UTF-8 length out of range", s, at);
    if (d.status == Utf8Status::kIncomplete && d.length != n) report_fault("incomplete before the end", s, at);
    char32_t cp = 0;
    std::size_t len = utf8_sequence_length(s.substr(at), cp);
    bool agree = d.status == Utf8Status::kWellFormed ? len == d.length && cp == d.cp : len == 0;
    if (!agree) report_fault("UTF-8 decoders disagree", s, at);
  }
}

std::string render(std::string_view s, unsigned flags) {
  Renderer r;
  r.set_utf8((flags & kFlagUtf8) != 0);
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((flags & kFlagSwitch) != 0 && i == s.size() / 2) r.set_utf8((flags & kFlagUtf8) == 0);
    r.feed(static_cast<unsigned char>(s[i]), out);
  }
  r.flush(out);
  return out;
}

// Each byte shows as at most one character (a line feed as two); in code
// page 437 as exactly one.
void check_rendering(std::string_view s, unsigned flags, const std::string& out) {
  std::size_t at = find_raw_control(out);
  if (at != kScreenSafe) report_fault("raw control rendered", out, at);
  std::size_t chars = std::count_if(out.begin(), out.end(), [](char c) { return (c & 0xC0) != 0x80; });
  std::size_t want = s.size() + std::count(s.begin(), s.end(), '\n');
  bool one_each = (flags & (kFlagUtf8 | kFlagSwitch)) == 0;
  if (chars > want || (one_each && chars != want)) report_fault("characters do not match bytes", out, 0);
}

bool write_whole(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t put = write(fd, s.data(), s.size());
    if (put <= 0) return false;
    s.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

std::string read_whole(int fd) {
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  return got;
}

// Keys through a pipe, as a script feeds them, and the stream as output.
void check_terminal_console(std::string_view s, unsigned flags, const std::vector<Key>& want_keys) {
  Pipe keys, screen;
  // Pipes run out only when descriptors leak from run to run.
  if (keys.read_end < 0 || screen.read_end < 0) report_fault("no pipe left", s, 0);
  if (!write_whole(keys.write_end, s)) report_fault("key bytes do not fit the pipe", s, 0);
  keys.close_write();
  std::vector<int> got;
  {
    TerminalConsole console(keys.read_end, screen.write_end);
    for (;;) {
      int key = console.poll_key();
      if (key != kNoKey) got.push_back(key);
      if (key == kNoKey && !console.wait_keyboard()) break;
    }
    console.set_utf8_text((flags & kFlagUtf8) != 0);
    console.clear_screen();
    console.set_cursor(1, 1);
    for (char c : s) console.put_char(static_cast<unsigned char>(c));
  }
  screen.close_write();
  if (got.size() != want_keys.size()) report_fault("pipe gave another number of keys", s, got.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want_keys[i].key) report_fault("pipe gave another key", s, i);
  }
  std::string out = read_whole(screen.read_end);
  std::string want = "\x1b[0m\x1b[2J\x1b[2;2H" + render(s, flags & kFlagUtf8);
  if (out != want) report_fault("terminal output differs from the renderer", out, 0);
}

}  // namespace
}  // namespace dotmenu

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dotmenu;
  if (size < 2) return 0;
  unsigned flags = data[0];
  std::string_view s(reinterpret_cast<const char*>(data) + 1, std::min(size - 1, kMaxStream));
  std::vector<Key> keys = decode_stream(s);
  check_utf8_decoder(s);
  check_rendering(s, flags, render(s, flags));
  check_terminal_console(s, flags, keys);
  return 0;
}
