// The small document that most browser tests walk: a top block with two
// children, lines ending in carriage return and line feed.
#ifndef DOTMENU_TESTS_SUPPORT_WORKED_EXAMPLE_H_
#define DOTMENU_TESTS_SUPPORT_WORKED_EXAMPLE_H_

#include <string>

#include "support/run_browser.h"

namespace dotmenu {

inline std::string worked_example() {
  return crlf(
      "\n"
      ".aaaaa\n"
      "Top of the tree\n"
      "a  the first child\n"
      "b  the second child\n"
      ".ytop\n"
      ".zzz\n"
      ".atopa\n"
      "The first child\n"
      ".yone\n"
      ".zaaaaa\n"
      ".atopb\n"
      "The second child\n"
      ".ytwo\n"
      ".zaaaaa\n");
}

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_WORKED_EXAMPLE_H_
