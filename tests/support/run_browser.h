// Runs the browser over a document held in memory and a recording console.
#ifndef DOTMENU_TESTS_SUPPORT_RUN_BROWSER_H_
#define DOTMENU_TESTS_SUPPORT_RUN_BROWSER_H_

#include <string>
#include <string_view>

#include "browser/state.h"
#include "support/recording_console.h"

namespace dotmenu {

/// What a run left behind: the recorded screen output and the exit status.
struct BrowserRun {
  std::string output;  ///< as `RecordingConsole::output` records it
  int status = -1;     ///< the status given to `exit_program`; -1 if none was
  int key_reads = 0;   ///< keys the browser took
};

/// Builds a fresh browser over `doc` with `show_code` as given, runs the
/// browse loop with `keys`, and returns what happened.
BrowserRun run_browser(std::string_view doc, std::string keys, int show_code = 0);

/// Runs `body` on `b`, returning the status `exit_program` was called with, or -1.
template <typename Body>
int status_of(Body&& body) {
  try {
    body();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return -1;
}

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_SUPPORT_RUN_BROWSER_H_
