#include "lsp/block_screen.h"

#include "browser/driver.h"
#include "browser/state.h"
#include "screen/screen_console.h"
#include "screen/vterm_screen.h"

namespace dotmenu {

// The browser is made for the one screen and let go after it, so that the
// server holds no second copy of the document's bytes between hovers.
std::vector<std::string> first_screen(const DocumentBytes& document, std::size_t feed) {
  ScreenConsole console;
  Browser browser(console);
  start_from_document(browser, document);
  Driver driver(browser, console);
  driver.run(driver.block_at(feed), Keys{});
  std::vector<std::string> rows = VtermScreen().rows_after(console.screen_bytes());
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace dotmenu
