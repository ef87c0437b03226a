// The two byte searches under every scan of the document: to the next dot
// line of a kind, and to the next line feed. Both stop at the end
// marker, and both return exactly what a byte-by-byte loop from `from` would;
// they only look at many bytes at a time where the machine allows it.
#ifndef DOTMENU_BROWSER_SCAN_H_
#define DOTMENU_BROWSER_SCAN_H_

#include <cstddef>
#include <string_view>

#include "browser/document_bytes.h"

namespace dotmenu {

/// How many bytes a search looks at in one step: one, 16 (SSE2) or 32 (AVX2).
enum class ScanWidth { kByte, kSse2, kAvx2 };

/// The widest search this machine runs; the searches without a width use it.
ScanWidth widest_scan();

/// True when this machine can run searches of `width`.
bool scan_runs_here(ScanWidth width);

/// The first position p >= `from` where the bytes of `opening` stand, none
/// of them the end marker, or where the end marker stands, whichever comes
/// first. `opening` is 2 to 8 bytes; the search is fast when they begin with
/// a line feed and "." (a dot line). The last 8 bytes of `doc` must be end
/// markers and `from` must lie inside `doc`.
std::size_t next_dot_line_or_end(const DocumentBytes& doc, std::size_t from, std::string_view opening);
/// As above, searching `width` bytes at a step, which `scan_runs_here`.
std::size_t next_dot_line_or_end(const DocumentBytes& doc, std::size_t from, std::string_view opening, ScanWidth width);

/// The first position p >= `from` where doc[p] is a line feed or the end
/// marker. The last byte of `doc` must be an end marker and `from` must lie
/// before it.
std::size_t next_line_feed_or_end(const DocumentBytes& doc, std::size_t from);
/// As above, searching `width` bytes at a step, which `scan_runs_here`.
std::size_t next_line_feed_or_end(const DocumentBytes& doc, std::size_t from, ScanWidth width);

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_SCAN_H_
