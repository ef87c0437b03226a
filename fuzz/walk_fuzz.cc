// Fuzz target: the walk of any bytes as a document, held against the
// browser itself. Every block's record (pages, where the display stops, the
// down and up steps, the title), the step from every choice line and up
// line and the reach must equal what step-by-step runs of the driver give.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "browser/document.h"
#include "fuzz/fault.h"
#include "support/walk_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dotmenu;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size >= kDocumentSpace) return -1;  // no program loads such a file
  std::string difference = walk_differences(input);
  if (!difference.empty()) report_fault(("the walk departs from the driver: " + difference).c_str(), input, 0);
  return 0;
}
