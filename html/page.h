// The files of a site: the name and HTML of the page of each key wait, the
// end page, the contents page, the page not found, the address page of each
// block, and the style sheet and the key script that every page links.
#ifndef DOTMENU_HTML_PAGE_H_
#define DOTMENU_HTML_PAGE_H_

#include <array>
#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "browser/document.h"

namespace dotmenu {

/// Which of the browser's key waits a page is.
enum class Wait {
  kContinue,      ///< the continue prompt between two pages of a block
  kPrompt,        ///< the prompt after the block
  kSecondPrompt,  ///< the prompt after "?"
  kHelp,          ///< the help screen
};

/// What tells one key wait from another: the block, the page of it, the
/// code line, the carried byte and the wait.
struct WaitState {
  std::array<unsigned char, kCodeBytes> code{};  ///< the block's code, as the search key holds it
  unsigned char carried = 0;                     ///< the search key's carried byte
  int page = 0;                                  ///< the block's page on the screen, from 0
  int show_code = 0;                             ///< the browser's `show_code` at the wait
  Wait wait = Wait::kPrompt;
  auto operator<=>(const WaitState&) const = default;
};

/// The names of the files every site has.
constexpr char kFirstPageName[] = "index.html";
constexpr char kEndPageName[] = "end.html";
constexpr char kContentsPageName[] = "contents.html";
constexpr char kNotFoundPageName[] = "404.html";
constexpr char kStyleName[] = "style.css";
constexpr char kScriptName[] = "keys.js";

/// A link of a page for a key: the key and the name of the file it leads to.
struct KeyLink {
  int key;             ///< the code the terminal console gives the key, 0x01 to 0xFF
  std::string target;  ///< the file name, as `page_file_name` or one of the names above gives it
};

/// What every page of a site says alike.
struct SiteText {
  std::string lang = "en";     ///< the language tag of the document's text
  std::string document_title;  ///< the top block's title, UTF-8
};

/// What the page of one key wait shows and where its keys lead.
struct PageText {
  std::vector<std::string> rows;  ///< the 25 rows of the screen, UTF-8, trailing blanks removed
  std::string title;              ///< the block's title, UTF-8
  std::vector<KeyLink> links;     ///< in the order of their keys
  Wait wait = Wait::kPrompt;      ///< the key wait the page is
  int show_code = 0;              ///< the browser's `show_code` there
  bool any_key = false;           ///< a continue prompt or the help screen: any key but Escape takes the first link
  bool ends_on_dead_key = false;  ///< a key that selects nothing would end the program here
  bool ended = false;             ///< the program has ended with an error: the page links to the start
};

/// Receives the pages of a site, each once and whole.
class PageSink {
 public:
  virtual ~PageSink() = default;
  /// Takes the page of the file `name`; false stops the build.
  virtual bool take(const std::string& name, const PageText& page) = 0;
};

/// A block in the contents page.
struct ContentsEntry {
  std::string code;    ///< the block's code, shown safely (UTF-8)
  std::string title;   ///< its title, as the terminal shows it (UTF-8)
  std::string target;  ///< the file name of its address page
};

/// The name of the file that holds the page of `state`: the code and the
/// carried byte as `block_address` writes them, the page, the code line and
/// the wait, such as "atopb_61_p0_c0_prompt.html"; it needs no URL escaping.
std::string page_file_name(const WaitState& state);

/// The name of the address page of the block whose code is `code`: "block_",
/// its `block_address` and ".html".
std::string address_page_name(std::string_view code);

/// `text` with "&", "<", ">" and the quotes written as character references.
std::string escape_html(std::string_view text);

/// The whole HTML of the page of a key wait.
std::string page_html(const PageText& page, const SiteText& site);

/// The page that the ends of the program lead to.
std::string end_page_html(const SiteText& site);

/// The page that lists `entries`, in their order.
std::string contents_html(const std::vector<ContentsEntry>& entries, const SiteText& site);

/// The page a web server shows for a name the site does not hold.
std::string not_found_html(const SiteText& site);

/// The address page of a block titled `title`: it leads to `target`, its
/// first page from the start, at once.
std::string address_page_html(const std::string& target, const std::string& title, const SiteText& site);

/// The style sheet every page links.
std::string style_sheet();

/// The script every page links: it follows the link of a typed key, and
/// adds the switches of the layout and of one-key browsing.
std::string key_script();

}  // namespace dotmenu

#endif  // DOTMENU_HTML_PAGE_H_
