// What a pass found beyond its reports: the blocks whose unreachability one
// of its faults already explains, so that the check of unreached blocks
// does not report them again.
#ifndef DOTMENU_CHECK_EXPLAINED_H_
#define DOTMENU_CHECK_EXPLAINED_H_

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check/report_list.h"
#include "check/structure.h"

namespace dotmenu {

/// The blocks whose unreachability some fault explains.
struct Explained {
  std::set<std::size_t> headers;      ///< header lines whose fault says that no key reaches them
  std::set<std::string> prefixes;     ///< child prefixes a broken stem was meant to give

  /// Records that no key reaches the children that the choice line `stem`
  /// (its bytes after ".y") was meant to give.
  void add_stem(std::string_view stem);
  /// Adds what `other` explains.
  void add(const Explained& other);
  /// Whether a fault already explains why no key reaches `b`.
  bool covers(const AuthorBlock& b) const;
};

/// What a pass that explains some unreached blocks returns.
struct Findings {
  ReportList reports;
  Explained explained;
};

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_EXPLAINED_H_
