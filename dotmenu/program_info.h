// What the dotmenu programs of every platform share at start: the answers to
// --help and --version, before any console is made.
#ifndef DOTMENU_DOTMENU_PROGRAM_INFO_H_
#define DOTMENU_DOTMENU_PROGRAM_INFO_H_

#include <string>
#include <vector>

namespace dotmenu {

/// Writes the usage text for --help or -h (which names the tour at `tour`),
/// or the version line for --version, to standard output when `args[1]` is
/// exactly one of these words; returns false, writing nothing, for every
/// other command line.
bool answer_info_request(const std::vector<std::string>& args, const std::string& tour);

/// The line for standard error, on a terminal, after a start without a
/// document: how to start, and the tour at `tour`.
std::string how_to_start(const std::string& tour);

/// The tour that an installed or unpacked dotmenu has beside it: the first of
/// `candidates` (paths relative to `program_dir`, the program's own folder)
/// that is a file, else the first of them; as a plain path.
std::string tour_beside(const std::string& program_dir, const std::vector<std::string>& candidates);

}  // namespace dotmenu

#endif  // DOTMENU_DOTMENU_PROGRAM_INFO_H_
