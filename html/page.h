// The web page of one key wait: its file name, made from the state the
// browser waits in, and its HTML, with the styles and the script inline.
#ifndef DOTMENU_HTML_PAGE_H_
#define DOTMENU_HTML_PAGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "html/site.h"

namespace dotmenu {

/// The name of the file that holds the page of `state`: the code, the
/// carried byte, the page, the code line and the wait, each byte other than
/// "a" to "z" and "0" to "9" written as "%" and two upper-case hex digits.
std::string page_file_name(const WaitState& state);

/// `name` as it stands in an href: each "%" as "%25".
std::string href_of(std::string_view name);

/// `text` with "&", "<", ">" and the quotes written as character references.
std::string escape_html(std::string_view text);

/// The whole HTML of `page`; `names` holds the file name of every page of the site.
std::string page_html(const Page& page, const std::vector<std::string>& names);

}  // namespace dotmenu

#endif  // DOTMENU_HTML_PAGE_H_
