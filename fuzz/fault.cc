/*
 * Ends the run at the first fault, after one line with at most 16 bytes in hex.
 */
#include "fuzz/fault.h"

#include <cstdio>
#include <cstdlib>

namespace dotmenu {

void report_fault(const char* what, std::string_view bytes, std::size_t at) {
  std::fprintf(stderr, "FAULT: %s at byte %zu of %zu; bytes from there:", what, at, bytes.size());
  for (std::size_t i = at; i < bytes.size() && i < at + 16; ++i) {
    // Without the cast, byte 0xE9 in a signed char would print as ffffffe9.
    std::fprintf(stderr, " %02x", static_cast<unsigned char>(bytes[i]));
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace dotmenu
