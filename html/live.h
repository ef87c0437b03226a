// dotmenu-html --live: the web edition's reader with one document bundled
// into its page. The site is that page and the reader's assets, whatever
// the document makes; the reader runs the browser live, so no page is
// written per key wait, and a block is reached by its address after "#".
#ifndef DOTMENU_HTML_LIVE_H_
#define DOTMENU_HTML_LIVE_H_

#include <string>
#include <string_view>
#include <vector>

#include "html/site_dir.h"

namespace dotmenu {

/// The files of the web edition's reader, as make web writes them; the first is the page.
inline const std::vector<std::string> kLiveFiles = {"index.html", "reader.js", "reader.css", "dotmenu_core.js", "licenses.txt"};

/// The folder that holds the reader's files: `from_environment` (the value
/// of DOTMENU_WEB_DIR) when given, else the tree make web writes, else where
/// make install puts them; "" when none of them holds every file.
std::string live_files_folder(const char* from_environment);

/// The reader's page `page` with the document `bytes` bundled under the
/// file name `name`, started with the option word `option` ("" for none).
std::string live_page(std::string_view page, const std::string& name, std::string_view bytes, const std::string& option);

/// Writes the reader from `folder` into `site`, its page with the document
/// bundled. Returns "" or why not.
std::string write_live_site(SiteDir& site, const std::string& folder, const std::string& name,
                            std::string_view bytes, const std::string& option);

/// dotmenu-html --live DOCUMENT DIR [OPTION] (`words`): checks that the
/// browser starts on DOCUMENT as dotmenu does, writes what dotmenu-check
/// reports on it, and writes the reader with it bundled into DIR, as a
/// site is written (`replace` as --replace). Messages go to standard error;
/// returns the exit status, 0 when the site is written, 2 when it is not.
int publish_live(const std::vector<std::string>& words, bool replace);

}  // namespace dotmenu

#endif  // DOTMENU_HTML_LIVE_H_
