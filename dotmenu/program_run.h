// The run of the browser that the dotmenu programs of every platform share,
// and the mapping of its ends to exit statuses. Each main makes its
// platform's console and says how a write error is reported; what only one
// platform has (the terminal's signals) stays in its own main.
#ifndef DOTMENU_DOTMENU_PROGRAM_RUN_H_
#define DOTMENU_DOTMENU_PROGRAM_RUN_H_

#include <string>
#include <vector>

#include "console/program_console.h"

namespace dotmenu {

/// Runs the browser over `console` with the command line `args` and returns
/// the exit status of its end: the status of `ProgramExit` (from a console
/// that leaves the end to the throw) once the console is written out and put
/// back; 2 after `report_write_error` once the output failed (nothing more
/// goes to it). std::bad_alloc goes on, after what was gathered is dropped
/// and the console put back; any other exception goes on untouched.
int run_browser(ProgramConsole& console, const std::vector<std::string>& args, void (*report_write_error)(int));

}  // namespace dotmenu

#endif  // DOTMENU_DOTMENU_PROGRAM_RUN_H_
