// What the dotmenu programs of every platform share at start: the answers to
// --help and --version, before any console is made.
#ifndef DOTMENU_DOTMENU_PROGRAM_INFO_H_
#define DOTMENU_DOTMENU_PROGRAM_INFO_H_

#include <string>
#include <vector>

namespace dotmenu {

/// Writes the usage text for --help or -h, or the version line for
/// --version, to standard output when `args[1]` is exactly one of these
/// words; returns false, writing nothing, for every other command line.
bool answer_info_request(const std::vector<std::string>& args);

}  // namespace dotmenu

#endif  // DOTMENU_DOTMENU_PROGRAM_INFO_H_
