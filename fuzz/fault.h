// How a fuzz target reports a broken property: libFuzzer takes the abort as
// a crash and keeps the input that caused it.
#ifndef DOTMENU_FUZZ_FAULT_H_
#define DOTMENU_FUZZ_FAULT_H_

#include <cstddef>
#include <string_view>

namespace dotmenu {

/// Prints `what`, the offset `at` in `bytes` and the bytes from there to standard error, then aborts.
[[noreturn]] void report_fault(const char* what, std::string_view bytes, std::size_t at);

}  // namespace dotmenu

#endif  // DOTMENU_FUZZ_FAULT_H_
