// The run of the browser that the dotmenu programs of every platform share,
// and the mapping of its ends to exit statuses. Each main makes its
// platform's console and says how a write error is reported; what only one
// platform has (the terminal's signals) stays in its own main.
#ifndef DOTMENU_DOTMENU_PROGRAM_RUN_H_
#define DOTMENU_DOTMENU_PROGRAM_RUN_H_

#include <new>
#include <string>
#include <vector>

#include "browser/startup.h"
#include "console/console.h"

namespace dotmenu {

/// Runs the browser over `console` with the command line `args` and returns
/// the exit status of its end: the status of `ProgramExit` (from a console
/// that leaves the end to the throw) once the console is written out and put
/// back; 2 after `report_write_error` once the output failed (nothing more
/// goes to it). std::bad_alloc goes on, after what was gathered is dropped
/// and the console put back; any other exception goes on untouched.
/// `ProgramConsole` is a `Console` with `flush`, `restore` and `discard_output`.
template <class ProgramConsole>
int run_browser(ProgramConsole& console, const std::vector<std::string>& args, void (*report_write_error)(int)) {
  try {
    Browser browser(console);
    startup(browser, args);
  } catch (const ProgramExit& end) {
    console.flush();
    console.restore();
    return end.status;
  } catch (const OutputError& failed) {
    // The console has been put back; nothing more goes to the output.
    console.discard_output();
    report_write_error(failed.error);
    return 2;
  } catch (const std::bad_alloc&) {
    // No screen half drawn: what was gathered goes, the console is put back.
    console.discard_output();
    console.restore();
    throw;
  }
}

}  // namespace dotmenu

#endif  // DOTMENU_DOTMENU_PROGRAM_RUN_H_
