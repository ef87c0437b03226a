/*
 * Builds the shared test text with bare line feeds and converts it through crlf.
 */
#include "support/documents.h"

namespace dotmenu {

std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    // A line feed that already follows a carriage return gets a second one.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Choosing b at ".ytop" seeks ".atopb"; ".zaaaaa" leads back to the top, and ".zzz" ends the
// program.
std::string worked_example() {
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
