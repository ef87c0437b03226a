// The scans of the document as plain byte-by-byte loops: the meaning that
// the fast scans of the browser must keep, and the baseline the benchmarks
// measure them against.
#ifndef DOTMENU_TESTS_SUPPORT_PLAIN_SCANS_H_
#define DOTMENU_TESTS_SUPPORT_PLAIN_SCANS_H_

#include <cstddef>
#include <string>
#include <vector>

#include "browser/document.h"
#include "browser/prompt.h"
#include "browser/startup.h"
#include "browser/state.h"

namespace dotmenu {
namespace plain {

// Walks the document a byte at a time to find headers, choice lines and up lines, and to print a
// block in pages. The browser functions share text_pos and search_key: step_down and step_up find
// a line and copy its code into the key, which find_block then seeks from the document's start.
// Loops stop at an end marker and not at a length, so the document must hold one at or after the
// starting position.
inline bool dot_line_at(const Browser& b, std::size_t p, unsigned char letter) {
  return b.document[p] == '\n' && b.document[p + 1] == '.' && b.document[p + 2] == letter;
}

inline void find_block(Browser& b) {
  b.code_missing = 0;
  for (std::size_t p = 0;; ++p) {
    if (b.document[p] == kEndMarker) {
      b.code_missing = 1;
      return;
    }
    bool match = true;
    for (std::size_t i = 0; i < 7 && match; ++i) {
      // Barring end markers keeps a key that contains them from matching across the end. On a miss
      // text_pos stays as it was.
      match = b.document[p + i] == b.search_key[i] && b.document[p + i] != kEndMarker;
    }
    if (match) {
      b.text_pos = p;
      return;
    }
  }
}

inline void find_choice_line(Browser& b) {
  for (std::size_t p = b.text_pos;; ++p) {
    if (b.document[p] == kEndMarker) fatal(b, "cant find .y code", "");
    // Testing p + 1 means a line exactly at text_pos is passed over, which is why the step
    // functions back up first.
    if (dot_line_at(b, p + 1, 'y')) {
      b.text_pos = p + 1;
      return;
    }
  }
}

inline void find_up_line(Browser& b) {
  for (std::size_t p = b.text_pos;; ++p) {
    if (b.document[p] == kEndMarker) fatal(b, "cant find code", "\n.zzz");
    if (dot_line_at(b, p + 1, 'z')) {
      if (b.document[p + 4] == 'z' && b.document[p + 5] == 'z') b.console.exit_program(0);
      b.text_pos = p + 1;
      return;
    }
  }
}

// Reads up to text_pos + 7 without looking for an end marker, so those bytes must exist.
inline void take_code(Browser& b) {
  for (std::size_t i = 2; i < 8; ++i) b.search_key[i] = b.document[b.text_pos + i];
}

// With "\n.ytop" and letter b, the copied code starts at the y; overwriting bytes 2 and 6 gives
// "\n.atopb".
inline void step_down(Browser& b, unsigned char letter) {
  b.text_pos = b.text_pos < 7 ? 0 : b.text_pos - 7;
  plain::find_choice_line(b);
  plain::take_code(b);
  b.search_key[6] = letter;
  b.search_key[2] = 'a';
}

inline void step_up(Browser& b) {
  b.text_pos = b.text_pos < 5 ? 0 : b.text_pos - 5;
  plain::find_up_line(b);
  // Moves on to the dot so that take_code starts after the z: ".zaaaaa" yields "aaaaa".
  b.text_pos += 1;
  plain::take_code(b);
}

inline bool choice_opens_at(const Browser& b, std::size_t p) { return dot_line_at(b, p, 'y'); }

inline bool page_forward(Browser& b, std::size_t start);

inline void show_block(Browser& b) {
  if (b.document[b.text_pos] == kEndMarker) return;
  b.console.clear_screen();
  b.console.set_cursor(1, 1);
  std::size_t page_start = b.text_pos;
  int line_count = 0;
  while (b.document[b.text_pos] != kEndMarker) {
    bool page_ends = false;
    if (b.document[b.text_pos + 1] == '\n') {
      ++line_count;
      if (line_count > 23) {
        // True means the remaining pages were already shown by the nested show_block call; false
        // means a choice line is at hand, so this page ends after one more byte.
        if (plain::page_forward(b, page_start)) return;
        page_ends = true;
      }
      if (b.document[b.text_pos + 2] == '.' && b.document[b.text_pos + 3] == 'y') page_ends = true;
    }
    b.console.put_char(b.document[b.text_pos]);
    ++b.text_pos;
    if (page_ends) return;
  }
}

// Moves start one line feed for each one text_pos passes, at most 23, so a short remainder still
// fills the screen by repeating earlier lines. If the choice line opens at the 28th line feed, the
// fifth step meets it, start rests on the 5th, and the next page counts 28 - 5 = 23.
inline bool page_forward(Browser& b, std::size_t start) {
  for (std::size_t k = 0; k < 4; ++k) {
    if (b.document[b.text_pos + k] == kEndMarker) break;
    if (choice_opens_at(b, b.text_pos + k)) return false;
  }
  for (int step = 0; step < 23; ++step) {
    do ++start;
    while (b.document[start] != '\n');
    bool block_ends = false;
    for (;;) {
      unsigned char next = b.document[b.text_pos + 1];
      block_ends = next == kEndMarker || choice_opens_at(b, b.text_pos + 1);
      ++b.text_pos;
      if (block_ends || next == '\n') break;
    }
    if (block_ends) break;
  }
  b.text_pos = start;
  b.console.put_string("\n");
  b.console.put_string(" type return to continue ");
  wait_key(b);
  plain::show_block(b);
  return true;
}

inline std::size_t next_dot_line_or_end(const DocumentBytes& d, std::size_t p, const std::string& opening) {
  for (;; ++p) {
    if (d[p] == kEndMarker) return p;
    bool match = true;
    for (std::size_t i = 0; i < opening.size() && match; ++i) {
      // The cast matters where char is signed: bytes above 0x7F would otherwise never compare
      // equal.
      match = d[p + i] == static_cast<unsigned char>(opening[i]) && d[p + i] != kEndMarker;
    }
    if (match) return p;
  }
}

inline std::size_t next_line_feed_or_end(const DocumentBytes& d, std::size_t p) {
  while (d[p] != '\n' && d[p] != kEndMarker) ++p;
  return p;
}

}  // namespace plain
}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_PLAIN_SCANS_H_
