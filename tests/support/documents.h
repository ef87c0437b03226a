// Documents that tests, fuzz targets and benchmarks share.
#ifndef DOTMENU_TESTS_SUPPORT_DOCUMENTS_H_
#define DOTMENU_TESTS_SUPPORT_DOCUMENTS_H_

#include <string>
#include <string_view>

namespace dotmenu {

/// Returns `text` in CR LF form: every "\n" becomes "\r\n".
std::string crlf(std::string_view text);

/// The small document that most browser tests walk: a top block with two
/// children, lines ending in carriage return and line feed. At its prompt a
/// screen holds the text on rows 2 to 4 and the prompt on row 5.
std::string worked_example();

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_DOCUMENTS_H_
