/*
 * Answers the information options from fixed text and words the hints that name the tour, whose
 * path callers get from the file search here before asking for either.
 */
#include "dotmenu/program_info.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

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

// The version macro must expand to a string literal, as adjacent literals join at compile time.
constexpr char kVersion[] = "dotmenu version " DOTMENU_RELEASE_VERSION "\n";

}  // namespace

bool answer_info_request(const std::vector<std::string>& args, const std::string& tour) {
  // The first element is the program's name, so args[1] exists only from size two.
  if (args.size() < 2) return false;
  const std::string& word = args[1];
  if (word == "--version") {
    std::fputs(kVersion, stdout);
    return true;
  }
  if (word != "--help" && word != "-h") return false;
  std::fputs(kUsage, stdout);
  std::fputs(("A guided tour of dotmenu: dotmenu " + tour + "\n").c_str(), stdout);
  return true;
}

std::string how_to_start(const std::string& tour) {
  return "dotmenu: start it as dotmenu DOCUMENT, see dotmenu --help, or take the tour: dotmenu " + tour + "\n";
}

std::string tour_beside(const std::string& program_dir, const std::vector<std::string>& candidates) {
  namespace fs = std::filesystem;
  for (const std::string& candidate : candidates) {
    // Resolved as text, without following links: "/opt/bin/" with "../examples/tour.txt" gives
    // "/opt/examples/tour.txt".
    fs::path path = (fs::path(program_dir) / candidate).lexically_normal();
    std::error_code error;
    // With `error` passed, a path that cannot be examined counts as no file instead of throwing,
    // and the next candidate is tried.
    if (fs::is_regular_file(path, error)) return path.string();
  }
  // An empty list has no candidates[0] to fall back on.
  return candidates.empty() ? std::string() : (fs::path(program_dir) / candidates[0]).lexically_normal().string();
}

}  // namespace dotmenu
