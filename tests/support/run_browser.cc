/*
 * Drives one browser session against a local recording console and copies out what it recorded
 * before the console is destroyed.
 */
#include "support/run_browser.h"

#include "browser/driver.h"

namespace dotmenu {

BrowserRun run_browser(std::string_view doc, std::string keys, int show_code) {
  RecordingConsole console(std::move(keys));
  Browser b(console);
  start_from_bytes(b, doc, show_code);
  BrowserRun run;
  run.status = browse(b).status;
  run.output = console.output;
  run.key_reads = console.key_reads;
  return run;
}

}  // namespace dotmenu
