/*
 * Three separate passes read one `Source` without changing it, so they can run in any order. Each
 * returns its own list with at most one report in it, and an empty list means that the check found
 * no fault.
 */
#include "check/document_checks.h"

#include <algorithm>
#include <string>

#include "browser/document.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// `kNone` would also be named a bare line feed here, so the caller rules it out first.
const char* line_end_name(LineEnd e) {
  return e == LineEnd::kCrLf ? "carriage return and line feed" : "a bare line feed";
}

}  // namespace

ReportList check_end_marker(const Source& source) {
  ReportList out;
  // The document holds one byte and the padding beyond the file's own bytes, which must not count
  // as hidden text.
  std::size_t file_size = source.document.size() - 1 - kEndPadding;
  std::size_t at = source.text.size();
  if (at >= file_size) return out;
  // An end-of-file mark with nothing but more of them behind it loses nothing.
  auto after = source.document.begin() + static_cast<std::ptrdiff_t>(at + 1);
  auto end = source.document.begin() + static_cast<std::ptrdiff_t>(file_size);
  if (std::all_of(after, end, [](unsigned char c) { return c == kEndMarker; })) return out;
  // With 100 file bytes and the text ending at 40, byte 40 is the mark and 59 bytes are reported
  // behind it.
  out.add(source.lines.number_at(at), Fault::kEndMarkerInside, {std::to_string(file_size - at - 1)},
          source.lines.column_at(at));
  return out;
}

ReportList check_line_ends(const Source& source) {
  ReportList out;
  LineEnd first = source.lines.ending(1);
  const std::size_t count = source.lines.count();
  for (std::size_t n = 2; n <= count; ++n) {
    LineEnd e = source.lines.ending(n);
    // A last line without a line feed has no line end to compare.
    if (first != LineEnd::kNone && e != LineEnd::kNone && e != first) {
      // At the line end's first byte: its carriage return, or its bare line feed.
      std::size_t end = source.lines.start(n) + source.lines.text(n).size();
      out.add(n, Fault::kMixedLineEnds, {line_end_name(e), line_end_name(first)}, source.lines.column_at(end));
      break;
    }
  }
  return out;
}

ReportList check_top(const Source& source) {
  ReportList out;
  if (source.top) return out;
  const std::vector<AuthorBlock>& blocks = source.structure.blocks;
  bool on_first_line = !blocks.empty() && !blocks.front().feed && blocks.front().code == source.top_code;
  if (!on_first_line) out.add(1, Fault::kNoTopBlock, {quoted(source.top_code)});
  return out;
}

}  // namespace dotmenu
