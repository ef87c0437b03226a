// What a terminal may receive from dotmenu, checked independently of the
// renderer, so that tests and fuzz targets can tell when a byte would reach
// the terminal as a control.
#ifndef DOTMENU_TESTS_SUPPORT_SCREEN_CHECK_H_
#define DOTMENU_TESTS_SUPPORT_SCREEN_CHECK_H_

#include <cstddef>
#include <string_view>

namespace dotmenu {

/// Returned by `find_raw_control` when the output is safe.
inline constexpr std::size_t kScreenSafe = static_cast<std::size_t>(-1);

/// Returns the offset of the first thing in `out` a terminal could act on:
/// bytes that are not well-formed UTF-8, a control other than CR, LF, BS, BEL
/// and TAB, DEL, or U+0080 to U+009F; ESC only as "ESC [0m", "ESC [2J" or
/// "ESC [ row ; column H". Returns `kScreenSafe` when there is none.
std::size_t find_raw_control(std::string_view out);

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_SCREEN_CHECK_H_
