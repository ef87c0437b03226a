// dotmenu-check on Windows. Arguments come as UTF-16 and go on as UTF-8, the
// names files are opened by; reports keep their lone line feeds, and a
// document read from standard input keeps its carriage returns.
#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "check/check_run.h"
#include "console/windows.h"

namespace {

// Windows refuses to open a directory, which the loader then tells by its
// attributes and reports as one it cannot read.
int errno_of_windows(dotmenu::LoadError e, int error) {
  return e == dotmenu::LoadError::kCannotRead && error == EACCES ? EISDIR : error;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  dotmenu::binary_standard_streams();
  _setmode(_fileno(stdin), _O_BINARY);
  return dotmenu::run_check(dotmenu::utf8_arguments(argc, argv), errno_of_windows);
}
