#include "dotmenu/program_info.h"

#include <cstdio>

#include "release/version.h"

namespace dotmenu {

namespace {

constexpr char kUsage[] =
    "usage: dotmenu DOCUMENT [OPTION]\n"
    "Browse the tree of text screens kept in the file DOCUMENT.\n"
    "\n"
    "OPTION, by its first character:\n"
    "  c   show each block's code above the prompt from the start\n"
    "  f   put the first byte of the file polled.dat in place of the\n"
    "      seventh character of DOCUMENT before loading it\n"
    "\n"
    "Keys: a letter or digit goes down to that choice, z goes up,\n"
    "\\ shows help, ? shows or hides the block's code, Escape or . quits.\n"
    "Keys are read from standard input, a terminal or a pipe.\n"
    "Exit status: 0 on a normal end, 2 after an error.\n";

constexpr char kVersion[] = "dotmenu version " DOTMENU_RELEASE_VERSION "\n";

}  // namespace

bool answer_info_request(const std::vector<std::string>& args) {
  if (args.size() < 2) return false;
  const std::string& word = args[1];
  const char* text = nullptr;
  if (word == "--help" || word == "-h") text = kUsage;
  if (word == "--version") text = kVersion;
  if (text == nullptr) return false;
  std::fputs(text, stdout);
  return true;
}

}  // namespace dotmenu
