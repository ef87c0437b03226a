// The reports that the checker's passes make, gathered in the order they
// are made and put in line order once every pass has run.
#ifndef DOTMENU_CHECK_REPORT_LIST_H_
#define DOTMENU_CHECK_REPORT_LIST_H_

#include <cstddef>
#include <string>
#include <vector>

#include "browser/document.h"
#include "check/diagnostics.h"

namespace dotmenu {

// Where in a dot line a report points, counted in bytes from 1.
inline constexpr std::size_t kLineColumn = 1;                              ///< the "."
inline constexpr std::size_t kCodeColumn = 2;                              ///< a header line's code
inline constexpr std::size_t kAfterCodeColumn = kCodeColumn + kCodeBytes;  ///< the byte after the code
inline constexpr std::size_t kNameColumn = 1 + kDotAndLetter;              ///< a choice line's stem, an up line's code

class ReportList {
 public:
  /// Adds a report of `fault` at `column` of `line`.
  void add(std::size_t line, Fault fault, std::vector<std::string> args, std::size_t column = kLineColumn);
  /// Adds a note that belongs to the report added last: in line order it
  /// follows that report, wherever its own line is.
  void add_note_to_last(std::size_t line, Fault fault, std::vector<std::string> args, std::size_t column);
  /// Adds every report of `later`, as made after those already here.
  void append(ReportList later);
  /// The reports by line, each note right after the report it belongs to;
  /// reports at one line stay in the order they were made.
  std::vector<Diagnostic> in_line_order() &&;

 private:
  std::vector<Diagnostic> reports_;
  std::vector<std::size_t> owners_;  // for each of `reports_`, the one it belongs to: itself, or the one it notes
};

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_REPORT_LIST_H_
