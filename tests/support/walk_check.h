// The walk held against the browser itself: every record of a walk compared,
// field by field, with what a step-by-step run of the driver gives, and the
// reach with a plain breadth-first walk over those runs. For the walk's
// tests and its fuzz target.
#ifndef DOTMENU_TESTS_SUPPORT_WALK_CHECK_H_
#define DOTMENU_TESTS_SUPPORT_WALK_CHECK_H_

#include <string>
#include <string_view>

#include "browser/walk.h"

namespace dotmenu {

/// The first way in which `walk`, over `document`, departs from the
/// driver's runs over the same bytes, in words; "" when it departs in none.
std::string walk_differences(const DocumentBytes& document, const Walk& walk);

/// The same for a walk made from `bytes` as the programs make it.
std::string walk_differences(std::string_view bytes);

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_WALK_CHECK_H_
