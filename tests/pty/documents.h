// The documents that the pseudo-terminal tests browse beside the worked
// example, in CR LF form.
#ifndef DOTMENU_TESTS_PTY_DOCUMENTS_H_
#define DOTMENU_TESTS_PTY_DOCUMENTS_H_

#include <string>
#include <string_view>

#include "support/documents.h"

namespace dotmenu {

/// `count` numbered lines of text, "KEY line 1" and on, each with a line feed.
inline std::string numbered_lines(char key, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::string(1, key) + " line " + std::to_string(i) + "\n";
  return text;
}

/// A top block of 30 lines below its header line ("line 01" to "line 30"),
/// so that it takes two pages.
inline std::string long_document() {
  std::string text = "\n.aaaaa Long block\n";
  for (int i = 1; i <= 30; ++i) text += "line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
  return crlf(text + ".ytop\n.zzz\n");
}

/// The main prompt, as a screen row shows it.
inline constexpr std::string_view kMainPrompt = "please type letter of choice, z is up \\ is help  esc is quit ?";

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_PTY_DOCUMENTS_H_
