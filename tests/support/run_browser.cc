#include "support/run_browser.h"

#include "browser/browse_loop.h"
#include "browser/document.h"
#include "browser/startup.h"

namespace dotmenu {

BrowserRun run_browser(std::string_view doc, std::string keys, int show_code) {
  RecordingConsole console(std::move(keys));
  Browser b(console);
  reset_search_key(b);
  b.show_code = show_code;
  b.document = make_document(doc);
  BrowserRun run;
  run.status = status_of([&] { browse_loop(b); });
  run.output = console.output;
  run.key_reads = console.key_reads;
  return run;
}

}  // namespace dotmenu
