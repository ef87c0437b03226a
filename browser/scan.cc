#include "browser/scan.h"

#include "browser/document.h"
#include "browser/scan_wide.h"

namespace dotmenu {

namespace {

// True when `opening` stands at `at`, none of its bytes the end marker.
bool opening_at(const unsigned char* at, std::string_view opening) {
  for (std::size_t i = 0; i < opening.size(); ++i) {
    if (at[i] != static_cast<unsigned char>(opening[i]) || at[i] == kEndMarker) return false;
  }
  return true;
}

// True when the wide searches apply: they offer only the places where a
// line feed and "." stand.
bool opens_dot_line(std::string_view opening) {
  return opening.size() >= 2 && opening.size() <= kWideOpeningMax &&
         static_cast<unsigned char>(opening[0]) == kScanLineFeed && static_cast<unsigned char>(opening[1]) == kScanDot;
}

}  // namespace

// The byte-by-byte forms: the meaning of both searches, and the tail of the
// wider ones. Each stops at the latest at the end marker that closes `d`.
std::size_t dot_lines_by_byte(const unsigned char* d, std::size_t p, std::string_view opening) {
  while (d[p] != kEndMarker && !opening_at(d + p, opening)) ++p;
  return p;
}

std::size_t line_feeds_by_byte(const unsigned char* d, std::size_t p) {
  while (d[p] != kScanLineFeed && d[p] != kEndMarker) ++p;
  return p;
}

ScanWidth widest_scan() {
  static const ScanWidth widest = widest_scan_here();
  return widest;
}

// The widths are in order, and a machine that runs one runs every narrower one.
bool scan_runs_here(ScanWidth width) { return width <= widest_scan(); }

std::size_t next_dot_line_or_end(const DocumentBytes& doc, std::size_t from, std::string_view opening,
                                 ScanWidth width) {
  if (width != ScanWidth::kByte && opens_dot_line(opening)) {
    StopAt stop{doc.data(), opening};
    if (width == ScanWidth::kAvx2) return dot_lines_by_32(doc.data(), doc.size(), from, stop);
    return dot_lines_by_16(doc.data(), doc.size(), from, stop);
  }
  return dot_lines_by_byte(doc.data(), from, opening);
}

std::size_t next_dot_line_or_end(const DocumentBytes& doc, std::size_t from, std::string_view opening) {
  return next_dot_line_or_end(doc, from, opening, widest_scan());
}

std::size_t next_line_feed_or_end(const DocumentBytes& doc, std::size_t from, ScanWidth width) {
  if (width == ScanWidth::kAvx2) return line_feeds_by_32(doc.data(), doc.size(), from);
  if (width == ScanWidth::kSse2) return line_feeds_by_16(doc.data(), doc.size(), from);
  return line_feeds_by_byte(doc.data(), from);
}

std::size_t next_line_feed_or_end(const DocumentBytes& doc, std::size_t from) {
  return next_line_feed_or_end(doc, from, widest_scan());
}

}  // namespace dotmenu
