// The documents that the pseudo-terminal tests browse, in CR LF form.
#ifndef DOTMENU_TESTS_PTY_DOCUMENTS_H_
#define DOTMENU_TESTS_PTY_DOCUMENTS_H_

#include <string>
#include <string_view>

namespace dotmenu {

/// `text` with every line feed turned into carriage return and line feed.
inline std::string with_crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

/// A top block with two children. At its prompt the screen holds the text on
/// rows 2 to 4 and the prompt on row 5.
inline std::string family_document() {
  return with_crlf(
      "\n.aaaaa\nTop of the tree\na  the first child\nb  the second child\n.ytop\n.zzz\n"
      ".atopa\nThe first child\n.yone\n.zaaaaa\n"
      ".atopb\nThe second child\n.ytwo\n.zaaaaa\n");
}

/// A top block of 30 lines below its header line ("line 01" to "line 30"),
/// so that it takes two pages.
inline std::string long_document() {
  std::string text = "\n.aaaaa Long block\n";
  for (int i = 1; i <= 30; ++i) text += "line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
  return with_crlf(text + ".ytop\n.zzz\n");
}

/// The main prompt, as a screen row shows it.
inline constexpr std::string_view kMainPrompt = "please type letter of choice, z is up \\ is help  esc is quit ?";

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_PTY_DOCUMENTS_H_
