// Writing a site so that it appears whole or not at all: every file goes
// into a fresh folder beside the target, made before the first page, and
// the folder is renamed into place once all are written. Every site holds a
// marker that lists the files of it, so that a later build may replace it
// and remove exactly those files, nothing else.
#ifndef DOTMENU_HTML_SITE_DIR_H_
#define DOTMENU_HTML_SITE_DIR_H_

#include <sys/stat.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dotmenu {

/// The marker at the root of every site: a first line of its own, then the
/// name of every other file of the site, one a line.
constexpr char kMarkerName[] = ".dotmenu-site";

/// The site being written to a directory.
class SiteDir {
 public:
  SiteDir() = default;
  SiteDir(const SiteDir&) = delete;
  SiteDir& operator=(const SiteDir&) = delete;
  /// Removes what was written when `finish` was not reached.
  ~SiteDir();

  /// Checks that `dir` may receive a site (it does not exist, is an empty
  /// directory, or with `replace` a site this program wrote) and makes the
  /// folder beside it. Returns "" or why not. Every message names a path as
  /// `show` writes it.
  std::string open(const std::string& dir, bool replace, std::string (*show)(std::string_view));

  /// Writes the file `name` (no "/") of the site. Returns "" or why not.
  std::string add(const std::string& name, std::string_view bytes);

  /// Writes the marker and puts the site in place of `dir`; the old site,
  /// when one is replaced, loses exactly the files its marker lists. Returns
  /// "" or why the site is not in place; `*notice` says what of the old site
  /// was left in place.
  std::string finish(std::string* notice);

  /// Removes the folder and every file written into it.
  void abandon();

  /// The folders that builds which did not finish left beside `dir`, as
  /// `show` writes them, found by `open`.
  const std::vector<std::string>& left_behind() const { return left_behind_; }

 private:
  std::string check_existing(const struct stat& st, bool replace);
  void note_left_behind();
  std::string make_folder(const struct stat& st);
  std::string remove_old_site(const std::string& old_dir);
  void release_lock();

  std::string dir_;
  std::string shown_;  // `dir_` as messages name it
  std::string (*show_)(std::string_view) = nullptr;
  std::string tmp_;  // the folder beside `dir_`, "" when there is none
  bool dir_exists_ = false;
  bool replacing_ = false;           // `dir_` holds a site to replace
  std::set<std::string> old_names_;  // the files its marker lists
  std::vector<std::string> written_;
  int lock_ = -1;  // a descriptor of the folder, locked while the build runs
  std::vector<std::string> left_behind_;
};

/// From now on SIGINT, SIGTERM and SIGHUP are only noted; `end_signal` tells which came.
void hold_end_signals();

/// The signal that came since `hold_end_signals`, or 0.
int end_signal();

/// Ends the process by `signal`, with its default action.
[[noreturn]] void end_by_signal(int signal);

}  // namespace dotmenu

#endif  // DOTMENU_HTML_SITE_DIR_H_
