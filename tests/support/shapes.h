// Documents of many shapes, each filled out to exactly a given size: the
// hard cases of the checker's figures and of the walk's tests (blocks
// without up lines or choice lines, deep chains, shared stems, a dot on
// every line, thousands of reports), and random documents for comparisons.
#ifndef DOTMENU_TESTS_SUPPORT_SHAPES_H_
#define DOTMENU_TESTS_SUPPORT_SHAPES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dotmenu {

/// The names of the shapes `generate_shape` makes, "menu" (the plain menu
/// document of `generate_document`) first.
const std::vector<std::string>& shape_names();

/// A document of shape `name` (one of `shape_names`) of exactly `size`
/// bytes; "" when there is no such shape.
std::string generate_shape(std::string_view name, std::size_t size);

/// A random document of about `size` bytes (exactly, unless it is very
/// small): dot lines of every kind with codes from few letters (so codes
/// repeat, stems are shared and children abound), blank, long and wide
/// lines, both line ends, now and then a byte 0x1A or UTF-8. The same `seed`
/// gives the same document.
std::string generate_random_document(std::uint32_t seed, std::size_t size);

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_SHAPES_H_
