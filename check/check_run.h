// dotmenu-check: reports what in a document makes the browser do other than
// its author meant, and draws the tree the browser reaches. The run reads the
// command line and the files and writes the reports; each platform's main
// (check_main.cc, check_main_windows.cc) only readies its arguments and
// standard streams and says how its loader leaves errno.
#ifndef DOTMENU_CHECK_CHECK_RUN_H_
#define DOTMENU_CHECK_CHECK_RUN_H_

#include <string>
#include <vector>

#include "browser/document.h"

namespace dotmenu {

/// The errno that explains a load that failed with `e` and left errno
/// `error`, on the platform whose loader ran.
using LoadErrno = int (*)(LoadError e, int error);

/// The whole of dotmenu-check over `args` (argument 0 included, UTF-8);
/// returns the exit status. `load_errno` reads the errno of a failed load.
int run_check(const std::vector<std::string>& args, LoadErrno load_errno);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_CHECK_RUN_H_
