// Writing a site so that it appears whole or not at all: every file goes
// into a fresh directory beside the target, which is then renamed into place.
#ifndef DOTMENU_HTML_SITE_DIR_H_
#define DOTMENU_HTML_SITE_DIR_H_

#include <string>
#include <utility>
#include <vector>

namespace dotmenu {

/// A file of the site: its name (no "/") and its bytes.
using SiteFile = std::pair<std::string, std::string>;

/// An empty string when `dir` may receive a site (it does not exist, or is
/// an empty directory); else why not.
std::string check_target(const std::string& dir);

/// Writes `files` into a new directory beside `dir`, then renames it to
/// `dir`. Returns an empty string, or why it failed; on failure nothing is
/// left behind.
std::string write_site(const std::string& dir, const std::vector<SiteFile>& files);

}  // namespace dotmenu

#endif  // DOTMENU_HTML_SITE_DIR_H_
