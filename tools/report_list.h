// The reports that the checker's passes make, gathered in the order they
// are made and put in line order once every pass has run.
#ifndef DOTMENU_TOOLS_REPORT_LIST_H_
#define DOTMENU_TOOLS_REPORT_LIST_H_

#include <cstddef>
#include <string>
#include <vector>

#include "tools/diagnostics.h"

namespace dotmenu {

class ReportList {
 public:
  /// Adds a report of `fault` at `line`.
  void add(std::size_t line, Fault fault, std::vector<std::string> args);
  /// Adds a note that belongs to the report added last: in line order it
  /// follows that report, wherever its own line is.
  void add_note_to_last(std::size_t line, Fault fault, std::vector<std::string> args);
  /// Adds every report of `later`, as made after those already here.
  void append(ReportList later);
  /// The reports by line, each note right after the report it belongs to;
  /// reports at one line stay in the order they were made.
  std::vector<Diagnostic> in_line_order() const;

 private:
  std::vector<Diagnostic> reports_;
  std::vector<std::size_t> owners_;  // for each of `reports_`, the one it belongs to: itself, or the one a note explains
};

}  // namespace dotmenu

#endif  // DOTMENU_TOOLS_REPORT_LIST_H_
