// The wide searches where no vector form is written for the machine: no
// width but the byte runs here, and every search goes byte by byte.
#include "browser/scan_wide.h"

namespace dotmenu {

ScanWidth widest_scan_here() { return ScanWidth::kByte; }

std::size_t dot_lines_by_16(const unsigned char* d, std::size_t, std::size_t from, const StopAt& stop) {
  return dot_lines_by_byte(d, from, stop.opening());
}

std::size_t dot_lines_by_32(const unsigned char* d, std::size_t, std::size_t from, const StopAt& stop) {
  return dot_lines_by_byte(d, from, stop.opening());
}

std::size_t line_feeds_by_16(const unsigned char* d, std::size_t, std::size_t from) {
  return line_feeds_by_byte(d, from);
}

std::size_t line_feeds_by_32(const unsigned char* d, std::size_t, std::size_t from) {
  return line_feeds_by_byte(d, from);
}

}  // namespace dotmenu
