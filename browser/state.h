// The browser's program-wide state: one object that every browser routine
// shares, so that a test can build a fresh browser over a recording console.
#ifndef DOTMENU_BROWSER_STATE_H_
#define DOTMENU_BROWSER_STATE_H_

#include <array>
#include <cstddef>

#include "browser/document_bytes.h"
#include "console/console.h"

namespace dotmenu {

struct Browser {
  explicit Browser(Console& console_in) : console(console_in) {}

  Console& console;                           ///< the platform: output, keys and the end of the process
  DocumentBytes document;                     ///< the file's bytes, the end marker, then more end markers
  std::size_t text_pos = 0;                   ///< the current position in `document`
  std::array<unsigned char, 8> search_key{};  ///< line feed, ".", the code to find, the carried byte
  int show_code = 0;                          ///< 1: the prompt shows the current code first
  int code_missing = 0;                       ///< 1: the last `find_block` reached the end marker without the code
  bool utf8 = false;                          ///< the document is shown as UTF-8: decided once, as it is loaded
};

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_STATE_H_
